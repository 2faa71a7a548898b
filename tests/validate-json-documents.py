#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the quorbel authors
# SPDX-License-Identifier: MIT
"""Checks every JSON document of d88list that the tests kept against the
schema of format 3, and every line of the JSON Lines they kept (d88list
--summary --json) against its summaryLine.

    validate-json-documents.py --clear DIR      empties DIR before the tests
    validate-json-documents.py SCHEMA DIR       checks each DIR/*.json and DIR/*.jsonl
"""
import json
import pathlib
import shutil
import sys


def main(args):
    if args[0] == "--clear":
        folder = pathlib.Path(args[1])
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        return 0
    import jsonschema  # test-only: Debian's python3-jsonschema

    schema = json.loads(pathlib.Path(args[0]).read_text(encoding="utf-8"))
    validator = jsonschema.Draft202012Validator(schema)
    validator.check_schema(schema)
    documents = sorted(pathlib.Path(args[1]).glob("*.json"))
    failed = 0
    for path in documents:
        document = json.loads(path.read_text(encoding="utf-8"))
        for error in validator.iter_errors(document):
            failed += 1
            where = "/".join(str(part) for part in error.absolute_path)
            print(f"{path.name}: at /{where}: {error.message}", file=sys.stderr)
    lines = {"$schema": schema["$schema"], "$defs": schema["$defs"], "$ref": "#/$defs/summaryLine"}
    line_validator = jsonschema.Draft202012Validator(lines)
    streams = sorted(pathlib.Path(args[1]).glob("*.jsonl"))
    checked = 0
    for path in streams:
        for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            checked += 1
            for error in line_validator.iter_errors(json.loads(text)):
                failed += 1
                where = "/".join(str(part) for part in error.absolute_path)
                print(f"{path.name}:{number}: at /{where}: {error.message}", file=sys.stderr)
    print(f"{len(documents)} documents and {checked} lines checked, {failed} errors")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
