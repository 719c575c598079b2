// A video file written frame by frame through libavcodec and libavformat:
// H.264 (libx264) in MP4, VP9 (libvpx) or AV1 (SVT-AV1, else libaom) in
// WebM, every frame converted from RGB to yuv420p with libswscale's
// bit-exact path, so that the same frames give the same pictures whatever
// machine converts them. And the one reader of the frames' PNG images, by
// libavcodec's own PNG decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class VideoCodec {
    H264,
    Vp9,
    Av1,
};

struct VideoEncoding {
    VideoCodec codec = VideoCodec::H264;
    // The constant rate factor: lower is better and larger; below 0 the
    // codec's default (VideoDefaultQuality).
    int quality = -1;
};

// "h264", "vp9", "av1".
const char* VideoCodecName(VideoCodec codec);
std::optional<VideoCodec> VideoCodecFromName(const std::string& name);
// The codec a file's name asks for when none is given: VP9 for ".webm",
// H.264 otherwise.
VideoCodec DefaultVideoCodec(const std::string& path);
// The highest quality number a codec takes (51 for H.264, 63 for the
// others) and its default.
int VideoMostQuality(VideoCodec codec);
int VideoDefaultQuality(VideoCodec codec);
// Why `path` cannot hold `codec` (a name that ends neither in ".mp4" nor in
// ".webm", H.264 in WebM), or empty.
std::string VideoContainerProblem(const std::string& path, VideoCodec codec);
// Whether this build's libavcodec has an encoder of the codec.
bool HasVideoEncoder(VideoCodec codec);

// RGB pixels, 3 bytes a pixel, rows from the top, without padding.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// The pixels of the PNG image at `path`, as RGB. False with the reason.
bool ReadPngPixels(const std::string& path, RgbPicture* picture, std::string* error);

class CVideoEncoder {
public:
    CVideoEncoder();
    ~CVideoEncoder();
    CVideoEncoder(const CVideoEncoder&) = delete;
    CVideoEncoder& operator=(const CVideoEncoder&) = delete;

    // Begins the file `path` (written there directly: the caller names a
    // file of its own and moves it into place) for frames of width x height
    // (both even, as yuv420p needs) at `fps` frames a second. The failure
    // in a line, or empty.
    std::string Open(const std::string& path, int width, int height, int fps, const VideoEncoding& encoding);
    // The next frame, `width` x `height` RGB pixels.
    std::string AddFrame(const RgbPicture& frame);
    // Sends what the encoder still holds and ends the file.
    std::string Finish();

    struct State;

private:
    std::unique_ptr<State> m_pState;
};
