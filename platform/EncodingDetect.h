#pragma once
// Guessing the encoding of a text file: a byte-order mark first, then plain
// ASCII and valid UTF-8, then libuchardet over the first few KiB.
#include "platform/TextFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How many bytes of a file the guess looks at.
constexpr size_t kDetectBytes = 4096;

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::ANSI(); // what the reader takes
    // The Windows code page number of the guess: 65001 UTF-8, 1200 UTF-16LE,
    // 1201 UTF-16BE, 20127 US-ASCII, 932 Shift-JIS, 51932 EUC-JP,
    // 50220 ISO-2022-JP, ...; 0 when nothing was recognised.
    int codePage = 0;
    std::string charset; // the detector's name for it ("" for a byte-order mark)
    bool byteOrderMark = false;
};

// Guesses from at most the first kDetectBytes of `bytes`. Pure ASCII gives
// ANSI (code page 20127); an unrecognised text gives ANSI with code page 0.
DetectedEncoding DetectTextEncoding(std::string_view bytes);
// Reads at most `maxBytes` from the start of a regular file and guesses;
// nothing when the file cannot be read.
std::optional<DetectedEncoding> DetectFileEncoding(const std::string& path,
                                                   size_t maxBytes = kDetectBytes);
// The Windows code page number of a detector's charset name, 0 when unknown.
int CodePageOfCharset(std::string_view charset);

} // namespace platform
