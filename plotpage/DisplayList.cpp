/*
 * Packs plot commands into a byte stream and reads them back one record at a time. Numbers are
 * stored low byte first by shifting, so the format does not depend on the machine's byte order and
 * reading needs no alignment. A record is a 16-bit code, a payload whose size depends on the code
 * and, for some codes, UTF-16 text behind it. Next() checks each length before reading that part.
 * The last two functions convert between UTF-8 and UTF-16, putting U+FFFD in place of malformed
 * input.
 */
#include "plotpage/DisplayList.h"

#include <bit>
#include <cstring>

void RDisplayListWriter::I16(int16_t v) {
    // The unsigned copy holds the same bits: -2 becomes 0xFFFE and is stored as FE FF.
    auto u = static_cast<uint16_t>(v);
    bytes_.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(u >> 8));
}

void RDisplayListWriter::I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

void RDisplayListWriter::F64(double v) {
    auto u = std::bit_cast<uint64_t>(v);
    for (int k = 0; k < 8; ++k) bytes_.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

void RDisplayListWriter::U16(char16_t c) {
    bytes_.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(c >> 8));
}

// Appends the bytes in memory order and writes no length.
void RDisplayListWriter::Bytes(const void* p, size_t n) {
    auto b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
}

int16_t GetI16LE(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

int32_t GetI32LE(const uint8_t* p) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(p[k]) << (8 * k);
    return static_cast<int32_t>(u);
}

double GetF64LE(const uint8_t* p) {
    uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<uint64_t>(p[k]) << (8 * k);
    return std::bit_cast<double>(u);
}

std::u16string RPlotRecord::Text() const {
    std::u16string s;
    s.reserve(static_cast<size_t>(textUnits));
    for (int k = 0; k < textUnits; ++k) s.push_back(TextUnit(k));
    return s;
}

namespace {
// f64 values per command and whether an i32 follows them.
constexpr int kDoubles[18] = {0, 2, 0, 2, 0, 4, 4, 4, 2, 1, 7, 5, 0, 2, 0, 3, 3, 1};
constexpr bool kHasInt[18] = {false, false, false, true,  true,  true,  true,  true,  false,
                              false, false, false, true,  false, true,  true,  false, false};
} // namespace

// On Bad, pos_ stays put, so another call meets the same record, and r may already be partly
// filled. Values that a code does not carry keep what r held before.
RDisplayListReader::Status RDisplayListReader::Next(RPlotRecord& r) {
    // A single leftover byte also counts as the end.
    if (size_ - pos_ < 2) return Status::End;
    const int16_t code = GetI16LE(data_ + pos_);
    if (code < 1 || code > 17) return Status::Bad;
    const size_t payload = static_cast<size_t>(kPlotPayloadSize[code]);
    // Comparing with the space left, instead of adding to pos_, cannot wrap, since two bytes are
    // known to remain.
    if (size_ - pos_ - 2 < payload) return Status::Bad;
    const uint8_t* p = data_ + pos_ + 2;
    r.code = code;
    r.text = nullptr;
    r.textUnits = 0;
    const int nd = kDoubles[code];
    // The doubles come first, the integer right behind them: code 5 has four doubles at offsets 0
    // to 31 and its integer at 32.
    for (int k = 0; k < nd; ++k) r.f[k] = GetF64LE(p + 8 * k);
    if (kHasInt[code]) r.i = GetI32LE(p + 8 * nd);
    size_t length = 2 + payload;
    if (code == static_cast<int16_t>(PlotCommand::plsize)) {
        std::memcpy(r.unit, p + 16, 8);
        r.unit[8] = 0;
    } else if (code >= 5 && code <= 7 && r.i > 0) {
        // The count is in UTF-16 units, so 3 units take 6 bytes. r.text points into the input,
        // which must stay alive while the record is used.
        const size_t bytes = 2 * static_cast<size_t>(r.i);
        if (size_ - pos_ - length < bytes) return Status::Bad;
        r.text = data_ + pos_ + length;
        r.textUnits = r.i;
        length += bytes;
    }
    pos_ += length;
    return Status::Record;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xF5) {
            len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // The mask keeps the lead byte's value bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
            uint32_t v = c & (0xFF >> (len + 1));
            bool ok = i + len <= s.size();
            for (size_t k = 1; ok && k < len; ++k) {
                const auto d = static_cast<unsigned char>(s[i + k]);
                if ((d & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (d & 0x3F);
            }
            // Refuses encodings longer than needed; two-byte ones need no test, as leads below C2
            // never get here.
            const bool shortest = (len == 2) || (len == 3 && v >= 0x800) || (len == 4 && v >= 0x10000);
            if (ok && shortest && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
                cp = v;
            } else {
                // Only the lead byte is consumed, so E2 41 yields U+FFFD and then "A".
                len = 1;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // For U+1F600 this leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i skips the
            // second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
