#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
"""Packs the Windows zip of a release and writes its winget and scoop manifests.

The zip is the same byte for byte wherever and whenever it is made: its
entries are sorted by name, flat (Explorer's Extract All gives them a folder
of the zip's name), with the time of SOURCE_DATE_EPOCH, fixed permissions and
no extra fields; the man pages are rendered by groff as plain UTF-8 text,
without overstrikes or escape sequences. The manifests take the zip's SHA-256
and its address under the release's download folder.

Usage: windows-release.py --version V --description TEXT --url FOLDER
           --homepage URL --groff GROFF [--tool EXE]... [--man PAGE=NAME]...
           [--file PATH=NAME]... --output DIR
"""
import argparse
import hashlib
import json
import os
import pathlib
import subprocess
import sys
import time
import zipfile

IDENTIFIER = "Quorbel.Quorbel"
MANIFEST_VERSION = "1.6.0"
# What the package managers show of the package, per language; the English
# short description is the project's own (CMakeLists.txt).
LOCALES = {
    "en-US": {"Publisher": "the quorbel authors", "PackageName": "quorbel",
              "License": "MIT", "ShortDescription": None},
    "ja-JP": {"Publisher": "quorbel の作者", "PackageName": "quorbel",
              "License": "MIT ライセンス",
              "ShortDescription": "D88 ディスクイメージから決まったセクタの並びを切り出す"},
}


def fail(message):
    sys.exit(f"windows-release: {message}")


def source_date():
    """The entries' time, from SOURCE_DATE_EPOCH, in UTC (a zip has no zone)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch or not epoch.isdigit():
        fail("SOURCE_DATE_EPOCH is not set to a time in seconds (packaging/release sets it)")
    stamp = time.gmtime(int(epoch))
    if stamp.tm_year < 1980:
        fail("SOURCE_DATE_EPOCH is before 1980, which a zip cannot hold")
    return stamp[:6]


def man_text(groff, page):
    """The page as a console shows it, without bold or underlining by overstrike."""
    try:
        done = subprocess.run([groff, "-k", "-man", "-Tutf8", "-P-cbou", page],
                              capture_output=True, check=False)
    except OSError as error:
        fail(f"cannot run groff ({groff}): {error.strerror}; on Debian: apt install groff")
    if done.returncode != 0 or done.stderr:
        fail(f"groff on {page}: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def read(path):
    try:
        return pathlib.Path(path).read_bytes()
    except OSError as error:
        fail(f"cannot read {path}: {error.strerror}")


def split_named(argument):
    path, separator, name = argument.rpartition("=")
    if not separator or not path or not name:
        fail(f"not PATH=NAME: {argument}")
    return path, name


def write_zip(path, entries, date_time):
    """entries: name -> (bytes, executable)."""
    with zipfile.ZipFile(path, "w") as archive:
        for name in sorted(entries):
            data, executable = entries[name]
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the permissions below count
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


def yaml_document(kind, fields):
    """A winget manifest: every scalar a double-quoted string (JSON's form
    is YAML's too), so that a version such as 1.10 stays text."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}.schema.json", ""]

    def scalar(value):
        return json.dumps(value, ensure_ascii=False)

    for key, value in fields.items():
        if isinstance(value, list):
            lines.append(f"{key}:")
            for item in value:
                first = True
                for item_key, item_value in item.items():
                    lines.append(f"{'- ' if first else '  '}{item_key}: {scalar(item_value)}")
                    first = False
        else:
            lines.append(f"{key}: {scalar(value)}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    for option in ("--version", "--description", "--url", "--homepage", "--groff", "--output"):
        parser.add_argument(option, required=True)
    parser.add_argument("--tool", action="append", default=[])
    parser.add_argument("--man", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    args = parser.parse_args()
    date_time = source_date()
    if not args.tool:
        fail("no tool to pack")

    entries = {}

    def add(name, data, executable=False):
        if name in entries:
            fail(f"two files for {name} in the zip")
        entries[name] = (data, executable)

    tools = [os.path.basename(tool) for tool in args.tool]
    for tool in args.tool:
        add(os.path.basename(tool), read(tool), executable=True)
    for argument in args.man:
        page, name = split_named(argument)
        add(name, man_text(args.groff, page))
    for argument in args.file:
        path, name = split_named(argument)
        if not os.path.exists(path):
            fail(f"{path} is missing" + (": build the web page first, or set QUORBEL_WEB_PAGE"
                                          if name.endswith(".html") else ""))
        add(name, read(path))

    output = pathlib.Path(args.output)
    output.mkdir(parents=True, exist_ok=True)
    zip_name = f"quorbel-{args.version}-windows-x86_64.zip"
    zip_path = output / zip_name
    write_zip(zip_path, entries, date_time)
    sha256 = hashlib.sha256(zip_path.read_bytes()).hexdigest()
    url = f"{args.url.rstrip('/')}/{zip_name}"

    winget = output / "winget"
    winget.mkdir(exist_ok=True)
    package = {"PackageIdentifier": IDENTIFIER, "PackageVersion": args.version}
    manifests = {
        f"{IDENTIFIER}.yaml": yaml_document("version", {
            **package, "DefaultLocale": "en-US", "ManifestType": "version",
            "ManifestVersion": MANIFEST_VERSION}),
        f"{IDENTIFIER}.installer.yaml": yaml_document("installer", {
            **package, "InstallerType": "zip", "NestedInstallerType": "portable",
            "NestedInstallerFiles": [
                {"RelativeFilePath": tool, "PortableCommandAlias": os.path.splitext(tool)[0]}
                for tool in tools],
            "Installers": [{"Architecture": "x64", "InstallerUrl": url,
                            "InstallerSha256": sha256.upper()}],
            "ManifestType": "installer", "ManifestVersion": MANIFEST_VERSION}),
    }
    for locale, texts in LOCALES.items():
        default = locale == "en-US"
        fields = {**package, "PackageLocale": locale, **texts}
        if default:
            fields["ShortDescription"] = args.description
            fields["PackageUrl"] = args.homepage
        fields["ManifestType"] = "defaultLocale" if default else "locale"
        fields["ManifestVersion"] = MANIFEST_VERSION
        kind = "defaultLocale" if default else "locale"
        manifests[f"{IDENTIFIER}.locale.{locale}.yaml"] = yaml_document(kind, fields)
    for name, text in manifests.items():
        (winget / name).write_text(text, encoding="utf-8")

    scoop = output / "scoop"
    scoop.mkdir(exist_ok=True)
    manifest = {
        "version": args.version,
        "description": args.description,
        "homepage": args.homepage,
        "license": "MIT",
        "architecture": {"64bit": {"url": url, "hash": sha256}},
        "bin": tools,
    }
    (scoop / "quorbel.json").write_text(json.dumps(manifest, indent=4) + "\n", encoding="utf-8")
    print(zip_path)


main()
