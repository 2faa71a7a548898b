// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Hex.h"

namespace digest {

void toHex(const std::uint8_t* digest, std::size_t size, char* text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t k = 0; k < size; ++k) {
        text[2 * k] = kDigits[digest[k] >> 4];
        text[2 * k + 1] = kDigits[digest[k] & 15];
    }
    text[2 * size] = '\0';
}

}  // namespace digest
