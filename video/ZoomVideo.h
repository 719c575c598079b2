// Zoom videos without a window. The entry for a caller (zentavo-render
// --video, the window's Export Zoom Video dialog) is RenderZoomVideo: a
// ZoomVideoJob, the encoding, the file, an IVideoObserver for progress and
// Cancel; it draws every frame, keeps each finished frame beside the file
// until the video is complete (so that a run started again for the same
// video goes on from them), encodes them and puts the file in place. Its
// two halves, RenderZoomFrames and EncodeFrameFolder, draw the frames of a
// folder (a range of them at a time, for a batch engine) and encode one.
// Qt-free: it needs libavcodec, libavformat and libswscale, and MPFR.
#pragma once

#include <string>

#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "render/ColorRule.h"
#include "render/PictureGrid.h"
#include "video/VideoEncoder.h"
#include "video/ZoomPath.h"

// The most frames a video may have: the frames' names have six digits.
inline constexpr long long MAX_VIDEO_FRAMES = 999999;
inline constexpr int MAX_VIDEO_FPS = 240;

// What a video is made of.
struct ZoomVideoJob {
    // Configured (ConfigureFractal) and not drawn with elsewhere meanwhile.
    CFractal* fractal = nullptr;
    // The settings the frames' view texts come from (kind, bound, constant,
    // formula, colour, iterations, deep zoom); their view is each frame's.
    FractalSettings settings;
    ColorRule color;
    int iterationLimit = 200;
    bool deepZoom = false;
    int threads = 0;  // 0: one per CPU
    ZoomView start;
    ZoomView target;
    int width = 1920;
    int height = 1080;
    PixelShape pixels = PixelShape::Stretched;
    double seconds = 10.0;
    int fps = 30;
    // Keyframe mode: instead of drawing every frame, one picture per
    // halving of the size (the last one at the target), at twice the
    // frames' pixel density at its larger end, each frame resampled from
    // the two nearest (RenderZoomFrames tells how).
    bool keyframes = false;
    // What else makes the frames' pixels that the above does not say (the
    // caller's palette, say), mixed into the digest the kept frames are
    // checked by.
    std::string digestExtra;
};

// round(seconds * fps), at least 1; 0 for seconds or fps out of range or
// more frames than MAX_VIDEO_FRAMES.
long long ZoomFrameCount(double seconds, int fps);

// What a run is told meanwhile. ShouldStop may come from any thread.
enum class VideoStep {
    Frames,    // frames drawn (done counts those kept from before too)
    Encoding,  // frames encoded
};

class IVideoObserver {
public:
    virtual ~IVideoObserver() = default;
    virtual void Begin(VideoStep step, long long total) { (void)step, (void)total; }
    virtual void Done(VideoStep step, long long done, long long total) { (void)step, (void)done, (void)total; }
    // true stops the run between frames (and between a frame's rows); what
    // is finished stays for the next run.
    virtual bool ShouldStop() { return false; }
};

struct VideoResult {
    bool bStopped = false;
    std::string problem;  // the failure in a line, empty when none
    bool Ok() const { return !bStopped && problem.empty(); }
};

// The name of frame k in a frame folder: "frame000042.png".
std::string FrameFileName(long long k);
// The folder RenderZoomVideo keeps the frames of `target` in: "<target>.frames".
std::string KeptFramesFolder(const std::string& target);

// Draws frames first to last (0-based, inclusive; clamped to the video's)
// (in keyframe mode: resamples them from keyframes; a frame is then made
// from the keyframe that covers every frame of its halving of the size,
// drawn with the pixel step of that halving's smallest frame, and, where it
// reaches, the next smaller keyframe, at half that step; each frame pixel
// the mean of 2 x 2 bilinear samples)
// into `folder` (made when missing, its parent must exist) as PNG images
// carrying their view texts, with the folder's description
// ("video.txt": frames, fps, size, digest). Frames already there for the
// same job (the same digest) are kept; the frames of another job there are
// removed first.
VideoResult RenderZoomFrames(const ZoomVideoJob& job, const std::string& folder, long long first, long long last,
                             IVideoObserver& observer);

// Encodes every frame of `folder` (RenderZoomFrames') into the video
// `target`, whole or not at all. A frame missing or of another size is
// told by its name.
VideoResult EncodeFrameFolder(const std::string& folder, const std::string& target, const VideoEncoding& encoding,
                              IVideoObserver& observer);

// The whole video: frames kept in KeptFramesFolder(target) until the video
// is in place, then removed with their folder.
VideoResult RenderZoomVideo(const ZoomVideoJob& job, const VideoEncoding& encoding, const std::string& target,
                            IVideoObserver& observer);
