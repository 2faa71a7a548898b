// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The listing of a D88 file, as text for people or as one JSON document for
// scripts: the file, each image with its tracks and sector records, and the
// three cuts that quorbel makes of it, with what stopped each run.
#pragma once

#include "Names.h"
#include "Output.h"
#include "d88/D88Reader.h"

namespace d88list {

// Lists the file that `reader` has open, at `path`, to `out` in `form`.
// Every message for standard error (a read error of the file) goes to
// `err` once the listing is out, and into the JSON document too. Returns
// false when a read of the file failed.
// The text of an error value of the reader or of the system (errno).
const char* reasonText(int error);

// "d88list: cannot WHAT PATH: REASON" with the path in `form`; in text, a
// line of its own.
void putFileError(Output& out, const char* what, const char* path, int error, Form form);

bool listFile(D88Reader& reader, const char* path, Form form, Output& out, Output& err);

}  // namespace d88list
