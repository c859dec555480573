#include "plotpage/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {
std::string FourCC(unsigned tag) {
    std::string s(4, ' ');
    for (int k = 0; k < 4; ++k) s[static_cast<size_t>(k)] = static_cast<char>((tag >> (8 * k)) & 0xFF);
    return s;
}

// The data-rate setting's reach, KB per second. The MPEG encoders of
// libavcodec keep their rate buffer (one second of data) in an int of bits,
// and refuse a buffer smaller than a frame: within 2^31 bits a second every
// frame rate is taken.
constexpr int kMaxDataRate = 1000000;
constexpr int kMpegMaxDataRate = INT32_MAX / (1024 * 8);

// libavcodec says why it refuses settings only through its log; while a
// LogCapture lives on this thread, its errors are kept for the user instead
// of going to stderr.
thread_local std::string* capturedLog = nullptr;

void LogToCapture(void* avcl, int level, const char* fmt, va_list args) {
    if (!capturedLog) {
        av_log_default_callback(avcl, level, fmt, args);
        return;
    }
    if (level > AV_LOG_ERROR) return;
    char line[1024] = {};
    int prefix = 0; // the "[codec @ address]" prefix means nothing to a user
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty() || capturedLog->find(text) != std::string::npos) return;
    if (!capturedLog->empty()) *capturedLog += "; ";
    *capturedLog += text;
}

struct LogCapture {
    std::string text;
    std::string* outer = capturedLog;
    LogCapture() {
        static std::once_flag installed;
        std::call_once(installed, [] {
            av_log_set_level(AV_LOG_ERROR); // the libraries' progress notes are not for the user
            av_log_set_callback(&LogToCapture);
        });
        capturedLog = &text;
    }
    ~LogCapture() { capturedLog = outer; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};
} // namespace

std::string RVideoCodec::FrameSizeRefusal(int width, int height) const {
    if (width < 1 || height < 1) return "no picture";
    if (Uncompressed()) return {};
    {
        LogCapture said; // libavcodec's own words for a picture it cannot hold
        if (av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                nullptr) < 0)
            return said.text.empty() ? "takes no picture of " + std::to_string(width) + " x " +
                                           std::to_string(height) + " pixels"
                                     : said.text;
    }
    if (evenSize && (width % 2 != 0 || height % 2 != 0)) return "needs an even width and height";
    if (maxSide > 0 && (width > maxSide || height > maxSide))
        return "takes at most " + std::to_string(maxSide) + " pixels a side";
    return {};
}

const std::vector<RVideoCodec>& AviCodecs() {
    static const std::vector<RVideoCodec> codecs = [] {
        std::vector<RVideoCodec> v{
            {"Full Frames (Uncompressed)", "DIB ", "", false, false, false, 0, false, 0}};
        const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
        struct Candidate {
            const char* name;
            AVCodecID id;
            std::vector<const char*> encoders;
            bool temporal;
            int maxSide;
            bool evenSize;
            int maxDataRate;
        };
        // The bounds each encoder checks when it opens: MPEG-4 Part 2 codes
        // a side in 13 bits; H.264 codes 4:2:0 pictures in whole chroma
        // samples; the data rates as above.
        const Candidate candidates[] = {
            {"Motion JPEG", AV_CODEC_ID_MJPEG, {"mjpeg"}, false, 0, false, kMpegMaxDataRate},
            {"MPEG-4 Part 2", AV_CODEC_ID_MPEG4, {"mpeg4"}, true, 8191, false, kMpegMaxDataRate},
            {"H.264", AV_CODEC_ID_H264, {"libx264", "libopenh264"}, true, 0, true, kMaxDataRate},
        };
        for (const Candidate& c : candidates) {
            if (!avi || avformat_query_codec(avi, c.id, FF_COMPLIANCE_NORMAL) != 1) continue;
            const unsigned tag = av_codec_get_tag(avi->codec_tag, c.id);
            if (tag == 0) continue;
            for (const char* e : c.encoders) {
                if (!avcodec_find_encoder_by_name(e)) continue;
                v.push_back({c.name, FourCC(tag), e, true, c.temporal, true, c.maxSide, c.evenSize,
                             c.maxDataRate});
                break;
            }
        }
        return v;
    }();
    return codecs;
}

struct RVideoEncoder::State {
    const AVCodec* codec = nullptr;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    std::vector<uint32_t> canvas; // the raster cut or padded to the frame size
    int64_t next = 0;
    int keyEvery = 0;
    int quality = 0; // lambda for a fixed quantiser, 0 otherwise
    ~State() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

RVideoEncoder::RVideoEncoder() : s_(std::make_unique<State>()) {}
RVideoEncoder::~RVideoEncoder() = default;

bool RVideoEncoder::Fail(const std::string& what, int averror, const std::string& said) {
    if (error_.empty()) {
        error_ = what;
        if (!said.empty()) {
            error_ += (error_.empty() ? "" : ": ") + said;
        } else if (averror < 0) {
            char buf[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(averror, buf, sizeof buf);
            error_ += (error_.empty() ? "" : ": ") + std::string(buf);
        }
    }
    return false;
}

bool RVideoEncoder::Open(const RVideoCodec& codec, int width, int height, int fps,
                         const RVideoOptions& o) {
    if (codec.Uncompressed()) return Fail("no encoder");
    // The sizes an encoder is known to refuse are refused here, with the same
    // reason the chooser gives (libx264 also leaks on that path).
    if (const std::string why = codec.FrameSizeRefusal(width, height); !why.empty())
        return Fail(why);
    s_->codec = avcodec_find_encoder_by_name(codec.encoder.c_str());
    if (!s_->codec) return Fail("no encoder " + codec.encoder);
    s_->ctx = avcodec_alloc_context3(s_->codec);
    s_->frame = av_frame_alloc();
    s_->packet = av_packet_alloc();
    if (!s_->ctx || !s_->frame || !s_->packet) return Fail("memory");
    AVCodecContext* c = s_->ctx;
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->max_b_frames = 0; // an AVI frame is shown in the order it is stored
    // 4:2:0 where the codec takes it; full-range for Motion JPEG.
    AVPixelFormat fmt = AV_PIX_FMT_NONE;
    for (const AVPixelFormat want : {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P}) {
        for (const AVPixelFormat* p = s_->codec->pix_fmts; p && *p != AV_PIX_FMT_NONE && fmt == AV_PIX_FMT_NONE; ++p)
            if (*p == want) fmt = want;
    }
    if (fmt == AV_PIX_FMT_NONE && s_->codec->pix_fmts) fmt = s_->codec->pix_fmts[0];
    if (fmt == AV_PIX_FMT_NONE) return Fail("no pixel format");
    c->pix_fmt = fmt;
    if (fmt == AV_PIX_FMT_YUVJ420P) c->color_range = AVCOL_RANGE_JPEG;
    const bool x264 = codec.encoder == "libx264";
    const int q = std::clamp(o.quality, 0, 100);
    if (o.dataRate > 0) {
        // The data rate as a cap over each second, not only an average the
        // first frames may exceed.
        c->bit_rate = static_cast<int64_t>(o.dataRate) * 1024 * 8;
        c->rc_max_rate = c->bit_rate;
        c->rc_buffer_size = static_cast<int>(std::min<int64_t>(c->bit_rate, INT32_MAX));
    } else if (o.quality >= 0) {
        if (x264) {
            av_opt_set_double(c->priv_data, "crf", 51.0 * (100 - q) / 100.0, 0);
        } else {
            // Quantiser 31 (coarsest) at quality 0 to 1 (finest) at 100.
            const int qscale = static_cast<int>(std::lround(31 - 30.0 * q / 100.0));
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = FF_QP2LAMBDA * qscale;
            c->qmin = c->qmax = qscale;
            s_->quality = c->global_quality;
        }
    }
    if (codec.keyFrames && o.keyFrameEvery > 0) {
        c->gop_size = o.keyFrameEvery;
        c->keyint_min = 1;
        // Key frames where asked, not also on a change of picture.
        av_opt_set_int(c, "sc_threshold", x264 ? 0 : 1000000000, AV_OPT_SEARCH_CHILDREN);
        s_->keyEvery = o.keyFrameEvery;
    }
    {
        LogCapture log;
        // The encoder's own words are the reason; the error code alone says
        // little ("Invalid argument").
        if (const int r = avcodec_open2(c, s_->codec, nullptr); r < 0) return Fail("", r, log.text);
    }
    s_->frame->format = c->pix_fmt;
    s_->frame->width = width;
    s_->frame->height = height;
    s_->frame->color_range = c->color_range;
    if (const int r = av_frame_get_buffer(s_->frame, 0); r < 0) return Fail("memory", r);
    s_->sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, c->pix_fmt, SWS_BICUBIC,
                             nullptr, nullptr, nullptr);
    if (!s_->sws) return Fail("no conversion");
    if (fmt == AV_PIX_FMT_YUVJ420P) {
        // Full-range output, as the pixel format says.
        const int* coeffs = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(s_->sws, coeffs, 1, coeffs, 1, 0, 1 << 16, 1 << 16);
    }
    s_->canvas.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
    return true;
}

bool RVideoEncoder::Drain(const Sink& sink) {
    for (;;) {
        LogCapture log;
        const int r = avcodec_receive_packet(s_->ctx, s_->packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return Fail("encoding", r, log.text);
        const bool ok = sink(s_->packet->data, static_cast<size_t>(s_->packet->size),
                             (s_->packet->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(s_->packet);
        if (!ok) return Fail("write");
    }
}

bool RVideoEncoder::Encode(const RPixels& px, const Sink& sink) {
    if (!s_->ctx || !s_->sws) return false;
    const int w = s_->ctx->width, h = s_->ctx->height;
    for (int y = 0; y < h; ++y) {
        uint32_t* dst = s_->canvas.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (y < px.height) {
            const int n = std::min(w, px.width);
            std::copy_n(px.data + static_cast<size_t>(y) * static_cast<size_t>(px.stride), n, dst);
            std::fill(dst + n, dst + w, 0xFFFFFFFFu);
        } else {
            std::fill(dst, dst + w, 0xFFFFFFFFu);
        }
    }
    if (const int r = av_frame_make_writable(s_->frame); r < 0) return Fail("memory", r);
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(s_->canvas.data())};
    const int stride[1] = {4 * w};
    sws_scale(s_->sws, src, stride, 0, h, s_->frame->data, s_->frame->linesize);
    AVFrame* f = s_->frame;
    f->pts = s_->next;
    f->pict_type = s_->keyEvery > 0 && s_->next % s_->keyEvery == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    f->quality = s_->quality;
    ++s_->next;
    {
        LogCapture log;
        if (const int r = avcodec_send_frame(s_->ctx, f); r < 0)
            return Fail("encoding", r, log.text);
    }
    return Drain(sink);
}

bool RVideoEncoder::Flush(const Sink& sink) {
    if (!s_->ctx) return false;
    {
        LogCapture log;
        if (const int r = avcodec_send_frame(s_->ctx, nullptr); r < 0 && r != AVERROR_EOF)
            return Fail("encoding", r, log.text);
    }
    return Drain(sink);
}
