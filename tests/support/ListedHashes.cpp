// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "ListedHashes.h"

#include <algorithm>

#include "d88list/ImageHashes.h"
#include "digest/Crc32.h"
#include "digest/Md5.h"
#include "digest/Sha1.h"

// Works out from bytes in memory the hash lines that a listing should show for one image, and
// removes such lines from a listing. Two helpers give a single digest of a whole buffer as hex.
// The line prefixes written here are the ones withoutHashLines looks for, so they must change
// together.
std::string hashLines(const Bytes& file, std::size_t offset, std::size_t length) {
    // An image that reaches past the end is hashed up to it: offset 688 and length 688 in a
    // 1000-byte file give 312 bytes.
    const std::size_t end = std::min(file.size(), offset + length);
    const std::uint8_t* bytes = file.data() + offset;
    const std::size_t count = end > offset ? end - offset : 0;
    digest::Crc32 crc32;
    digest::Md5 md5;
    digest::Sha1 sha1;
    digest::Sha1 dataSha1;
    crc32.update(bytes, count);
    md5.update(bytes, count);
    sha1.update(bytes, count);
    Bytes data(bytes, bytes + count);
    // Works on a copy, as the other digests cover the real bytes. Bytes 0 to 26 become zero, the
    // last being the write-protect flag, so images that differ only there share this digest.
    std::fill_n(data.begin(), std::min<std::size_t>(data.size(), 27), 0);
    dataSha1.update(data.data(), data.size());
    std::uint8_t value[20];
    char hex[41];
    std::string lines = "  CRC32 ";
    crc32.finish(value);
    digest::toHex(value, 4, hex);
    lines += std::string(hex) + "  MD5 ";
    md5.finish(value);
    digest::toHex(value, 16, hex);
    lines += std::string(hex) + "\n  SHA-1 ";
    sha1.finish(value);
    digest::toHex(value, 20, hex);
    lines += std::string(hex) + "\n  data SHA-1 ";
    dataSha1.finish(value);
    digest::toHex(value, 20, hex);
    return lines + hex + "\n";
}

std::string crc32Hex(const Bytes& bytes) {
    digest::Crc32 crc32;
    crc32.update(bytes.data(), bytes.size());
    std::uint8_t value[4];
    crc32.finish(value);
    char hex[9];
    digest::toHex(value, 4, hex);
    return hex;
}

std::string sha1Hex(const Bytes& bytes) {
    digest::Sha1 sha1;
    sha1.update(bytes.data(), bytes.size());
    std::uint8_t value[digest::Sha1::kDigestSize];
    sha1.finish(value);
    char hex[2 * sizeof value + 1];
    digest::toHex(value, sizeof value, hex);
    return hex;
}

std::vector<std::string> withoutHashLines(const std::vector<std::string>& all) {
    std::vector<std::string> kept;
    for (const std::string& line : all) {
        // Three prefixes cover four digests, since MD5 stands on the CRC32 line.
        if (line.rfind("  CRC32 ", 0) == 0 || line.rfind("  SHA-1 ", 0) == 0 ||
            line.rfind("  data SHA-1 ", 0) == 0) {
            continue;
        }
        kept.push_back(line);
    }
    return kept;
}
