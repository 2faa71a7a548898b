// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The two XML formats: software lists and datafiles, told apart by their
// root element.
#include <cstring>

#include "Loading.h"
#include "XmlReader.h"

namespace catalog {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

std::string_view viewOf(const Loading& load, const Piece& piece) {
    return std::string_view(load.bytes + piece.offset, piece.length);
}

class XmlCatalogueReader {
  public:
    explicit XmlCatalogueReader(Loading& load) : load_(load), xml_(load.bytes, load.size) {}

    bool read();

  private:
    bool started();
    bool ended();
    bool text();
    bool comment();
    bool root();
    bool rom();
    bool addRom(Rom& rom, bool combined);
    // The text of the element just started is the value of `target`.
    void collect(TextSpan& target) {
        field_ = &target;
        fieldDepth_ = xml_.depth();
        target = TextSpan();
        target.offset = static_cast<std::uint32_t>(xml_.offset());
        fieldPieces_ = 0;
    }
    // Each entry made since `first` gets `span` as its `member`.
    void patch(std::size_t first, TextSpan Entry::*member, const TextSpan& span) {
        for (std::size_t k = first; k < load_.entries.size(); ++k) load_.entries[k].*member = span;
    }
    bool keepAttribute(const char* name, TextSpan& span) {
        const XmlReader::Attribute* attribute = xml_.find(name);
        span = TextSpan();
        return attribute == nullptr || load_.keep(attribute->value, XmlText::kAttribute, span);
    }

    Loading& load_;
    XmlReader xml_;
    bool softwareList_ = false;
    bool inHeader_ = false;
    // The software, game or machine open, and what its entries share.
    bool inEntry_ = false;
    std::size_t entryFirst_ = 0;
    TextSpan entryName_, cloneOf_, description_;
    // A software list's part open.
    bool inPart_ = false;
    std::size_t partFirst_ = 0;
    TextSpan partName_, partId_;
    // The element whose text is being taken, and its depth: what lies in it
    // but its own text is passed over.
    TextSpan* field_ = nullptr;
    int fieldDepth_ = 0;
    int fieldPieces_ = 0;
};

bool XmlCatalogueReader::read() {
    for (;;) {
        bool ok = true;
        switch (xml_.next()) {
            case XmlReader::Event::kStartElement:
                ok = started();
                break;
            case XmlReader::Event::kEndElement:
                ok = ended();
                break;
            case XmlReader::Event::kText:
                ok = text();
                break;
            case XmlReader::Event::kComment:
                ok = comment();
                break;
            case XmlReader::Event::kEndOfDocument:
                return true;
            case XmlReader::Event::kFailed:
                return load_.failWith(xml_.failure());
        }
        if (!ok) return false;
    }
}

bool XmlCatalogueReader::root() {
    const Piece& name = xml_.name();
    if (xml_.is(name, "softwarelist")) {
        softwareList_ = true;
        load_.format = Format::kSoftwareList;
        return keepAttribute("name", load_.name) && keepAttribute("description", load_.description);
    }
    if (xml_.is(name, "datafile")) {
        load_.format = Format::kDatafile;
        return true;
    }
    return load_.failWith(Reason::kUnknownRootElement, xml_.offset(), name);
}

bool XmlCatalogueReader::started() {
    if (field_ != nullptr) return true;
    const int depth = xml_.depth();
    const Piece& name = xml_.name();
    if (depth == 1) return root();
    if (depth == 2) {
        if (softwareList_ ? xml_.is(name, "software")
                          : xml_.is(name, "game") || xml_.is(name, "machine")) {
            inEntry_ = true;
            entryFirst_ = load_.entries.size();
            description_ = TextSpan();
            return keepAttribute("name", entryName_) && keepAttribute("cloneof", cloneOf_);
        }
        inHeader_ = !softwareList_ && xml_.is(name, "header");
        return true;
    }
    if (inHeader_ && depth == 3) {
        if (xml_.is(name, "name")) collect(load_.name);
        if (xml_.is(name, "description")) collect(load_.description);
        return true;
    }
    if (!inEntry_) return true;
    if (depth == 3 && xml_.is(name, "description")) {
        collect(description_);
        return true;
    }
    if (softwareList_ && depth == 3 && xml_.is(name, "part")) {
        inPart_ = true;
        partFirst_ = load_.entries.size();
        partId_ = TextSpan();
        return keepAttribute("name", partName_);
    }
    if (inPart_ && depth == 4 && xml_.is(name, "feature")) {
        const XmlReader::Attribute* feature = xml_.find("name");
        if (feature == nullptr || !xml_.is(feature->value, "part_id")) return true;
        return keepAttribute("value", partId_);
    }
    // A software list's roms lie in the part's dataarea; a datafile's in the game.
    if (xml_.is(name, "rom") && (softwareList_ || depth == 3)) return rom();
    return true;
}

// Adds the rom read, with what the enclosing entry and part give it; a rom
// without a CRC-32 can match nothing and is left out.
bool XmlCatalogueReader::addRom(Rom& rom, bool combined) {
    if (!rom.hasCrc32) return true;
    Entry& entry = rom.entry;
    entry.combined = combined;
    entry.entry = entryName_;
    entry.cloneOf = cloneOf_;
    entry.description = description_;
    if (inPart_) {
        entry.part = partName_;
        entry.partId = partId_;
    }
    return load_.add(entry, xml_.offset());
}

bool XmlCatalogueReader::rom() {
    Rom rom{blankEntry(), false};
    for (std::size_t k = 0; k < xml_.attributeCount(); ++k) {
        const XmlReader::Attribute& attribute = xml_.attribute(k);
        if (!takeRomField(load_, rom, viewOf(load_, attribute.name), attribute.value,
                          XmlText::kAttribute)) {
            return false;
        }
    }
    return addRom(rom, false);
}

bool XmlCatalogueReader::ended() {
    const int depth = xml_.depth();
    if (field_ != nullptr) {
        if (depth == fieldDepth_) field_ = nullptr;
        return true;
    }
    if (inPart_ && depth == 3) {
        // The feature may come after the roms: each part is patched once,
        // whatever number of features it gives.
        patch(partFirst_, &Entry::partId, partId_);
        inPart_ = false;
    } else if (inEntry_ && depth == 2) {
        // The description may come after the roms.
        patch(entryFirst_, &Entry::description, description_);
        inEntry_ = false;
    } else if (inHeader_ && depth == 2) {
        inHeader_ = false;
    }
    return true;
}

bool XmlCatalogueReader::text() {
    if (field_ == nullptr || xml_.depth() != fieldDepth_) return true;
    const Piece& piece = xml_.text();
    const XmlText kind = xml_.isCdata() ? XmlText::kCdata : XmlText::kContent;
    TextSpan& span = *field_;
    if (fieldPieces_++ == 0) {
        if (!load_.keep(piece, kind, span)) return false;
    } else {
        // A text in pieces (split by a comment or a CDATA section) is
        // decoded whole into one run: nothing else is decoded meanwhile.
        if ((span.length & TextSpan::kDecoded) == 0) {
            const Piece before{span.offset, span.length, true};
            span.offset = static_cast<std::uint32_t>(load_.decoded.size());
            span.length = TextSpan::kDecoded;
            if (!load_.append(before, XmlText::kVerbatim, span)) return false;
        }
        if (!load_.append(piece, kind, span)) return false;
    }
    if ((span.length & ~TextSpan::kDecoded) > kMaxLength) {
        return load_.fail(Reason::kTooLong, piece.offset, static_cast<std::int64_t>(kMaxLength));
    }
    return true;
}

// A comment that reads as a rom, `rom name="x.d88" size="697696" crc="…"
// sha1="…"` (or as a rom element, with its "<" and "/>"), inside a
// software, game or machine: the file of all of its disks, an entry marked
// combined. Any other comment is a note, and so is one whose fields do not
// read: it is never a fault.
bool XmlCatalogueReader::comment() {
    if (field_ != nullptr || !inEntry_) return true;
    const Piece& text = xml_.text();
    const char* bytes = load_.bytes;
    std::size_t at = text.offset;
    const std::size_t end = text.offset + text.length;
    while (at < end && isSpace(bytes[at])) ++at;
    if (at < end && bytes[at] == '<') ++at;
    if (end - at < 4 || std::memcmp(bytes + at, "rom", 3) != 0 || !isSpace(bytes[at + 3])) {
        return true;
    }
    at += 3;
    Rom rom{blankEntry(), false};
    for (;;) {
        while (at < end && isSpace(bytes[at])) ++at;
        if (at == end || bytes[at] == '/' || bytes[at] == '>') break;
        const std::size_t nameStart = at;
        while (at < end && isNameChar(bytes[at])) ++at;
        const std::string_view name(bytes + nameStart, at - nameStart);
        while (at < end && isSpace(bytes[at])) ++at;
        if (name.empty() || at == end || bytes[at] != '=') return true;
        ++at;
        while (at < end && isSpace(bytes[at])) ++at;
        Piece value;
        if (at < end && (bytes[at] == '"' || bytes[at] == '\'')) {
            const void* close = std::memchr(bytes + at + 1, bytes[at], end - at - 1);
            if (close == nullptr) return true;
            const std::size_t closeAt =
                static_cast<std::size_t>(static_cast<const char*>(close) - bytes);
            value = {at + 1, closeAt - at - 1, false};
            at = closeAt + 1;
        } else {
            const std::size_t start = at;
            while (at < end && !isSpace(bytes[at]) && bytes[at] != '/' && bytes[at] != '>') ++at;
            value = {start, at - start, false};
        }
        // References are read as in a value where every one of them is
        // good; otherwise the text stands as written.
        bool references = true;
        bool any = false;
        for (std::size_t k = value.offset; k < value.offset + value.length; ++k) {
            if (bytes[k] != '&') continue;
            std::size_t used;
            any = true;
            if (!checkReference(bytes + k, value.offset + value.length - k, used)) {
                references = false;
                break;
            }
            k += used - 1;
        }
        value.changes = any && references;
        if (!takeRomField(load_, rom, name, value,
                          value.changes ? XmlText::kAttribute : XmlText::kVerbatim)) {
            // A field that does not read makes the comment a note; only a
            // lack of memory stops the load.
            return load_.failure.reason != Reason::kOutOfMemory;
        }
    }
    return addRom(rom, true);
}

}  // namespace

bool readXmlCatalogue(Loading& load) {
    XmlCatalogueReader reader(load);
    return reader.read();
}

}  // namespace catalog
