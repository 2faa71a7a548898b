// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Messages.h"

#include "d88/D88Reader.h"

namespace d88list {

const char* reasonText(int error) {
    return D88Reader::errorText(error);
}

void putFileError(Output& out, const char* what, const char* path, int error,
                  text::Escapes escapes) {
    out.put("d88list: cannot ");
    out.put(what);
    out.put(' ');
    text::putPath(out.textSink(), path, escapes);
    out.put(": ");
    out.put(reasonText(error));
    // A JSON string holds the message without its line end.
    if (escapes == text::Escapes::kText) out.put('\n');
}

}  // namespace d88list
