#pragma once
// The byte layout of a plot page's display list: a signed 16-bit command code
// followed by the command's fixed payload, everything little-endian with no
// alignment, text as UTF-16LE code units. The writer appends records; the
// reader decodes them one at a time into a fixed record, checking every byte
// it reads against the end of the list, so a damaged list can only end the
// replay early.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PlotCommand : int16_t {
    plsize = 1,
    plexit = 2,
    plot = 3,
    newpen = 4,
    symbol = 5,
    mdsymb = 6,
    rtsymb = 7,
    genten = 8,
    factor = 9,
    circle = 10,
    dash = 11,
    plfont = 12,
    pladdp = 13,
    plclpt = 14,
    plrgbp = 15,
    pl_SetRGB = 16,
    pl_SetWidth = 17,
};

// Payload sizes in bytes, text not included; index = command code.
inline constexpr int kPlotPayloadSize[18] = {-1, 24, 0, 24, 4, 40, 40, 40, 16,
                                             8,  56, 40, 4, 16, 4, 32, 24, 8};

// Appends little-endian values to a growable byte buffer.
class RDisplayListWriter {
public:
    explicit RDisplayListWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void Code(PlotCommand c) { I16(static_cast<int16_t>(c)); }
    void I16(int16_t v);
    void I32(int32_t v);
    void F64(double v);
    void Pad(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void U16(char16_t u);
    void Bytes(const void* p, size_t n);

private:
    std::vector<uint8_t>& bytes_;
};

// One decoded record. Numbers of the payload in their order: `f` holds the
// f64 values, `i` the one i32 (pen, font, hole, n, mode). Text stays in the
// list: `text` points at its first byte, `textUnits` code units long.
struct RPlotRecord {
    int16_t code = 0;
    double f[7] = {};
    int32_t i = 0;
    char unit[9] = {}; // plsize: the unit text, NUL-terminated
    const uint8_t* text = nullptr;
    int32_t textUnits = 0;

    char16_t TextUnit(int k) const {
        return static_cast<char16_t>(text[2 * k] | (text[2 * k + 1] << 8));
    }
    std::u16string Text() const;
};

class RDisplayListReader {
public:
    enum class Status { Record, End, Bad };

    RDisplayListReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit RDisplayListReader(const std::vector<uint8_t>& bytes)
        : data_(bytes.data()), size_(bytes.size()) {}

    // Decodes the next record into `r`. End when no further code can be read
    // (fewer than two bytes left); Bad when the code is not a command or its
    // payload or text runs past the end of the list. Nothing is read past the
    // end in either case.
    Status Next(RPlotRecord& r);
    size_t Position() const { return pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Little-endian decoding helpers over bytes known to be in range.
int16_t GetI16LE(const uint8_t* p);
int32_t GetI32LE(const uint8_t* p);
double GetF64LE(const uint8_t* p);

// UTF-8 <-> UTF-16 for the recorder's text arguments and the replays' output.
// Ill-formed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
