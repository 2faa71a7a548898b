// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// hash-images FILE: walks the tracks of every image of a D88 file in order
// while an ImageHasher watches, as the listing does, and writes one line
// per image: its index, the size hashed and the four digests, or "not
// hashed" when a read failed. Exit status 1, with the reason on standard
// error, when any read of the file failed. The tests run it with reads
// made to fail.
#include <cstdio>
#include <cstring>

#include "d88list/ImageHashes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: hash-images FILE\n", stderr);
        return 2;
    }
    static D88Reader reader;
    // A file that fails at its first read is told as any failed read.
    if (!reader.open(argv[1])) {
        std::fprintf(stderr, "hash-images: cannot read %s: %s\n", argv[1],
                     std::strerror(reader.getFileError()));
        return 1;
    }
    static d88list::ImageHasher hasher;
    static D88Reader::SectorRecord records[256];
    for (std::int32_t image = 0; image < reader.getImageCount(); ++image) {
        d88list::ImageHashes hashes;
        bool hashed = reader.selectImage(image) && hasher.begin(reader);
        if (hashed) {
            for (std::int32_t t = 0; t < d88::kTrackCount; ++t) {
                D88Reader::TrackEnd end;
                reader.listSectors(t, records, 256, &end);
            }
            hashed = hasher.finish(hashes);
        }
        if (!hashed) {
            std::printf("image %d not hashed\n", static_cast<int>(image));
            continue;
        }
        char crc32[9], md5[33], sha1[41], dataSha1[41];
        digest::toHex(hashes.crc32, sizeof hashes.crc32, crc32);
        digest::toHex(hashes.md5, sizeof hashes.md5, md5);
        digest::toHex(hashes.sha1, sizeof hashes.sha1, sha1);
        digest::toHex(hashes.dataSha1, sizeof hashes.dataSha1, dataSha1);
        std::printf("image %d size %lld %s %s %s %s\n", static_cast<int>(image),
                    static_cast<long long>(hashes.size), crc32, md5, sha1, dataSha1);
    }
    if (reader.getFileError() != 0) {
        std::fprintf(stderr, "hash-images: cannot read %s: %s\n", argv[1],
                     std::strerror(reader.getFileError()));
        return 1;
    }
    return 0;
}
