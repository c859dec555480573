/*
 * Streams page rasters into a GIF through giflib, and ready-made frames into an AVI container laid
 * out here field by field. Both writers expect Open, then AddFrame for each picture, then Close,
 * which commits the AtomicFile; a writer destroyed earlier discards it. GIF output reaches the
 * AtomicFile through a callback, while the AVI side writes through a stdio stream on a duplicate
 * of its descriptor. The AVI headers go out first with placeholder sizes at remembered offsets,
 * and Close fills them in from the index that AddFrame gathers.
 */
#include "plotpage/ImageWriters.h"

#include "platform/AtomicFile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

// ---- GIF -----------------------------------------------------------------------

struct RGifWriter::State {
    std::unique_ptr<platform::AtomicFile> file;
    GifFileType* gif = nullptr;
    int width = 0, height = 0;
    // One row of palette indices, kept here so its storage is reused across rows and frames.
    std::vector<GifByteType> line;
};

namespace {
// giflib calls this for the bytes it emits, with the AtomicFile that Open stored as UserData. It
// compares the returned count with len, so the 0 of a failed write surfaces as GIF_ERROR in the
// EGif call that was running.
int GifOut(GifFileType* gif, const GifByteType* data, int len) {
    auto* file = static_cast<platform::AtomicFile*>(gif->UserData);
    return file->write(data, static_cast<size_t>(len)) ? len : 0;
}
} // namespace

RGifWriter::RGifWriter() : s_(std::make_unique<State>()) {}

RGifWriter::~RGifWriter() {
    // Closing the encoder still emits the GIF trailer through GifOut, so it has to come before the
    // discard, while the AtomicFile is in use.
    if (s_->gif) {
        int err = 0;
        EGifCloseFile(s_->gif, &err);
    }
    if (s_->file) s_->file->discard();
}

bool RGifWriter::Open(const std::string& path, int width, int height) {
    // GIF stores screen and image sizes in 16-bit fields, hence the upper limit of 65535.
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        error_ = "bad size";
        return false;
    }
    s_->file = std::make_unique<platform::AtomicFile>(path);
    if (!s_->file->open()) {
        error_ = s_->file->errorText();
        return false;
    }
    int err = 0;
    s_->gif = EGifOpen(s_->file.get(), &GifOut, &err);
    if (!s_->gif) {
        error_ = GifErrorString(err) ? GifErrorString(err) : "giflib";
        return false;
    }
    s_->width = width;
    s_->height = height;
    // The null map means there is no global palette; each frame brings its own local one in
    // AddFrame.
    if (EGifPutScreenDesc(s_->gif, width, height, 8, 0, nullptr) == GIF_ERROR) {
        error_ = "screen descriptor";
        return false;
    }
    return true;
}

bool RGifWriter::AddFrame(const RPixels& px) {
    if (!s_->gif) return false;
    const int w = std::min(px.width, s_->width), h = std::min(px.height, s_->height);
    if (w < 1 || h < 1) {
        error_ = "empty frame";
        return false;
    }
    // Exact palette while the frame has at most 256 colours (plot pages
    // mostly do); otherwise a 6 x 6 x 6 colour cube.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint32_t> palette;
    bool exact = true;
    for (int y = 0; y < h && exact; ++y) {
        const uint32_t* row = px.data + static_cast<size_t>(y) * px.stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = row[x] & 0xFFFFFF;
            if (index.find(c) != index.end()) continue;
            // Tested before the insert, so a stored index is at most 255 and fits uint8_t. The
            // 257th distinct colour ends the scan, and the outer loop stops through `exact`.
            if (palette.size() == 256) {
                exact = false;
                break;
            }
            index.emplace(c, static_cast<uint8_t>(palette.size()));
            palette.push_back(c);
        }
    }
    if (!exact) {
        palette.clear();
        // Red varies slowest and blue fastest, so levels (r, g, b) land at index 36r + 6g + b,
        // which the row loop below relies on. The six levels are 0, 51, 102, 153, 204 and 255.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
    }
    // giflib accepts only power-of-two map sizes, so all 256 entries are made and those past the
    // palette are filled with black.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map) {
        error_ = "memory";
        return false;
    }
    for (int k = 0; k < 256; ++k) {
        const uint32_t c = k < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(k)] : 0;
        map->Colors[k] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                          static_cast<GifByteType>(c)};
    }
    const int ok = EGifPutImageDesc(s_->gif, 0, 0, w, h, false, map);
    // giflib keeps its own copy of the map, so this one is freed before the result is tested and
    // neither path leaks it.
    GifFreeMapObject(map);
    if (ok == GIF_ERROR) {
        error_ = "image descriptor";
        return false;
    }
    s_->line.resize(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px.data + static_cast<size_t>(y) * px.stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = row[x] & 0xFFFFFF;
            if (exact) {
                s_->line[static_cast<size_t>(x)] = index[c];
            } else {
                // Rounds a component to the nearest of the six levels: 25 gives 0, 26 gives 1, 255
                // gives 5. Colour 0x804020 becomes levels 3, 1, 1 and so index 108 + 6 + 1 = 115.
                auto q = [](uint32_t v) { return (v + 25) / 51; };
                s_->line[static_cast<size_t>(x)] =
                    static_cast<GifByteType>(q(c >> 16 & 0xFF) * 36 + q(c >> 8 & 0xFF) * 6 + q(c & 0xFF));
            }
        }
        if (EGifPutLine(s_->gif, s_->line.data(), w) == GIF_ERROR) {
            error_ = "write";
            return false;
        }
    }
    ++frames_;
    return true;
}

bool RGifWriter::Close() {
    if (!s_->gif) return false;
    int err = 0;
    const int ok = EGifCloseFile(s_->gif, &err);
    // EGifCloseFile has released the handle; clearing it keeps the destructor from closing it
    // twice and makes later AddFrame and Close calls return false.
    s_->gif = nullptr;
    if (ok == GIF_ERROR || frames_ == 0) {
        s_->file->discard();
        if (error_.empty()) error_ = "write";
        return false;
    }
    if (s_->file->commit() != platform::WriteStatus::Ok) {
        error_ = s_->file->errorText();
        return false;
    }
    return true;
}

// ---- AVI -----------------------------------------------------------------------

RAviWriter::RAviWriter() = default;

RAviWriter::~RAviWriter() {
    if (f_) std::fclose(f_);
    if (file_) file_->discard();
}

// Keeps the first error text, closes the stream and discards the working file. With f_ null, later
// AddFrame and Close calls return false at once. The constant result lets callers write `return
// Fail(...)`.
bool RAviWriter::Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    if (file_) file_->discard();
    return false;
}

// Emits the bytes lowest first, as RIFF wants, whatever the host order. Results of single writes
// are not tested here: the stream's error flag stays set, and Open, AddFrame and Close look at it
// after a batch.
void RAviWriter::Put32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f_);
}
void RAviWriter::Put16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f_);
}
void RAviWriter::PutFourCC(const char* c) { std::fwrite(c, 1, 4, f_); }
// Leaves the file position just behind the patched field, so nothing may be appended after a patch
// without seeking back to the end.
void RAviWriter::Patch32(long at, uint32_t v) {
    std::fseek(f_, at, SEEK_SET);
    Put32(v);
}

bool RAviWriter::Open(const std::string& path, int width, int height, int fps,
                      const std::string& fourcc, int32_t quality, uint32_t bytesPerSecond) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767 || fps < 1 || fourcc.size() != 4)
        return Fail("bad options");
    file_ = std::make_unique<platform::AtomicFile>(path);
    if (!file_->open()) return Fail(file_->errorText());
    // A stream of our own on the working file, for the seeks; AtomicFile
    // keeps its descriptor to sync and rename it.
    const int fd = dup(file_->descriptor());
    // When fdopen fails, the duplicate has no owner yet and is closed here; errno is saved first
    // because close may change it.
    if (fd < 0 || !(f_ = fdopen(fd, "wb"))) {
        const int err = errno;
        if (fd >= 0) close(fd);
        return Fail(std::strerror(err));
    }
    width_ = width;
    height_ = height;
    fps_ = fps;
    compressed_ = fourcc != "DIB ";
    // Fits 32 bits even at the largest size: 98304 bytes a row times 32767 rows is 3221127168.
    const uint32_t image = static_cast<uint32_t>(RowBytes(width) * static_cast<size_t>(height));
    PutFourCC("RIFF");
    riffSizeAt_ = std::ftell(f_);
    Put32(0);
    PutFourCC("AVI ");
    PutFourCC("LIST");
    // Sizes count what follows the size field: the list type (4), then each chunk's 8-byte header
    // plus payload. The inner bracket is the strl list with its strh, strf and strn chunks. Adding
    // or resizing a header field means changing these sums too.
    Put32(4 + 8 + 56 + 8 + (4 + 8 + 56 + 8 + 40 + 8 + 6));
    PutFourCC("hdrl");
    PutFourCC("avih");
    Put32(56);
    Put32(static_cast<uint32_t>(1000000 / fps)); // microseconds per frame
    Put32(bytesPerSecond);                       // max bytes per second
    Put32(0);                                    // padding granularity
    Put32(0x10);                                 // has an index
    totalFramesAt_ = std::ftell(f_);
    Put32(0); // total frames
    Put32(0); // initial frames
    Put32(1); // streams
    bufferSizeAt_ = std::ftell(f_);
    Put32(image);
    Put32(static_cast<uint32_t>(width));
    Put32(static_cast<uint32_t>(height));
    for (int k = 0; k < 4; ++k) Put32(0);
    PutFourCC("LIST");
    Put32(4 + 8 + 56 + 8 + 40 + 8 + 6);
    PutFourCC("strl");
    PutFourCC("strh");
    Put32(56);
    PutFourCC("vids");
    PutFourCC(fourcc.c_str());
    Put32(0);  // flags
    Put16(0);  // priority
    Put16(0);  // language
    Put32(0);  // initial frames
    Put32(1);  // scale
    // Rate over scale is the exact frame rate, whereas the microseconds in avih are truncated: 30
    // frames per second gives 33333.
    Put32(static_cast<uint32_t>(fps)); // rate
    Put32(0);  // start
    lengthAt_ = std::ftell(f_);
    Put32(0);  // length
    streamBufferAt_ = std::ftell(f_);
    Put32(image);
    Put32(static_cast<uint32_t>(quality));
    Put32(0);           // sample size
    Put16(0);
    Put16(0);
    Put16(static_cast<uint16_t>(width));
    Put16(static_cast<uint16_t>(height));
    PutFourCC("strf");
    Put32(40);
    Put32(40);
    Put32(static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, which is the order Bgr24Rows produces.
    Put32(static_cast<uint32_t>(height));
    Put16(1);
    Put16(24);
    if (compressed_) {
        PutFourCC(fourcc.c_str());
    } else {
        Put32(0);
    }
    Put32(image);
    for (int k = 0; k < 4; ++k) Put32(0);
    PutFourCC("strn");
    Put32(6);
    std::fwrite("Video\0", 1, 6, f_);
    PutFourCC("LIST");
    moviSizeAt_ = std::ftell(f_);
    Put32(0);
    // Taken before the "movi" tag because both the list size and the index offsets count from the
    // tag. The first frame therefore gets offset 4.
    moviStart_ = std::ftell(f_);
    PutFourCC("movi");
    if (std::ferror(f_)) return Fail(std::strerror(errno));
    return true;
}

bool RAviWriter::AddFrame(const uint8_t* data, size_t size, bool key) {
    if (!f_) return false;
    if (size > 0x7FFFFFF0u) return Fail("frame too large");
    const long at = std::ftell(f_);
    PutFourCC(compressed_ ? "00dc" : "00db");
    Put32(static_cast<uint32_t>(size));
    std::fwrite(data, 1, size, f_);
    // RIFF chunks start on even offsets, and the pad byte is not counted in the chunk size. A
    // 5-byte frame takes 8 + 5 + 1 = 14 bytes but records 5.
    if (size % 2) std::fputc(0, f_);
    if (std::ferror(f_)) return Fail(std::strerror(errno));
    if (at < 0 || static_cast<unsigned long>(at) > 0xFFFFFFF0ul) return Fail("file too large");
    index_.push_back({static_cast<uint32_t>(at - moviStart_), static_cast<uint32_t>(size), key});
    largest_ = std::max(largest_, static_cast<uint32_t>(size));
    return true;
}

bool RAviWriter::Close() {
    if (!f_) return false;
    // The movi list ends where the index begins, so this is measured before idx1 is written.
    const long moviEnd = std::ftell(f_);
    PutFourCC("idx1");
    Put32(static_cast<uint32_t>(16 * index_.size()));
    for (const Entry& e : index_) {
        PutFourCC(compressed_ ? "00dc" : "00db");
        Put32(e.key ? 0x10 : 0); // key frame
        Put32(e.offset);
        Put32(e.size);
    }
    const long end = std::ftell(f_);
    // The RIFF size leaves out the tag and the size field themselves, 8 bytes.
    Patch32(riffSizeAt_, static_cast<uint32_t>(end - 8));
    Patch32(totalFramesAt_, static_cast<uint32_t>(index_.size()));
    Patch32(lengthAt_, static_cast<uint32_t>(index_.size()));
    Patch32(moviSizeAt_, static_cast<uint32_t>(moviEnd - moviStart_));
    // Open put the raw image size in both buffer fields; for compressed frames the largest one
    // actually written replaces it.
    if (compressed_) {
        Patch32(bufferSizeAt_, largest_);
        Patch32(streamBufferAt_, largest_);
    }
    // The flush has to precede the commit, which works on the other descriptor and knows nothing
    // of bytes buffered in f_. errno is saved because fclose may overwrite it.
    const bool flushed = std::fflush(f_) == 0 && std::ferror(f_) == 0;
    const int err = errno;
    const bool closed = std::fclose(f_) == 0;
    f_ = nullptr;
    if (!flushed || !closed) return Fail(std::strerror(flushed ? errno : err));
    if (file_->commit() != platform::WriteStatus::Ok) return Fail(file_->errorText());
    return true;
}

void RAviWriter::Bgr24Rows(const RPixels& px, int width, int height, std::vector<uint8_t>& out) {
    const size_t row = RowBytes(width);
    out.assign(row * static_cast<size_t>(height), 0xFF);
    for (int y = 0; y < height && y < px.height; ++y) {
        // Row 0 of the raster is the top, so it goes to the last row of the output. Source words
        // hold blue in their low byte, which gives the B, G, R byte order.
        uint8_t* dst = out.data() + row * static_cast<size_t>(height - 1 - y);
        const uint32_t* src = px.data + static_cast<size_t>(y) * px.stride;
        for (int x = 0; x < width && x < px.width; ++x) {
            dst[3 * x] = static_cast<uint8_t>(src[x]);
            dst[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            dst[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
    }
}
