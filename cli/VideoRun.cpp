/*
 * Turns the parsed options into an encoding and a ZoomVideoJob, and hands them to the functions of
 * video/ZoomVideo.h. Options are checked before any frame is drawn or encoded; a fault among them
 * sets *bUsage and returns its message, while a failure of the work itself returns the result's
 * problem text and leaves *bUsage alone. Nothing here sets *bUsage to false, so the caller must do
 * that first. Without ZENTAVO_HAVE_VIDEO the same functions exist but only report that no videos
 * can be made.
 */
#include "cli/VideoRun.h"

#include <filesystem>
#include <system_error>

#include "cli/ArgumentBytes.h"
#include "cli/RenderProgress.h"
#include "cli/ViewFile.h"
#include "render/ViewText.h"

#ifdef ZENTAVO_HAVE_VIDEO
#include "video/ZoomVideo.h"
#endif

#ifdef ZENTAVO_HAVE_VIDEO

namespace {

// The frames' and the encoding's progress, each a bar of its own.
class CVideoProgress : public IVideoObserver {
public:
    // The context's err must not be null here, and its stream must outlive this object.
    CVideoProgress(const VideoCliContext& context, long long pixelsPerFrame)
        : m_Progress(*context.err, context.bErrIsTerminal, context.clock), m_nPixels(pixelsPerFrame)
    {
    }
    void Begin(VideoStep step, long long total) override
    {
        // A frame counts as a row and its pixels as the columns, which makes the rate come out in
        // pixels: 30 frames of 1920 x 1080 in 10 s are 6.2 Mpixel/s. The 0 of the encoding step
        // takes the bar away again, since ShowBar's value outlasts Start.
        m_Progress.ShowBar(step == VideoStep::Frames ? m_nPixels : 0);
        m_Progress.Start(step == VideoStep::Frames ? "Drawing the video's frames" : "Encoding the video",
                         static_cast<int>(total));
        if (total == 0)
            m_Progress.Finish();
    }
    void Done(VideoStep step, long long done, long long total) override
    {
        (void)step;
        // Reaching the total ends the line. A further call would print nothing, because Finish
        // clears the shown state.
        if (done >= total)
            m_Progress.Finish();
        else
            m_Progress.Row(static_cast<int>(done));
    }

private:
    CRenderProgress m_Progress;
    long long m_nPixels;
};

std::string Quoted(const std::string& bytes)
{
    return '"' + bytes + '"';
}

// The encoding of --codec and --quality for the file `path`.
bool ChosenEncoding(const CliRequest& request, const std::string& path, VideoEncoding* encoding, std::string* error)
{
    // An explicit --codec wins; otherwise the target's file name decides.
    if (!request.codec.isEmpty()) {
        const std::optional<VideoCodec> codec = VideoCodecFromName(request.codec.toStdString());
        if (!codec) {
            *error = "--codec takes h264, vp9 or av1, not " + Quoted(ArgumentBytes(request.codec)) + ".";
            return false;
        }
        encoding->codec = *codec;
    } else {
        encoding->codec = DefaultVideoCodec(path);
    }
    // Tested for a default codec as well as a named one, as both must fit the container that the
    // path asks for.
    if (const std::string problem = VideoContainerProblem(path, encoding->codec); !problem.empty()) {
        *error = "--video " + Quoted(path) + ": " + problem + ".";
        return false;
    }
    // Comes after the choice of codec because the upper limit depends on it. Without --quality the
    // value that VideoEncoding starts with stays.
    if (request.quality) {
        if (*request.quality > VideoMostQuality(encoding->codec)) {
            *error = "--quality of " + std::string(VideoCodecName(encoding->codec)) + " takes 0 to "
                   + std::to_string(VideoMostQuality(encoding->codec)) + ", not " + std::to_string(*request.quality)
                   + ".";
            return false;
        }
        encoding->quality = *request.quality;
    }
    // Depends on the libavcodec in use, not on the text of the options, yet both callers report it
    // as a usage fault too.
    if (!HasVideoEncoder(encoding->codec)) {
        *error = "--codec " + std::string(VideoCodecName(encoding->codec))
               + ": this build's libavcodec has no encoder of it.";
        return false;
    }
    return true;
}

// The view of --to: a file when there is one of that name, else the
// option's text as a view text.
bool TargetFields(const CliRequest& request, ViewFields* fields, std::string* error)
{
    const std::string given = ArgumentBytes(request.videoTo);
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // file, and the text is then tried as a view text.
    std::error_code ignored;
    std::string reason;
    // An existing file wins even if its name contains "=" and could be read as a view text.
    if (std::filesystem::exists(std::filesystem::path(given), ignored)) {
        if (!ReadViewFile(std::filesystem::path(given), fields, &reason)) {
            *error = "--to " + Quoted(given) + ": " + reason + ".";
            return false;
        }
        return true;
    }
    ViewTextError problem;
    // Without "=" the text is more likely a mistyped file name, so the message speaks of both
    // readings instead of a parse error.
    if (given.find('=') == std::string::npos) {
        *error = "--to " + Quoted(given) + ": there is no such file, and it is no view text (Key=value lines).";
        return false;
    }
    if (!ReadViewText(given, fields, &problem)) {
        *error = "--to: " + problem.Message() + ".";
        return false;
    }
    return true;
}

// Carries the plain and the exact form of the same view together; the start and the target of a
// video both go through here.
ZoomView ViewOf(const FractalSettings& settings)
{
    return ZoomView{Viewport{settings.XPos, settings.YPos, settings.Size},
                    ExactView{settings.ExactX, settings.ExactY, settings.ExactSize}};
}

} // namespace

bool CliHasVideo()
{
    return true;
}

std::string RunEncodeCli(const CliRequest& request, const VideoCliContext& context, bool* bUsage)
{
    const std::string target = ArgumentBytes(request.video);
    VideoEncoding encoding;
    std::string error;
    // Settled before the frames are touched, so a wrong option costs no work.
    if (!ChosenEncoding(request, target, &encoding, &error)) {
        *bUsage = true;
        return error;
    }
    // No frames are drawn when a folder is encoded, so there is no pixel count to give.
    CVideoProgress progress(context, 0);
    const VideoResult result = EncodeFrameFolder(ArgumentBytes(request.encode), target, encoding, progress);
    return result.problem;
}

std::string RunVideoCli(const CliRequest& request, const FractalSettings& settings, CFractal& fractal,
                        const ColorRule& color, const VideoCliContext& context, bool* bUsage)
{
    ViewFields targetFields;
    std::string error;
    if (!TargetFields(request, &targetFields, &error)) {
        *bUsage = true;
        return error;
    }
    // Only the view of --to: the fractal, its colours and the rest are
    // the start's, since a video cannot change them on the way.
    ViewFields targetView;
    targetView.x = targetFields.x;
    targetView.y = targetFields.y;
    targetView.size = targetFields.size;
    targetView.exactX = targetFields.exactX;
    targetView.exactY = targetFields.exactY;
    targetView.exactSize = targetFields.exactSize;
    // Starts as a copy of the start's settings, so that only the view fields copied above can make
    // the two differ.
    FractalSettings targetSettings = settings;
    // ApplyViewFields needs somewhere to put screen values; the video's size comes from the
    // request below, so these are dropped.
    ScreenMetrics ignoredScreen;
    ApplyViewFields(targetView, targetSettings, ignoredScreen);

    ZoomVideoJob job;
    // The job holds a pointer, not a copy: the caller's fractal is the one that draws.
    job.fractal = &fractal;
    job.settings = settings;
    job.color = color;
    job.iterationLimit = settings.Iterations;
    job.deepZoom = settings.DeepZoom;
    job.threads = request.threads;
    job.start = ViewOf(settings);
    job.target = ViewOf(targetSettings);
    job.width = request.width.value_or(CLI_DEFAULT_SCREEN.width);
    job.height = request.height.value_or(CLI_DEFAULT_SCREEN.height);
    // The option comes first, then the shape that the start's settings ask for.
    job.pixels = request.pixels.value_or(settings.SquarePixels ? PixelShape::Square : PixelShape::Stretched);
    job.seconds = request.seconds.value_or(10.0);
    job.fps = request.fps.value_or(30);
    job.keyframes = request.bKeyframes;
    // A count of 0 is taken as over the limit. The defaults, 10 seconds at 30 frames each, make
    // about 300 frames.
    if (ZoomFrameCount(job.seconds, job.fps) == 0) {
        *bUsage = true;
        return "--seconds and --fps give more than " + std::to_string(MAX_VIDEO_FRAMES) + " frames.";
    }
    // Stands before the branch for --frames, so separate frames must have even sides too and can
    // be encoded later.
    if (job.width % 2 != 0 || job.height % 2 != 0) {
        *bUsage = true;
        return "--width and --height of a video must be even (yuv420p halves both for its colours).";
    }
    // The cast comes before the product, so that it is formed in long long.
    CVideoProgress progress(context, static_cast<long long>(job.width) * job.height);
    // Returns before ChosenEncoding, so --codec and --quality are not checked for frames. Without
    // a last frame the range ends at MAX_VIDEO_FRAMES, which no accepted job exceeds.
    if (!request.frames.isEmpty()) {
        const VideoResult result = RenderZoomFrames(job, ArgumentBytes(request.frames), request.firstFrame.value_or(0),
                                                    request.lastFrame.value_or(MAX_VIDEO_FRAMES), progress);
        return result.problem;
    }
    const std::string target = ArgumentBytes(request.video);
    VideoEncoding encoding;
    // Must stay ahead of the drawing, or a bad codec would show only after a long render.
    if (!ChosenEncoding(request, target, &encoding, &error)) {
        *bUsage = true;
        return error;
    }
    return RenderZoomVideo(job, encoding, target, progress).problem;
}

#else

bool CliHasVideo()
{
    return false;
}

std::string RunEncodeCli(const CliRequest&, const VideoCliContext&, bool* bUsage)
{
    *bUsage = true;
    return "this zentavo-render was built without libavcodec and makes no videos.";
}

std::string RunVideoCli(const CliRequest&, const FractalSettings&, CFractal&, const ColorRule&,
                        const VideoCliContext&, bool* bUsage)
{
    // Empty arguments will do, since RunEncodeCli in this branch reads neither; it sets *bUsage
    // and gives the message.
    return RunEncodeCli({}, {}, bUsage);
}

#endif
