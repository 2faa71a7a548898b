// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Listing.h"

#include <cstring>

#include "CutReport.h"

namespace d88list {

namespace {

// Records kept of one track: far more than any real track holds. A hostile
// track whose headers never end it (all claiming a count of 0, say) is cut
// there, and the listing says so.
constexpr std::int32_t kMaxListedRecords = 1024;
D88Reader::SectorRecord records[kMaxListedRecords];

CutReport cuts[kCutCount];

const char* mediaName(std::int32_t type) {
    switch (type) {
        case 0x00:
            return "2D";
        case 0x10:
            return "2DD";
        case 0x20:
            return "2HD";
        case 0x30:
            return "1D";
        case 0x40:
            return "1DD";
        default:
            return nullptr;
    }
}

const char* statusName(std::uint8_t status) {
    switch (status) {
        case 0x10:
            return "deleted data";
        case 0xA0:
            return "ID CRC error";
        case 0xB0:
            return "data CRC error";
        case 0xE0:
            return "no address mark";
        case 0xF0:
            return "no data mark";
        default:
            return nullptr;
    }
}

const char* reasonKey(CutReason reason) {
    switch (reason) {
        case CutReason::kNone:
            break;
        case CutReason::kNoImage:
            return "no image";
        case CutReason::kNoTrack:
            return "no track";
        case CutReason::kNoSector:
            return "no sector";
        case CutReason::kShortSector:
            return "short sector";
        case CutReason::kReadError:
            return "read error";
    }
    return "";
}

bool sameRecord(const D88Reader::SectorRecord& a, const D88Reader::SectorRecord& b) {
    return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n && a.sectorCount == b.sectorCount &&
           a.density == b.density && a.deleted == b.deleted && a.status == b.status &&
           a.dataSize == b.dataSize;
}

// The bytes that a sector of size code `n` holds; -1 where no 32-bit size fits.
std::int64_t sizeOfCode(std::uint8_t n) {
    return n <= 23 ? std::int64_t{128} << n : -1;
}

class Listing {
  public:
    Listing(D88Reader& reader, const char* path, Form form, Output& out, Output& err)
        : reader_(reader), path_(path), json_(form == Form::kJson), out_(out), err_(err) {}

    bool run() {
        fileSize_ = reader_.getFileSize();
        // A read that failed in the enumeration is kept for the report.
        takeFileError(reader_, fileError_);
        const std::int32_t imageCount = reader_.getImageCount();
        if (json_) {
            out_.put("{\"file\":\"");
            putPath(out_, path_, Form::kJson);
            out_.put("\",\"fileSize\":");
            putNumberOrNull(fileSize_);
            out_.put(",\"images\":[");
        } else {
            out_.put("file \"");
            putPath(out_, path_, Form::kText);
            out_.put("\", ");
            if (fileSize_ < 0) {
                out_.put("size unknown");
            } else {
                out_.putNumber(fileSize_);
                out_.put(" bytes");
            }
            out_.put("\nimages: ");
            out_.putNumber(imageCount);
            out_.put('\n');
        }
        for (std::int32_t image = 0; image < imageCount; ++image) listImage(image);
        takeFileError(reader_, fileError_);

        // What was listed goes out before the runs read the file again, in
        // quorbel's own order.
        out_.flush();
        reportCuts(reader_, cuts, fileError_);
        listCuts();

        if (fileError_ != 0) putFileError(err_, "read", path_, fileError_, Form::kText);
        if (json_) {
            out_.put("],\"errors\":[");
            if (fileError_ != 0) {
                out_.put('"');
                putFileError(out_, "read", path_, fileError_, Form::kJson);
                out_.put('"');
            }
            out_.put("]}\n");
        }
        return fileError_ == 0;
    }

  private:
    // ,"key":value
    void putJsonNumber(const char* key, std::int64_t value) {
        out_.put(",\"");
        out_.put(key);
        out_.put("\":");
        out_.putNumber(value);
    }

    void putNumberOrNull(std::int64_t value) {
        if (value < 0) {
            out_.put("null");
        } else {
            out_.putNumber(value);
        }
    }

    void listImage(std::int32_t image) {
        if (json_) {
            out_.put(image == 0 ? "{\"index\":" : ",{\"index\":");
        } else {
            out_.put("image ");
        }
        out_.putNumber(image);
        // The file may have changed since it was opened, or fail to deliver.
        if (!reader_.selectImage(image)) {
            out_.put(json_ ? ",\"error\":\"header no longer readable\"}"
                           : ": header no longer readable\n");
            return;
        }
        const std::int64_t offset = reader_.getImageOffset();
        const std::int32_t diskSize = reader_.getDiskSize();
        // An image spans its diskSize, and at least its own header.
        const std::int64_t extent =
            diskSize < d88::kDiskHeaderSize ? d88::kDiskHeaderSize : diskSize;
        std::int64_t inFile = fileSize_ < 0 ? -1 : fileSize_ - offset;
        if (inFile > extent) inFile = extent;
        if (fileSize_ >= 0 && inFile < 0) inFile = 0;
        const char* name = reader_.getDiskName();
        const std::int32_t media = reader_.getMediaType();
        const std::int32_t protect = reader_.getWriteProtect();

        if (json_) {
            putJsonNumber("offset", offset);
            out_.put(",\"name\":\"");
            putDiskName(out_, name, std::strlen(name), Form::kJson);
            out_.put("\",\"nameBytes\":\"");
            for (const char* p = name; *p != '\0'; ++p) {
                const unsigned byte = static_cast<unsigned char>(*p);
                const char digits[] = "0123456789abcdef";
                out_.put(digits[byte >> 4]);
                out_.put(digits[byte & 15]);
            }
            out_.put("\",\"mediaType\":");
            out_.putNumber(media);
            out_.put(protect != 0 ? ",\"writeProtect\":true" : ",\"writeProtect\":false");
            putJsonNumber("diskSize", diskSize);
            out_.put(",\"bytesInFile\":");
            putNumberOrNull(inFile);
            out_.put(",\"tracks\":[");
        } else {
            out_.put(" at offset ");
            out_.putNumber(offset);
            out_.put(": name \"");
            putDiskName(out_, name, std::strlen(name), Form::kText);
            out_.put("\", media ");
            if (const char* known = mediaName(media)) {
                out_.put(known);
                out_.put(" (0x");
                out_.putHex2(static_cast<unsigned>(media));
                out_.put(')');
            } else {
                out_.put("type 0x");
                out_.putHex2(static_cast<unsigned>(media));
            }
            if (protect == 0x10) {
                out_.put(", write-protected");
            } else if (protect != 0) {
                out_.put(", write-protect flag 0x");
                out_.putHex2(static_cast<unsigned>(protect));
            }
            out_.put(", disk size ");
            out_.putNumber(diskSize);
            if (diskSize == 0) {
                out_.put(" (so every later image repeats this header)");
            } else if (diskSize < 0) {
                out_.put(" (so the chain ends here)");
            } else if (diskSize < d88::kDiskHeaderSize) {
                out_.put(" (so the next image starts inside this header)");
            }
            if (inFile == extent) {
                out_.put(", all in the file");
            } else if (inFile >= 0) {
                out_.put(", cut short: ");
                out_.putNumber(inFile);
                out_.put(" of them in the file");
            }
            out_.put('\n');
        }
        bool firstTrack = true;
        // Text shows the tracks that lie beyond the end of the file as one
        // range: an image cut short has many.
        std::int32_t beyondFrom = -1, beyondTo = -1;
        for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
            D88Reader::TrackEnd end;
            const std::int32_t count = reader_.listSectors(track, records, kMaxListedRecords, &end);
            if (end == D88Reader::TrackEnd::kNoTrack) continue;
            if (!json_ && count == 0 && end == D88Reader::TrackEnd::kFileEnd) {
                if (beyondFrom < 0) beyondFrom = track;
                beyondTo = track;
                continue;
            }
            putTracksBeyond(beyondFrom, beyondTo);
            beyondFrom = -1;
            listTrack(track, count, end, firstTrack);
            firstTrack = false;
        }
        putTracksBeyond(beyondFrom, beyondTo);
        if (json_) out_.put("]}");
    }

    void putTracksBeyond(std::int32_t from, std::int32_t to) {
        if (from < 0) return;
        out_.put(from == to ? "  track " : "  tracks ");
        out_.putNumber(from);
        if (from != to) {
            out_.put(" to ");
            out_.putNumber(to);
        }
        out_.put(": beyond the end of the file\n");
    }

    void listTrack(std::int32_t track, std::int32_t count, D88Reader::TrackEnd end, bool first) {
        using TrackEnd = D88Reader::TrackEnd;
        const std::int64_t offset = reader_.getTrackOffset(track);
        if (json_) {
            out_.put(first ? "{\"index\":" : ",{\"index\":");
            out_.putNumber(track);
            putJsonNumber("offset", offset);
            out_.put(",\"sectors\":[");
            for (std::int32_t i = 0; i < count; ++i) putJsonRecord(records[i], i == 0);
            out_.put(end == TrackEnd::kFull ? "],\"cut\":true}" : "],\"cut\":false}");
            return;
        }
        out_.put("  track ");
        out_.putNumber(track);
        out_.put(" at offset ");
        out_.putNumber(offset);
        out_.put(':');
        for (std::int32_t i = 0; i < count;) {
            std::int32_t same = 1;
            while (i + same < count && sameRecord(records[i], records[i + same])) ++same;
            if (i > 0) out_.put(',');
            putTextRecord(records[i]);
            if (same > 1) {
                out_.put(" x");
                out_.putNumber(same);
            }
            i += same;
        }
        switch (end) {
            case TrackEnd::kFull:
                out_.put(", ... (cut after ");
                out_.putNumber(kMaxListedRecords);
                out_.put(" records)");
                break;
            case TrackEnd::kFileEnd:
                out_.put(" (the file ends inside this track)");
                break;
            case TrackEnd::kReadError:
                out_.put(" (a read of the file failed here)");
                break;
            case TrackEnd::kLastRecord:
            case TrackEnd::kNoTrack:
                break;
        }
        out_.put('\n');
    }

    void putTextRecord(const D88Reader::SectorRecord& record) {
        out_.put(' ');
        out_.putNumber(record.c);
        out_.put(' ');
        out_.putNumber(record.h);
        out_.put(' ');
        out_.putNumber(record.r);
        out_.put(' ');
        out_.putNumber(record.n);
        const char* separator = " [";
        auto note = [&](const char* text) {
            out_.put(separator);
            out_.put(text);
            separator = ", ";
        };
        auto noteHex = [&](const char* text, std::uint8_t value) {
            note(text);
            out_.put(" 0x");
            out_.putHex2(value);
        };
        if (record.dataSize != sizeOfCode(record.n)) {
            out_.put(separator);
            out_.putNumber(record.dataSize);
            out_.put(" bytes");
            separator = ", ";
        }
        if (record.sectorCount == 0) note("count 0");
        if (record.deleted == 0x10) {
            note("deleted");
        } else if (record.deleted != 0) {
            noteHex("deleted mark", record.deleted);
        }
        if (record.density == 0x40) {
            note("FM");
        } else if (record.density != 0) {
            noteHex("density", record.density);
        }
        if (record.status != 0) {
            if (const char* name = statusName(record.status)) {
                note(name);
            } else {
                noteHex("status", record.status);
            }
        }
        if (separator[0] == ',') out_.put(']');
    }

    void putJsonRecord(const D88Reader::SectorRecord& record, bool first) {
        out_.put(first ? "{\"c\":" : ",{\"c\":");
        out_.putNumber(record.c);
        putJsonNumber("h", record.h);
        putJsonNumber("r", record.r);
        putJsonNumber("n", record.n);
        putJsonNumber("sectorCount", record.sectorCount);
        putJsonNumber("density", record.density);
        putJsonNumber("deleted", record.deleted);
        putJsonNumber("status", record.status);
        putJsonNumber("dataSize", record.dataSize);
        putJsonNumber("offset", record.offset);
        out_.put('}');
    }

    // "track T sector C H R N", or in JSON "\"track\":T,\"sector\":[C,H,R,N]" under `key`.
    void putSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                   std::int32_t n, const char* key) {
        const std::int32_t values[] = {c, h, r, n};
        if (json_) {
            out_.put("\"track\":");
            out_.putNumber(track);
            out_.put(",\"");
            out_.put(key);
            out_.put("\":[");
            for (int i = 0; i < 4; ++i) {
                if (i > 0) out_.put(',');
                out_.putNumber(values[i]);
            }
            out_.put(']');
            return;
        }
        out_.put("track ");
        out_.putNumber(track);
        out_.put(" sector");
        for (std::int32_t value : values) {
            out_.put(' ');
            out_.putNumber(value);
        }
    }

    void putReasonText(const CutReport& cut) {
        switch (cut.reason) {
            case CutReason::kNone:
                break;
            case CutReason::kNoImage:
                out_.put("the file holds no image");
                break;
            case CutReason::kNoTrack:
                out_.put("no such track in image 0");
                break;
            case CutReason::kNoSector:
                out_.put("no such sector on the track");
                break;
            case CutReason::kShortSector:
                out_.put("the sector is shorter than ");
                out_.putNumber(128 << cut.entry->n);
                out_.put(" bytes (");
                out_.putNumber(cut.stop.bytesCopied);
                out_.put(" read)");
                break;
            case CutReason::kReadError:
                out_.put("a read of the file failed");
                break;
        }
    }

    void listCuts() {
        if (json_) {
            out_.put("],\"cuts\":[");
        } else {
            out_.put("cuts from image 0, sectors R 1 to 5 on each side:\n");
        }
        for (int row = 0; row < kCutCount; ++row) {
            if (json_) {
                putJsonCut(cuts[row], row == 0);
            } else {
                putTextCut(cuts[row]);
            }
        }
    }

    void putTextCut(const CutReport& cut) {
        const CutEntry& entry = *cut.entry;
        out_.put("  ");
        out_.put(entry.fileName);
        if (cut.inputFile) {
            out_.put(": not written: ");
            out_.put(entry.fileName);
            out_.put(" is the D88 file itself\n");
            return;
        }
        if (!cut.written) {
            out_.put(": not written: ");
            if (cut.reason != CutReason::kNoImage) {
                putSector(cut.stop.trackIndex, cut.stop.c, cut.stop.h, cut.stop.r, cut.stop.n, "");
                out_.put(": ");
            }
            putReasonText(cut);
            out_.put('\n');
            return;
        }
        out_.put(": written, ");
        if (cut.reason == CutReason::kNone) out_.put("all ");
        out_.putNumber(cut.sectorsRead);
        out_.put(" of ");
        out_.putNumber(cut.sectorsWanted);
        out_.put(" sectors read from ");
        putSector(entry.trackIndex, entry.c, entry.h, entry.r, entry.n, "");
        out_.put(" on");
        if (cut.reason == CutReason::kNone) {
            out_.put('\n');
            return;
        }
        out_.put("; the run stopped at ");
        putSector(cut.stop.trackIndex, cut.stop.c, cut.stop.h, cut.stop.r, cut.stop.n, "");
        out_.put(": ");
        putReasonText(cut);
        const std::int32_t fromStop = cut.bytesFromDisk - cut.stopBytes;
        if (cut.stopBytes > 0) {
            out_.put("; bytes ");
            putRange(fromStop, cut.bytesFromDisk - 1);
            out_.put(" are that sector's");
        }
        if (cut.fillerCount > 0) {
            out_.put("; filler: ");
            for (int i = 0; i < cut.fillerCount; ++i) {
                const FillerPart& part = cut.filler[i];
                if (i > 0) out_.put(", ");
                out_.put("bytes ");
                putRange(part.from, part.to);
                if (part.source < 0) {
                    out_.put(" zero bytes");
                } else {
                    out_.put(" left by ");
                    out_.put(kCutTable[part.source].fileName);
                }
            }
        }
        out_.put('\n');
    }

    void putRange(std::int32_t from, std::int32_t to) {
        out_.putNumber(from);
        out_.put(" to ");
        out_.putNumber(to);
    }

    void putJsonCut(const CutReport& cut, bool first) {
        const CutEntry& entry = *cut.entry;
        out_.put(first ? "{\"file\":\"" : ",{\"file\":\"");
        out_.put(entry.fileName);
        out_.put("\",");
        putSector(entry.trackIndex, entry.c, entry.h, entry.r, entry.n, "first");
        putJsonNumber("sectorsWanted", cut.sectorsWanted);
        putJsonNumber("sectorsRead", cut.sectorsRead);
        putJsonNumber("bytesFromDisk", cut.bytesFromDisk);
        out_.put(cut.written ? ",\"written\":true" : ",\"written\":false");
        out_.put(cut.inputFile ? ",\"refusal\":\"input file\"" : ",\"refusal\":null");
        if (cut.reason == CutReason::kNone) {
            out_.put(",\"stop\":null");
        } else {
            out_.put(",\"stop\":{");
            putSector(cut.stop.trackIndex, cut.stop.c, cut.stop.h, cut.stop.r, cut.stop.n,
                      "sector");
            out_.put(",\"reason\":\"");
            out_.put(reasonKey(cut.reason));
            out_.put("\"}");
        }
        out_.put(",\"filler\":[");
        for (int i = 0; i < (cut.written ? cut.fillerCount : 0); ++i) {
            const FillerPart& part = cut.filler[i];
            out_.put(i == 0 ? "{\"from\":" : ",{\"from\":");
            out_.putNumber(part.from);
            putJsonNumber("to", part.to);
            if (part.source < 0) {
                out_.put(",\"source\":null}");
            } else {
                out_.put(",\"source\":\"");
                out_.put(kCutTable[part.source].fileName);
                out_.put("\"}");
            }
        }
        out_.put("]}");
    }

    D88Reader& reader_;
    const char* path_;
    bool json_;
    Output& out_;
    Output& err_;
    std::int64_t fileSize_ = -1;
    int fileError_ = 0;
};

}  // namespace

const char* reasonText(int error) {
    if (error == D88Reader::kNotAFile) return "not a regular file or block device";
    return error != 0 ? std::strerror(error) : "unknown error";
}

void putFileError(Output& out, const char* what, const char* path, int error, Form form) {
    out.put("d88list: cannot ");
    out.put(what);
    out.put(' ');
    putPath(out, path, form);
    out.put(": ");
    out.put(reasonText(error));
    // A JSON string holds the message without its line end.
    if (form == Form::kText) out.put('\n');
}

bool listFile(D88Reader& reader, const char* path, Form form, Output& out, Output& err) {
    return Listing(reader, path, form, out, err).run();
}

}  // namespace d88list
