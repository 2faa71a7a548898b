// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The words of d88list's messages about the D88 file: the one writer of
// "cannot open" and "cannot read", for standard error and for the JSON
// document alike.
#pragma once

#include "Output.h"
#include "catalog/CatalogError.h"
#include "text/Names.h"

namespace d88list {

// "d88list: cannot WHAT PATH: REASON" with the path escaped as `escapes`; in text, a
// line of its own.
void putFileError(Output& out, const char* what, const char* path, int error,
                  text::Escapes escapes);
// "d88list: catalogue FILE:LINE:COLUMN: REASON" (FILE: REASON for a reason
// of the file, not its text) in the current language, a line of its own.
void putCatalogueError(Output& out, const catalog::CatalogError& error);
// The same without the tool's name and the line end: "catalogue
// FILE:LINE:COLUMN: REASON", as the page shows it.
void putCatalogueErrorText(Output& out, const catalog::CatalogError& error);
// The text of an error value of the reader or of the system (errno).
const char* reasonText(int error);

}  // namespace d88list
