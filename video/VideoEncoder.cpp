/*
 * Turns RGB pictures into a compressed video file and decodes PNG images into such pictures. An
 * encoder's work runs in one order: Open builds the container, codec, reusable frame and converter
 * in a State, AddFrame is called for each picture, and Finish flushes and closes. AddFrame and
 * Finish both pass through State::Drain, which carries finished packets from the codec to the
 * muxer. These steps report failure as a line of text, with an empty string for success. The free
 * functions at the top choose codecs, encoders and quality numbers, and Open relies on several of
 * them.
 */
#include "video/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Compares the end of text with end, lowering ASCII capitals in text alone, so end must be given
// in lower case. "CLIP.MP4" ends with ".mp4" here, but asking for ".MP4" could match nothing.
bool EndsWith(const std::string& text, const char* end)
{
    const std::string tail(end);
    // Without this the index below would wrap around for a text shorter than the ending.
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i])
            return false;
    }
    return true;
}

// The encoders of each codec in the order they are tried.
std::vector<const char*> EncoderNames(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::H264:
        return {"libx264"};
    case VideoCodec::Vp9:
        return {"libvpx-vp9"};
    case VideoCodec::Av1:
        return {"libsvtav1", "libaom-av1"};
    }
    return {};
}

// SVT-AV1 takes no picture below 64 pixels a side; libaom takes those.
constexpr int SVT_LEAST_SIDE = 64;

// The first encoder in the order of EncoderNames that this libavcodec has, or null. The default
// size is the smallest SVT-AV1 takes, so a call without a size rules out no encoder.
const AVCodec* FindEncoder(VideoCodec codec, int width = SVT_LEAST_SIDE, int height = SVT_LEAST_SIDE)
{
    std::vector<const char*> names = EncoderNames(codec);
    if (width < SVT_LEAST_SIDE || height < SVT_LEAST_SIDE)
        std::erase(names, std::string_view("libsvtav1"));
    for (const char* name : names) {
        if (const AVCodec* found = avcodec_find_encoder_by_name(name))
            return found;
    }
    return nullptr;
}

// Every conversion between RGB and yuv420p goes through swscale's exact C
// path: its SIMD paths round differently from machine to machine.
constexpr int SWS_EXACT_FLAGS = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT;

} // namespace

const char* VideoCodecName(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::H264:
        return "h264";
    case VideoCodec::Vp9:
        return "vp9";
    case VideoCodec::Av1:
        return "av1";
    }
    return "";
}

// Searches through VideoCodecName, so both directions share one spelling. The match is exact:
// "vp9" is found, "VP9" gives nullopt.
std::optional<VideoCodec> VideoCodecFromName(const std::string& name)
{
    for (VideoCodec codec : {VideoCodec::H264, VideoCodec::Vp9, VideoCodec::Av1}) {
        if (name == VideoCodecName(codec))
            return codec;
    }
    return std::nullopt;
}

VideoCodec DefaultVideoCodec(const std::string& path)
{
    return EndsWith(path, ".webm") ? VideoCodec::Vp9 : VideoCodec::H264;
}

int VideoMostQuality(VideoCodec codec)
{
    return codec == VideoCodec::H264 ? 51 : 63;
}

int VideoDefaultQuality(VideoCodec codec)
{
    // libx264's own default; libvpx and the AV1 encoders have none in
    // constant-quality mode, and these are the values their guides start at.
    switch (codec) {
    case VideoCodec::H264:
        return 23;
    case VideoCodec::Vp9:
        return 31;
    case VideoCodec::Av1:
        return 35;
    }
    return 23;
}

// The ending decides alone for ".mp4", which is accepted with each codec; the codec matters just
// for ".webm".
std::string VideoContainerProblem(const std::string& path, VideoCodec codec)
{
    if (EndsWith(path, ".mp4"))
        return {};
    if (EndsWith(path, ".webm")) {
        if (codec == VideoCodec::H264)
            return "a WebM video holds VP9 or AV1 (--codec vp9 or av1), not H.264";
        return {};
    }
    return "the video's name must end in \".mp4\" or \".webm\"";
}

bool HasVideoEncoder(VideoCodec codec)
{
    return FindEncoder(codec) != nullptr;
}

// Reads the whole file into memory and decodes it as one packet, then converts whatever pixel
// format the PNG has to packed RGB. The picture is meaningful only when the result is true, since
// its size and bytes are set before the conversion is known to be possible.
bool ReadPngPixels(const std::string& path, RgbPicture* picture, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot be read";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        *error = "cannot be read";
        return false;
    }
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PNG);
    if (decoder == nullptr) {
        *error = "this build's libavcodec has no PNG decoder";
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool bOk = false;
    // libavcodec's readers may run a little past the end of a packet, so the buffer must carry
    // zeroed padding. The packet's size below leaves the padding out.
    bytes.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    if (context != nullptr && packet != nullptr && frame != nullptr) {
        // With several frame threads a decoder may hold a picture back until more packets arrive.
        // There is a single packet here, and receive_frame has to return its picture at once.
        context->thread_count = 1;
        int result = avcodec_open2(context, decoder, nullptr);
        if (result >= 0) {
            packet->data = bytes.data();
            packet->size = static_cast<int>(bytes.size() - AV_INPUT_BUFFER_PADDING_SIZE);
            result = avcodec_send_packet(context, packet);
            if (result >= 0)
                result = avcodec_receive_frame(context, frame);
        }
        if (result < 0) {
            *error = "is not a PNG image libavcodec can read (" + AvError(result) + ")";
        } else {
            picture->width = frame->width;
            picture->height = frame->height;
            picture->bytes.assign(static_cast<std::size_t>(frame->width) * frame->height * 3, 0);
            SwsContext* convert = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_EXACT_FLAGS,
                                                 nullptr, nullptr, nullptr);
            if (convert == nullptr) {
                *error = "has pixels of a kind that cannot be converted to RGB";
            } else {
                uint8_t* planes[4] = {picture->bytes.data(), nullptr, nullptr, nullptr};
                // Packed rows of 3 bytes a pixel with no padding: a width of 1920 gives a stride
                // of 5760. The decoded frame keeps its own linesize, which may be wider.
                int strides[4] = {frame->width * 3, 0, 0, 0};
                sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(convert);
                bOk = true;
            }
        }
    } else {
        *error = "not enough memory to decode it";
    }
    // Reached on success and failure alike; these calls accept null, so a partly failed allocation
    // is cleaned up here too.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return bOk;
}

// Owns the FFmpeg objects of one video. Pointers start null and are filled in by Open step by
// step, so the destructor can clean up after a failure at any stage.
struct CVideoEncoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    // Belongs to format and is freed with it, so the destructor doesn't release it separately.
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;
    bool bHeaderWritten = false;
    bool bFileOpen = false;
    // The timestamp of the next frame, counted in ticks of 1/fps second.
    long long nextPts = 0;

    ~State()
    {
        sws_freeContext(convert);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            // The file has to be closed before the context that holds its pb is freed. No trailer
            // is written here, so a video dropped before Finish stays unended.
            if (bFileOpen)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves every packet the encoder has ready into the file.
    std::string Drain()
    {
        for (;;) {
            const int result = avcodec_receive_packet(codec, packet);
            // Both are normal ends: EAGAIN means the encoder wants more frames first, EOF that it
            // has been flushed and emptied.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return {};
            if (result < 0)
                return "the encoder failed: " + AvError(result);
            // Every frame lasts one tick; without it the container's edit
            // list would end the video at the last frame's start.
            if (packet->duration == 0)
                packet->duration = 1;
            // The muxer may replace the stream's time base when the header is written, so
            // timestamps are converted from the codec's. At 30 frames a second, frame 3 has
            // timestamp 3 in 1/30 units and becomes 100 in a stream counting milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the same one serves the
            // next round.
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0)
                return "cannot write the video: " + AvError(written);
        }
    }
};

CVideoEncoder::CVideoEncoder() = default;
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
CVideoEncoder::~CVideoEncoder() = default;

// Sets up in dependency order: container and codec, then the frame and converter, and last the
// file and its header. AddFrame and Finish may be called only after this has returned an empty
// string, as they use the codec and frame without checking for them.
std::string CVideoEncoder::Open(const std::string& path, int width, int height, int fps, const VideoEncoding& encoding)
{
    // The encoders' own reports would fill the terminal; their failures
    // come back as results.
    av_log_set_level(AV_LOG_ERROR);
    // SVT-AV1 writes its own to the terminal unless told to keep to errors.
    ::setenv("SVT_LOG", "1", 0);
    // Replaces the state of any earlier Open, whose destructor closes that file.
    m_pState = std::make_unique<State>();
    State& state = *m_pState;
    // yuv420p stores one chroma sample for each 2x2 block of pixels, so 1280x720 passes and
    // 1281x720 is turned down.
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0)
        return "a yuv420p video needs an even width and height (" + std::to_string(width) + "x"
               + std::to_string(height) + " given)";
    const AVCodec* encoder = FindEncoder(encoding.codec, width, height);
    if (encoder == nullptr)
        return std::string("this build's libavcodec has no ") + VideoCodecName(encoding.codec) + " encoder for "
               + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    // Named outright, so libavformat doesn't have to guess from the path; a name without ".webm"
    // at its end gets MP4.
    const char* container = EndsWith(path, ".webm") ? "webm" : "mp4";
    int result = avformat_alloc_output_context2(&state.format, nullptr, container, path.c_str());
    if (result < 0 || state.format == nullptr)
        return "cannot make the video's container: " + AvError(result);
    state.stream = avformat_new_stream(state.format, nullptr);
    state.codec = avcodec_alloc_context3(encoder);
    state.frame = av_frame_alloc();
    state.packet = av_packet_alloc();
    if (state.stream == nullptr || state.codec == nullptr || state.frame == nullptr || state.packet == nullptr)
        return "not enough memory for the encoder";

    AVCodecContext* codec = state.codec;
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->sample_aspect_ratio = AVRational{1, 1};
    // swscale's RGB to YUV is BT.601's matrix in the limited range; the
    // primaries and transfer are sRGB's, BT.709's.
    codec->colorspace = AVCOL_SPC_SMPTE170M;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    // libvpx takes crf as pure constant quality only when the bit rate is 0; otherwise the rate
    // acts as a ceiling. libavcodec's default is not 0.
    codec->bit_rate = 0;
    // Such containers keep the codec's setup data in their own header, so the encoder must deliver
    // it apart from the packets.
    if ((state.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Zero is a real quality and is kept; only negative numbers fall back to the codec's default,
    // so -1 with VP9 gives 31.
    const int quality = encoding.quality >= 0 ? encoding.quality : VideoDefaultQuality(encoding.codec);
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "crf", quality, 0);
    if (encoding.codec == VideoCodec::Vp9) {
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "4", 0);
    } else if (encoding.codec == VideoCodec::Av1 && std::string(encoder->name) == "libaom-av1") {
        // These option names are libaom's, so SVT-AV1, the other AV1 encoder, is given crf alone.
        av_dict_set(&options, "cpu-used", "6", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    }
    result = avcodec_open2(codec, encoder, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, which is freed whether or
    // not opening worked.
    av_dict_free(&options);
    if (result < 0)
        return std::string("cannot open the ") + encoder->name + " encoder: " + AvError(result);
    // Must follow avcodec_open2, since opening the encoder is what produces the setup data copied
    // here.
    result = avcodec_parameters_from_context(state.stream->codecpar, codec);
    if (result < 0)
        return "cannot describe the video's stream: " + AvError(result);
    state.stream->time_base = codec->time_base;

    // The format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    state.frame->format = AV_PIX_FMT_YUV420P;
    state.frame->width = width;
    state.frame->height = height;
    result = av_frame_get_buffer(state.frame, 0);
    if (result < 0)
        return "not enough memory for a frame: " + AvError(result);
    state.convert = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                   SWS_EXACT_FLAGS, nullptr, nullptr, nullptr);
    if (state.convert == nullptr)
        return "cannot convert RGB to yuv420p";

    // Opening for writing empties an existing file, so it comes after the encoder and converter
    // are known to work.
    result = avio_open(&state.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0)
        return "cannot write " + path + ": " + AvError(result);
    state.bFileOpen = true;
    // No time of writing in the file: the same frames make the same bytes.
    state.format->flags |= AVFMT_FLAG_BITEXACT;
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    result = avformat_write_header(state.format, nullptr);
    if (result < 0)
        return "cannot write the video's header: " + AvError(result);
    state.bHeaderWritten = true;
    return {};
}

// Converts one picture into the shared frame, sends it, and writes whatever packets are ready. An
// encoder may look ahead, so a call can succeed without writing anything for its own frame.
std::string CVideoEncoder::AddFrame(const RgbPicture& picture)
{
    State& state = *m_pState;
    if (picture.width != state.codec->width || picture.height != state.codec->height)
        return "a frame of " + std::to_string(picture.width) + "x" + std::to_string(picture.height)
               + " pixels in a video of " + std::to_string(state.codec->width) + "x"
               + std::to_string(state.codec->height);
    // The encoder may still hold a reference to the buffers of the previous frame. This gives the
    // frame new ones in that case, so the conversion below can't alter a picture waiting to be
    // encoded.
    int result = av_frame_make_writable(state.frame);
    if (result < 0)
        return "not enough memory for a frame: " + AvError(result);
    const uint8_t* planes[4] = {picture.bytes.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {picture.width * 3, 0, 0, 0};
    sws_scale(state.convert, planes, strides, 0, picture.height, state.frame->data, state.frame->linesize);
    state.frame->pts = state.nextPts++;
    // The previous call drained the encoder until it asked for input, so it has room for this
    // frame.
    result = avcodec_send_frame(state.codec, state.frame);
    if (result < 0)
        return "the encoder failed: " + AvError(result);
    return state.Drain();
}

std::string CVideoEncoder::Finish()
{
    State& state = *m_pState;
    // A null frame starts the flush: the encoder gives out what it holds back and takes no more
    // frames, so AddFrame can't follow.
    int result = avcodec_send_frame(state.codec, nullptr);
    if (result < 0)
        return "the encoder failed: " + AvError(result);
    std::string problem = state.Drain();
    if (!problem.empty())
        return problem;
    // The trailer completes the file's index, so it must come after the last packet.
    result = av_write_trailer(state.format);
    if (result < 0)
        return "cannot end the video: " + AvError(result);
    // Cleared before closing so that the destructor doesn't close the file again. Closing here
    // lets a failure to write the last buffered bytes reach the caller, which a destructor could
    // not report.
    state.bFileOpen = false;
    result = avio_closep(&state.format->pb);
    if (result < 0)
        return "cannot write the video: " + AvError(result);
    return {};
}
