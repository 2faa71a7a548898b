// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Every word that d88split writes, in one place: its help, its lines on
// standard output and its messages on standard error, each a printf format.
// A path is shown as the other tools show one: controls and direction marks
// escaped (a part's path as the directory and the part's name joined).
#pragma once

namespace d88split::words {

// The usage and the help.
constexpr char kUsage[] =
    "Usage: d88split [--force] d88file [directory]\n"
    "Try 'd88split --help'.\n";
constexpr char kHelp[] =
    "Usage: d88split [--force] d88file [directory]\n"
    "       d88split --help | --version\n"
    "Writes each disk image of a D88 file NAME.EXT as a D88 file of its own,\n"
    "NAME.N.EXT for image N, counted from 0, in the directory (the current one by\n"
    "default; made where missing), so that quorbel cuts any image: quorbel NAME.N.EXT.\n"
    "A file of that name is never written over, unless --force is given.\n"
    "  --force    write over files of those names, but never over the D88 file\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";
constexpr char kVersion[] = "d88split %s\n";

// Wrong usage, each followed by kUsage.
constexpr char kUnknownOption[] = "d88split: unknown option '%s'\n";
constexpr char kMissingFile[] = "d88split: missing file name\n";
constexpr char kTooManyArguments[] = "d88split: more arguments than a file and a directory\n";

// Standard output: what became of each image, and of the bytes after the last.
constexpr char kWritten[] = "image %d at offset %lld: wrote %s, %lld bytes; its cuts: quorbel %s\n";
constexpr char kRepeat[] = "image %d at offset %lld: not written: it starts where image %d does\n";
constexpr char kRepeats[] =
    "images %d to %d at offset %lld: not written: they start where image %d does\n";
constexpr char kZeroHeader[] =
    "image %d at offset %lld: not written: its header is all zero bytes\n";
constexpr char kTail[] = "bytes %lld to %lld after the last image: not written (%lld bytes)\n";
constexpr char kNoImage[] =
    "no disk image: the file's %lld bytes are fewer than a disk header's 688: nothing written\n";

// Warnings on standard error: the part is written all the same.
constexpr char kCutShort[] =
    "d88split: warning: image %d is cut short by the end of the file: %s holds %lld of its "
    "%lld bytes\n";
constexpr char kRunPastEnd[] =
    "d88split: warning: the %s run of image 0 reads past the image's end, at sector %d %d %d %d "
    "(track %d, offset %lld): quorbel %s cuts %s otherwise than quorbel %s\n";

// Failures on standard error: the exit status is then 1.
constexpr char kCannotOpen[] = "d88split: cannot open %s: %s\n";
constexpr char kCannotRead[] = "d88split: cannot read %s: %s\n";
constexpr char kCannotReadPart[] = "d88split: cannot read %s: %s; %s not written\n";
constexpr char kHeaderGone[] =
    "d88split: image %d at offset %lld: not written: its header is no longer in the file\n";
constexpr char kCannotMakeDirectory[] = "d88split: cannot make directory %s: %s\n";
constexpr char kExists[] = "d88split: cannot create %s: it exists (--force writes over it)\n";
constexpr char kIsTheD88File[] = "d88split: cannot write %s: it is the D88 file being read\n";
constexpr char kCannotCreate[] = "d88split: cannot create %s: %s\n";
constexpr char kCannotWrite[] = "d88split: cannot write %s: %s\n";
constexpr char kCannotRemove[] = "d88split: cannot remove the incomplete %s: %s\n";
constexpr char kCannotWriteOutput[] = "d88split: cannot write standard output: %s\n";
constexpr char kNameTooLong[] = "d88split: cannot make the parts' names in %s: %s\n";

// Reasons that are not an errno value's.
constexpr char kNotARegularFile[] = "not a regular file";
constexpr char kUnknownError[] = "unknown error";

}  // namespace d88split::words
