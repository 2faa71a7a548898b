// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Layout of the D88 records: the disk header with its track table, and the
// header in front of every sector's data. Field positions are byte offsets
// within their record.
#pragma once

#include <cstdint>

namespace d88 {

// A D88 file is a chain of at most this many images.
constexpr std::int32_t kMaxImages = 64;
// Entries in an image's track table; a track index runs from 0 to 163.
constexpr std::int32_t kTrackCount = 164;

// DiskHeader: 688 bytes at the start of every image.
constexpr std::int32_t kDiskNameOffset = 0;
constexpr std::int32_t kDiskNameLength = 16;
constexpr std::int32_t kWriteProtectOffset = 26;  // 0x10: the disk is write-protected
constexpr std::int32_t kMediaTypeOffset = 27;
constexpr std::int32_t kDiskSizeOffset = 28;
constexpr std::int32_t kTrackTableOffset = 32;
constexpr std::int32_t kTrackEntrySize = 4;
constexpr std::int32_t kDiskHeaderSize = 688;
static_assert(kTrackTableOffset + kTrackCount * kTrackEntrySize == kDiskHeaderSize,
              "the track table fills the disk header to its end");

// SectorHeader: 16 bytes in front of each sector's data.
constexpr std::int32_t kSectorIdOffset = 0;  // C, H, R, N: one byte each
constexpr std::int32_t kSectorIdSize = 4;
constexpr std::int32_t kSectorCountOffset = 4;
constexpr std::int32_t kDensityOffset = 6;  // 0x00 double density (MFM), 0x40 single (FM)
constexpr std::int32_t kDeletedOffset = 7;  // 0x10: a deleted-data address mark
constexpr std::int32_t kStatusOffset = 8;   // the controller's status for the sector
constexpr std::int32_t kDataSizeOffset = 14;
constexpr std::int32_t kSectorHeaderSize = 16;
static_assert(kDataSizeOffset + 2 == kSectorHeaderSize, "dataSize ends the sector header");

// Size codes whose sector size 128 << n is still a positive 32-bit value.
constexpr std::int32_t kMaxSizeCode = 23;

}  // namespace d88
