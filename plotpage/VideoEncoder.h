#pragma once
// Video compression for the AVI export through the machine's FFmpeg
// libraries: the compressors an AVI file can carry, and an encoder that turns
// page rasters into compressed frames for RAviWriter.
#include "plotpage/ImageWriters.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RVideoCodec {
    std::string name;    // as the compressor chooser lists it
    std::string fourcc;  // stream handler and frame compression; "DIB " for uncompressed
    std::string encoder; // libavcodec encoder; empty for uncompressed frames
    bool quality = false, keyFrames = false, dataRate = false; // settings it takes
    int maxSide = 0;       // largest width or height; 0 when only the picture-size bound holds
    bool evenSize = false; // width and height must be even
    int maxDataRate = 0;   // KB per second the data-rate setting may reach
    bool Uncompressed() const { return encoder.empty(); }
    // Empty when the encoder takes frames of width x height, else why not.
    std::string FrameSizeRefusal(int width, int height) const;
};

// Uncompressed first, then Motion JPEG, MPEG-4 Part 2 and H.264, each when
// libavcodec has an encoder for it and an AVI file can carry it.
const std::vector<RVideoCodec>& AviCodecs();

struct RVideoOptions {
    int quality = -1;      // 0 (smallest) to 100 (best); below 0 the codec's default
    int keyFrameEvery = 0; // a key frame every n frames; 0 the codec's default
    int dataRate = 0;      // KB per second; 0 lets the quality decide
};

class RVideoEncoder {
public:
    // A compressed frame; `key` when it decodes on its own.
    using Sink = std::function<bool(const uint8_t* data, size_t size, bool key)>;

    RVideoEncoder();
    ~RVideoEncoder();
    RVideoEncoder(const RVideoEncoder&) = delete;
    RVideoEncoder& operator=(const RVideoEncoder&) = delete;

    bool Open(const RVideoCodec& codec, int width, int height, int framesPerSecond,
              const RVideoOptions& options);
    // One raster (cut or padded white to the frame size); frames that are
    // ready go to `sink`, in order.
    bool Encode(const RPixels& pixels, const Sink& sink);
    // The frames the encoder still holds.
    bool Flush(const Sink& sink);
    // What failed, with libavcodec's own words where it gave any.
    const std::string& Error() const { return error_; }

private:
    bool Drain(const Sink& sink);
    bool Fail(const std::string& what, int averror = 0, const std::string& said = {});
    struct State;
    std::unique_ptr<State> s_;
    std::string error_;
};
