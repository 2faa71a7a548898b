// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// How the tools show disk names and paths: always as valid UTF-8 with no
// control character, no character that reorders the text around it or
// breaks its line, and never two ways of reading one text. Disk names are
// decoded as Shift-JIS (code page 932), paths as UTF-8.
#pragma once

#include <cstddef>

#include "Sink.h"

namespace text {

// How a shown name or path is escaped, for the text or inside a JSON
// string. In both, '"' and '\' are escaped, and so are control characters
// (C0, DEL and C1), the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069) and the line and paragraph
// separators (U+2028, U+2029). Text shows each byte of such a character,
// and a byte that does not decode, as \xNN; JSON shows such a character as
// \uNNNN and a byte that does not decode as U+FFFD.
enum class Escapes { kText, kJson };

// A shown name or path takes at most this many bytes for each of its own
// (a byte shown as \xNN).
constexpr std::size_t kMaxShownPerByte = 4;

// The character of code page 932 that starts at `bytes` (`left` bytes
// long, at least 1): its length, 1 or 2, with its code point in `point`; 0
// when no character starts there. Lead bytes of the user-defined area
// (0xF0 to 0xF9) start none.
std::size_t decodeShiftJis(const unsigned char* bytes, std::size_t left, char32_t& point);

// The UTF-8 sequence that starts at `bytes`: its length, 1 to 4, with its
// code point in `point`; 0 for a byte that starts no valid sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(const unsigned char* bytes, std::size_t left, char32_t& point);

// A disk name as stored, `length` bytes, decoded as Shift-JIS.
void putDiskName(const Sink& sink, const char* name, std::size_t length, Escapes escapes);
// A text of `length` bytes in UTF-8, as a catalogue gives its names: shown
// as a path is, but with '\' escaped on every system.
void putUtf8Text(const Sink& sink, const char* text, std::size_t length, Escapes escapes);
// A zero-terminated path, as UTF-8. On Windows the text form shows a
// backslash as it is: there it is the path's separator.
void putPath(const Sink& sink, const char* path, Escapes escapes);

// The text form of `path` as a zero-terminated string in `shown`, `room`
// bytes (at least 1): cut after the last character or escape that fits
// where it needs more. Returns its length.
std::size_t showPath(const char* path, char* shown, std::size_t room);

// True when the zero-terminated `text` is valid UTF-8 through and through.
bool isUtf8(const char* text);

}  // namespace text
