#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
"""Writes the self-contained page: the template with the styles, the script
and the module (base64) put in place. Fails when the page would pass its
size limit, so that a change that makes it too big is seen at once."""
import base64
import pathlib
import sys

# The catalogue reader and the summary of many disks took the page past 400 KiB.
LIMIT = 480 * 1024

def main():
    source, module, version, output = sys.argv[1:5]
    source = pathlib.Path(source)
    page = (source / "quorbel.html.in").read_text(encoding="utf-8")
    parts = {
        "@QUORBEL_CSS@": (source / "quorbel.css").read_text(encoding="utf-8"),
        "@QUORBEL_JS@": (source / "quorbel.js").read_text(encoding="utf-8"),
        "@QUORBEL_WASM@": base64.b64encode(pathlib.Path(module).read_bytes()).decode("ascii"),
        "@QUORBEL_VERSION@": version,
    }
    for key, value in parts.items():
        if key not in page:
            sys.exit(f"inline-page: {key} is missing from the template")
        page = page.replace(key, value)
    data = page.encode("utf-8")
    if len(data) > LIMIT:
        sys.exit(f"inline-page: the page is {len(data)} bytes, over its limit of {LIMIT}")
    pathlib.Path(output).write_bytes(data)

main()
