#pragma once
// Writers for exported page pictures that stream frame by frame, so memory
// does not grow with the number of pages: GIF (single or animated, over
// giflib) and AVI 1.0 video (RIFF, uncompressed 24-bit frames or frames
// compressed elsewhere, see VideoEncoder.h). Both write under a working name in the target's folder and
// rename it over the target only when complete.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AtomicFile;
}

// Pixels as the page rasters hold them: 0xAARRGGBB words, `stride` words a row.
struct RPixels {
    const uint32_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

class RGifWriter {
public:
    RGifWriter();
    ~RGifWriter(); // an unfinished file is discarded
    RGifWriter(const RGifWriter&) = delete;
    RGifWriter& operator=(const RGifWriter&) = delete;

    // The logical screen is width x height; later frames are cut to it.
    bool Open(const std::string& path, int width, int height);
    // One frame: at most 256 colours exactly, otherwise reduced to a colour cube.
    bool AddFrame(const RPixels& pixels);
    bool Close();
    int Frames() const { return frames_; }
    const std::string& Error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    int frames_ = 0;
    std::string error_;
};

class RAviWriter {
public:
    RAviWriter();
    ~RAviWriter(); // an unfinished file is discarded
    RAviWriter(const RAviWriter&) = delete;
    RAviWriter& operator=(const RAviWriter&) = delete;

    // `fourcc` names the compressor in the stream header and the frame format;
    // "DIB " is uncompressed. `quality` (0 to 10000, -1 the default) and
    // `bytesPerSecond` (0 unknown) are recorded in the headers.
    bool Open(const std::string& path, int width, int height, int framesPerSecond,
              const std::string& fourcc = "DIB ", int32_t quality = -1, uint32_t bytesPerSecond = 0);
    // Uncompressed: the frame as 24-bit rows, bottom row first, each padded to
    // four bytes (see Bgr24Rows). Otherwise one compressed frame, marked as a
    // key frame in the index when `key`.
    bool AddFrame(const uint8_t* data, size_t size, bool key = true);
    bool Close();
    int Frames() const { return static_cast<int>(index_.size()); }
    const std::string& Error() const { return error_; }

    // Bytes of one uncompressed frame row.
    static size_t RowBytes(int width) { return ((24 * static_cast<size_t>(width) + 31) / 32) * 4; }
    // A raster as uncompressed frame data, cut or padded white to width x height.
    static void Bgr24Rows(const RPixels& pixels, int width, int height, std::vector<uint8_t>& out);

private:
    bool Fail(const std::string& what);
    void Put32(uint32_t v);
    void Put16(uint16_t v);
    void PutFourCC(const char* c);
    void Patch32(long at, uint32_t v);

    // The working file comes from AtomicFile (a unique name beside the
    // target, renamed over it by Close); f_ writes it, seeking back to patch
    // the sizes the headers learn only at the end.
    std::unique_ptr<platform::AtomicFile> file_;
    std::FILE* f_ = nullptr;
    int width_ = 0, height_ = 0, fps_ = 0;
    bool compressed_ = false;
    long riffSizeAt_ = 0, totalFramesAt_ = 0, lengthAt_ = 0, moviSizeAt_ = 0, moviStart_ = 0;
    long bufferSizeAt_ = 0, streamBufferAt_ = 0;
    uint32_t largest_ = 0;
    struct Entry {
        uint32_t offset, size;
        bool key;
    };
    std::vector<Entry> index_;
    std::string error_;
};
