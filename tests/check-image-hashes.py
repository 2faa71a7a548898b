#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
"""Checks d88list's hashes of each image against Python's zlib and hashlib.

Makes the D88 files of make-hash-fixtures in a scratch folder, lists each
with `d88list --json`, and computes every listed image's CRC-32, MD5, SHA-1
and data SHA-1 from the file's bytes: from the image's offset for its extent
(its disk size, at least its 688-byte header; the header alone for a
negative one), as far as the file holds them, with the first 27 bytes taken
as zero for the data SHA-1. An image that repeats an earlier one has no
hashes, nor has one whose extent overlaps an earlier image's: no byte is
hashed twice. QUORBEL_TEST_LAUNCHER, when set, runs the programs (an emulator).

Usage: check-image-hashes.py MAKE-HASH-FIXTURES D88LIST
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import zlib


def run(words):
    launcher = os.environ.get("QUORBEL_TEST_LAUNCHER", "").split()
    return subprocess.run(launcher + words, capture_output=True, check=False)


def main():
    make, d88list = sys.argv[1], sys.argv[2]
    failures = []
    hashed = 0
    with tempfile.TemporaryDirectory() as scratch:
        made = run([make, scratch])
        if made.returncode != 0:
            sys.exit("make-hash-fixtures failed: " + made.stderr.decode(errors="replace"))
        names = sorted(os.listdir(scratch))
        for name in names:
            path = os.path.join(scratch, name)
            with open(path, "rb") as f:
                data = f.read()
            listed = run([d88list, "--json", path])
            document = json.loads(listed.stdout)
            extents = []  # (start, end) of each earlier image whose header was read
            for image in document["images"]:
                where = f"{name} image {image['index']}"
                keys = [k for k in ("crc32", "md5", "sha1", "dataSha1") if k in image]
                if image.get("sameAs") is not None or "error" in image:
                    if keys:
                        failures.append(f"{where}: a repeated image carries hashes")
                    continue
                size = image["diskSize"]
                extent = max(size, 688) if size >= 0 else 688
                start, end = image["offset"], image["offset"] + extent
                overlapped = [i for i, (s, e) in enumerate(extents) if s < end and start < e]
                extents.append((start, end))
                if overlapped:
                    remark = f"its bytes overlap image {overlapped[0]}; no hashes of its own"
                    if keys:
                        failures.append(f"{where}: an image that overlaps carries hashes")
                    if remark not in image["remarks"]:
                        failures.append(f"{where}: no remark that it overlaps")
                    continue
                part = data[start:end]
                wanted = {
                    "crc32": "%08x" % zlib.crc32(part),
                    "md5": hashlib.md5(part).hexdigest(),
                    "sha1": hashlib.sha1(part).hexdigest(),
                    "dataSha1": hashlib.sha1(bytes(27) + part[27:]).hexdigest(),
                }
                for key, value in wanted.items():
                    if image.get(key) != value:
                        failures.append(f"{where}: {key} {image.get(key)}, not {value}")
                hashed += 1
    for failure in failures:
        print(failure)
    print(f"{hashed} images of {len(names)} files hashed, {len(failures)} wrong")
    if hashed < len(names):
        failures.append("fewer images hashed than files")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
