/*
 * Turns a zoom job into numbered PNG frames in a folder and encodes such a folder into a video.
 * RenderZoomVideo runs the two halves, RenderZoomFrames and then EncodeFrameFolder, which share
 * nothing but the folder: its frames and the description that says how many there are, at what
 * rate and size. A digest in the description ties the frames to the job that drew them, so a later
 * run of the same job draws just the missing ones. Frames are rendered one by one or, in keyframe
 * mode, resampled from a few larger pictures.
 */
#include "video/ZoomVideo.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "deep/DecimalText.h"
#include "deep/DeepRender.h"
#include "picture/PictureStream.h"
#include "picture/PngFile.h"
#include "picture/SavePicture.h"
#include "picture/WholeFile.h"
#include "render/Cpus.h"
#include "render/WorkerPool.h"
#include "render/ViewText.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* DESCRIPTION_FILE = "video.txt";
// ReadDescription compares the whole first line with this, so a change here makes existing folders
// count as foreign: RenderZoomFrames then redraws their frames and EncodeFrameFolder refuses them.
constexpr const char* DESCRIPTION_FIRST_LINE = "ZentavoFrames=1";
// Kept frames are read back once and then removed: a fast level does.
constexpr int FRAME_PNG_LEVEL = 1;

// std::to_chars writes the fewest digits that read back as the same double, whatever the locale:
// 0.1 gives "0.1". Two values that differ in their last bit thus give different texts, which
// JobDigest needs.
std::string ShortestText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// The frame folder's description: what EncodeFrameFolder needs to know of
// the frames, and the digest of the job that drew them.
struct FrameFolder {
    long long frames = 0;
    int fps = 0;
    int width = 0;
    int height = 0;
    // RenderZoomFrames compares it with its own job's digest; for encoding it merely has to be
    // there, since ReadDescription refuses an empty one.
    std::string digest;
};

// The keys must stay those ReadDescription looks up. The digest is hexadecimal, so no value can
// hold a line break that would split its line.
std::string DescriptionText(const FrameFolder& folder)
{
    return std::string(DESCRIPTION_FIRST_LINE) + "\nFrames=" + std::to_string(folder.frames)
           + "\nFps=" + std::to_string(folder.fps) + "\nWidth=" + std::to_string(folder.width)
           + "\nHeight=" + std::to_string(folder.height) + "\nDigest=" + folder.digest + "\n";
}

// Takes a whole number from 1 to `most` and nothing around it: "30" passes, while "", "0", "-5",
// "30 " and "30x" fail, the last because parsing stops before the x. *out is left as it was on
// failure.
bool ReadWhole(const std::string& text, long long most, long long* out)
{
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 1 || value > most)
        return false;
    *out = value;
    return true;
}

// Reads the description of `folder`; false with the reason.
bool ReadDescription(const std::string& folder, FrameFolder* out, std::string* reason)
{
    // The lines are compared byte for byte, so a file saved with carriage returns already fails at
    // its first line.
    std::ifstream file(fs::path(folder) / DESCRIPTION_FILE, std::ios::binary);
    if (!file) {
        *reason = "it holds no " + std::string(DESCRIPTION_FILE) + " (not a folder of video frames)";
        return false;
    }
    std::string line;
    std::map<std::string, std::string> values;
    bool bFirst = true;
    while (std::getline(file, line)) {
        if (bFirst) {
            if (line != DESCRIPTION_FIRST_LINE) {
                *reason = std::string(DESCRIPTION_FILE) + " is not a description of video frames";
                return false;
            }
            bFirst = false;
            continue;
        }
        // Lines without an equals sign are passed over, and of a repeated key the last value
        // stands. Unknown keys do no harm, as they are not looked up.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    long long frames = 0;
    long long fps = 0;
    long long width = 0;
    long long height = 0;
    // A missing key comes out of the map as an empty text, which ReadWhole refuses, so absent and
    // malformed values end alike. bFirst is still true for an empty file. The limits are checked
    // before the values are narrowed to int below.
    if (bFirst || !ReadWhole(values["Frames"], MAX_VIDEO_FRAMES, &frames) || !ReadWhole(values["Fps"], MAX_VIDEO_FPS, &fps)
        || !ReadWhole(values["Width"], MAX_POSTER_SIDE, &width) || !ReadWhole(values["Height"], MAX_POSTER_SIDE, &height)
        || values["Digest"].empty()) {
        *reason = std::string(DESCRIPTION_FILE) + " is damaged";
        return false;
    }
    *out = FrameFolder{frames, static_cast<int>(fps), static_cast<int>(width), static_cast<int>(height),
                       values["Digest"]};
    return true;
}

// Written beside and moved into place, so that runs writing one folder at
// once (a batch's) never see half of it.
bool WriteDescription(const std::string& folder, const FrameFolder& description, std::string* problem)
{
    // With the process id it makes the temporary name distinct: runs in other processes differ in
    // the id, later calls in this one in the count.
    static int s_nWritten = 0;
    const fs::path target = fs::path(folder) / DESCRIPTION_FILE;
    const fs::path temporary = fs::path(folder)
                               / (std::string(DESCRIPTION_FILE) + "." + std::to_string(::getpid()) + "."
                                  + std::to_string(++s_nWritten) + ".tmp");
    {
        // The block closes the file before the rename. The flush comes before the test so that a
        // full disk shows up in the stream's state here and not unnoticed at closing.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << DescriptionText(description);
        file.flush();
        if (!file) {
            *problem = "cannot write " + temporary.string();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    // Both names lie in one folder, so the rename replaces an older description in a single step
    // and a reader finds either the old one or the new one.
    fs::rename(temporary, target, error);
    if (error) {
        *problem = "cannot write " + target.string() + ": " + error.message();
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// Matches the names FrameFileName makes: 5 letters, 6 digits and 4 characters of ending, 15 in
// all, as in frame000012.png. RemoveFrames deletes by this test, so it must not be loosened to
// match a user's other files.
bool IsFrameName(const std::string& name)
{
    if (name.size() != 15 || name.rfind("frame", 0) != 0 || name.substr(11) != ".png")
        return false;
    for (std::size_t i = 5; i < 11; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

// Removes the frames of another job (and nothing else of the folder).
void RemoveFrames(const std::string& folder)
{
    // With an error code given, a folder that cannot be opened yields an empty range instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (IsFrameName(entry.path().filename().string())) {
            // A frame that cannot be removed is passed over and the rest still go.
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

// The job's settings with the place, size, iteration limit and deep zoom of this one view put over
// them, so whatever job.settings held in those fields does not reach the view text.
FractalSettings FrameSettings(const ZoomVideoJob& job, const ZoomView& view)
{
    FractalSettings settings = job.settings;
    settings.XPos = view.viewport.x;
    settings.YPos = view.viewport.y;
    settings.Size = view.viewport.size;
    settings.ExactX = view.exact.x;
    settings.ExactY = view.exact.y;
    settings.ExactSize = view.exact.size;
    settings.Iterations = job.iterationLimit;
    settings.DeepZoom = job.deepZoom;
    return settings;
}

// This text goes into each frame's PNG and, for the two end frames, into the job's digest; a
// change in its wording therefore makes kept frames count as another job's.
std::string FrameViewText(const ZoomVideoJob& job, const ZoomView& view)
{
    return FormatViewText(FrameSettings(job, view), view.viewport, ScreenMetrics{job.width, job.height},
                          PosterSize{job.width, job.height, job.pixels});
}

// Half the frame and one pixel more each way: 1920 by 1080 gives 961 and 541. CZoomPath::Set takes
// its precision from this grid.
GridHalves JobHalves(const ZoomVideoJob& job)
{
    return GridHalves{job.width / 2 + 1, job.height / 2 + 1};
}

// What makes the frames' pixels, digested: the program and its version,
// the frames' count and size, the views of both ends with every setting
// their view texts carry, and the colour rule.
std::string JobDigest(const ZoomVideoJob& job, const CZoomPath& path)
{
    // The thread count is not part of the text, so a run may be resumed with another number of
    // threads. The frame rate is, so a new rate discards the frames even where their count stays
    // the same.
    std::string text = "Zentavo video frames 1\n" + SoftwareText() + "\n";
    text += std::to_string(path.Frames()) + " " + std::to_string(job.fps) + " " + std::to_string(job.width) + "x"
            + std::to_string(job.height) + " " + std::to_string(static_cast<int>(job.pixels))
            + (job.keyframes ? " keyframes\n" : "\n");
    // The two ends stand for all the views between them, because the path computes each frame from
    // the ends and the count alone.
    text += FrameViewText(job, path.Frame(0)) + FrameViewText(job, path.Frame(path.Frames() - 1));
    text += std::to_string(job.color.color) + "\n";
    if (job.color.palette) {
        const PaletteRule& rule = *job.color.palette;
        text += rule.palette.Name() + "\n";
        for (const Rgb8& stop : rule.palette.Stops())
            text += std::to_string(stop.r) + "," + std::to_string(stop.g) + "," + std::to_string(stop.b) + " ";
        text += '\n';
        // The doubles go in as shortest exact texts; a fixed number of decimals could give two
        // slightly different palettes one digest and keep frames of the wrong colours.
        text += ShortestText(rule.density) + " " + ShortestText(rule.offset) + " "
                + std::to_string(rule.logScale) + " " + std::to_string(rule.interior) + "\n";
    }
    text += job.digestExtra;

    AVSHA* sha = av_sha_alloc();
    uint8_t digest[32] = {};
    if (sha != nullptr) {
        av_sha_init(sha, 256);
        av_sha_update(sha, reinterpret_cast<const uint8_t*>(text.data()), static_cast<unsigned>(text.size()));
        av_sha_final(sha, digest);
        av_free(sha);
    }
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : digest) {
        // The high half of the byte comes first, so 0x3a becomes "3a" and the 32 bytes give 64
        // characters.
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0xf];
    }
    return hex;
}

// Colours each row into the picture stream, blue, green, red, as the
// stream takes them.
class CFrameSink : public CColoringRowSink {
public:
    // The stream is held by reference and must outlive the sink; DrawFrame declares it first for
    // that.
    CFrameSink(const ColorRule& rule, int columns, IRowStream& stream)
        : CColoringRowSink(rule, columns), m_Stream(stream), m_nColumns(columns)
    {
    }

    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        if (row < 0 || count <= 0)
            return;
        // The stream was begun with m_nColumns pixels a row, so a longer run is cut to keep the
        // writes inside the row.
        if (count > m_nColumns)
            count = m_nColumns;
        // WholeRow is asked for only when every pixel of the row is about to be written; a shorter
        // run goes through Row. A null pointer means there is nowhere to write, and the row is
        // dropped.
        uint8_t* at = count == m_nColumns ? m_Stream.WholeRow(row) : m_Stream.Row(row);
        if (at == nullptr)
            return;
        for (int column = 0; column < count; ++column) {
            // The colour holds red in its lowest byte, then green, then blue: 0x00FF8040 is
            // written as ff, 80, 40, that is blue 255, green 128, red 64.
            const uint32_t c = colorrefs[column];
            at[0] = static_cast<uint8_t>(c >> 16);
            at[1] = static_cast<uint8_t>(c >> 8);
            at[2] = static_cast<uint8_t>(c);
            at += 3;
        }
    }

private:
    IRowStream& m_Stream;
    int m_nColumns;
};

// A frame's rows ask the run's observer whether to stop.
class CFrameObserver : public IRenderObserver {
public:
    // Lets the renderer ask a video's observer through its own interface, so a stop takes effect
    // in the middle of a frame and not just between frames.
    explicit CFrameObserver(IVideoObserver& observer) : m_Observer(observer) {}
    bool ShouldStop() override { return m_Observer.ShouldStop(); }

private:
    IVideoObserver& m_Observer;
};

// Draws one frame into the PNG image `path`, put in place only whole.
VideoResult DrawFrame(const ZoomVideoJob& job, const ZoomView& view, const std::string& path, IVideoObserver& observer)
{
    // The saving calls tell of trouble through the report and merely return false; the report
    // keeps the first reason, as later ones may only follow from it.
    std::string failure;
    const BitmapReport report = [&failure](const BitmapFailure& what) {
        if (failure.empty())
            failure = "cannot write " + (what.path.empty() ? std::string("a frame") : what.path)
                      + (what.reason.empty() ? std::string() : ": " + what.reason);
    };
    // Without deep zoom the pixels are placed by doubles, and a view too small for them to tell
    // neighbouring pixels apart is refused here, before any file is begun.
    const PictureGrid grid = PosterPictureGrid(view.viewport, job.width, job.height, job.pixels);
    if (!GridIsDrawable(grid))
        return {false, "the view of " + path + " (centre " + ShortestText(view.viewport.x) + ", "
                           + ShortestText(view.viewport.y) + ", size " + ShortestText(view.viewport.size)
                           + ") gives no picture of doubles; deep zoom (--deep on) draws it"};
    PictureRequest request{*job.fractal, view.viewport, grid, job.color};
    request.iterationLimit = job.iterationLimit;
    request.deepZoom = job.deepZoom;
    request.exact = view.exact;
    request.options.threads = job.threads;

    CWholeFile file;
    if (!BeginSave(false, path, file, report))
        return {false, failure};
    CPictureStream stream(file, report);
    PngChoices png;
    // Several frames in a row are written, so the compression gets the same number of threads as
    // the drawing, or all usable processors when the job names none.
    png.level = FRAME_PNG_LEVEL;
    png.bPieces = true;
    png.threads = job.threads > 0 ? job.threads : UsableCpuCount();
    if (!stream.Begin(PictureFormat::Png, job.width, job.height, 24, PictureTexts(FrameViewText(job, view)), png))
        return {false, failure};
    CFrameSink sink(job.color, job.width, stream);
    CFrameObserver frameObserver(observer);
    const RenderOutcome outcome = RenderAnyDepth(request, sink, frameObserver);
    // Returning before CommitSave leaves nothing under the frame's name. The next run takes an
    // existing name for a finished frame, so a half-drawn one must not get there.
    if (outcome == RenderOutcome::Stopped)
        return {true, {}};
    if (outcome == RenderOutcome::Refused)
        return {false, "the renderer cannot draw the view of " + path};
    // The stream has to be finished before the commit, since its last bytes still go into the file
    // that the commit puts in place.
    if (!stream.Finish())
        return {false, failure.empty() ? "cannot write " + path : failure};
    if (CommitSave(PlanChosenSave(path, PictureFormat::Png), file, report).empty())
        return {false, failure.empty() ? "cannot write " + path : failure};
    return {};
}

// Writes `picture` (the frame's RGB pixels) into the PNG image `path`,
// put in place only whole.
VideoResult WriteFrame(const ZoomVideoJob& job, const ZoomView& view, const std::string& path,
                       const RgbPicture& picture)
{
    // The saving steps and their order are those of DrawFrame; only the source of the pixels
    // differs, so a change to one function's saving usually belongs in the other too.
    std::string failure;
    const BitmapReport report = [&failure](const BitmapFailure& what) {
        if (failure.empty())
            failure = "cannot write " + (what.path.empty() ? std::string("a frame") : what.path)
                      + (what.reason.empty() ? std::string() : ": " + what.reason);
    };
    CWholeFile file;
    if (!BeginSave(false, path, file, report))
        return {false, failure};
    CPictureStream stream(file, report);
    PngChoices png;
    png.level = FRAME_PNG_LEVEL;
    png.bPieces = true;
    png.threads = job.threads > 0 ? job.threads : UsableCpuCount();
    if (!stream.Begin(PictureFormat::Png, job.width, job.height, 24, PictureTexts(FrameViewText(job, view)), png))
        return {false, failure};
    // The picture must hold job.width by job.height pixels, packed without padding between rows:
    // at 1920 pixels wide row 2 starts at byte 11520.
    const std::size_t rowBytes = static_cast<std::size_t>(job.width) * 3;
    for (int row = 0; row < job.height; ++row) {
        uint8_t* at = stream.WholeRow(row);
        if (at == nullptr)
            return {false, failure.empty() ? "cannot write " + path : failure};
        const uint8_t* from = picture.bytes.data() + rowBytes * static_cast<std::size_t>(row);
        for (int column = 0; column < job.width; ++column, at += 3, from += 3) {
            // Red and blue change places, as the picture is red first and the stream blue first.
            at[0] = from[2];
            at[1] = from[1];
            at[2] = from[0];
        }
    }
    if (!stream.Finish())
        return {false, failure.empty() ? "cannot write " + path : failure};
    if (CommitSave(PlanChosenSave(path, PictureFormat::Png), file, report).empty())
        return {false, failure.empty() ? "cannot write " + path : failure};
    return {};
}

// A picture's colours into memory as RGB.
class CRgbSink : public CColoringRowSink {
public:
    // The picture must already have its size and its bytes, since TakeColors writes straight into
    // them and allocates nothing.
    CRgbSink(const ColorRule& rule, RgbPicture& picture)
        : CColoringRowSink(rule, picture.width), m_Picture(picture)
    {
    }

    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        // The buffer ends with the last row and its rows adjoin, so a row too many would write
        // past the end and a run too long would spill into the next row.
        if (row < 0 || row >= m_Picture.height || count <= 0)
            return;
        count = std::min(count, m_Picture.width);
        uint8_t* at = m_Picture.bytes.data() + static_cast<std::size_t>(row) * m_Picture.width * 3;
        for (int column = 0; column < count; ++column, at += 3) {
            const uint32_t c = colorrefs[column];
            // The opposite order to CFrameSink's: red, the lowest byte, is stored first.
            at[0] = static_cast<uint8_t>(c);
            at[1] = static_cast<uint8_t>(c >> 8);
            at[2] = static_cast<uint8_t>(c >> 16);
        }
    }

private:
    RgbPicture& m_Picture;
};

// Where a grid's pixels lie in the plane, in the path's numbers: pixel
// (k, r) at (left + k dx, top + r dy), as PosterPictureGrid puts them.
struct PlaneGrid {
    CPrecise left, top, dx, dy, right, bottom;  // right, bottom: the edges opposite
};

// The view's size is half its height. Size 1.5 at 1920 by 1080 with square pixels gives a half
// width of 2.667 and steps of 3 / 1080 both ways; otherwise the half width is 1.5 too and dx is 3
// / 1920. Pixel 0 lies on the left edge, so the last pixel lies one step short of `right`.
PlaneGrid GridOf(const PreciseViewport& view, int columns, int rows, PixelShape shape)
{
    PlaneGrid grid;
    const CPrecise halfY = view.size;
    const CPrecise halfX = shape == PixelShape::Square ? view.size * columns / rows : view.size;
    grid.dx = shape == PixelShape::Square ? 2 * view.size / rows : 2 * view.size / columns;
    grid.dy = 2 * view.size / rows;
    grid.left = view.x - halfX;
    grid.right = view.x + halfX;
    grid.top = view.y - halfY;
    grid.bottom = view.y + halfY;
    return grid;
}

struct Keyframe {
    RgbPicture picture;
    PlaneGrid grid;
};

// Returns a reference to one of its arguments, so a result taken from temporaries must be used or
// copied within the same expression, as DrawKeyframe does.
const CPrecise& Least(const CPrecise& a, const CPrecise& b)
{
    return a < b ? a : b;
}

const CPrecise& Most(const CPrecise& a, const CPrecise& b)
{
    return a > b ? a : b;
}

// The keyframe of the frames between the sizes at logRatio a and b: every
// frame between lies inside the box of the two ends' pictures, since a
// frame's edges move linearly with its size; it is drawn at the smaller
// end's pixel step.
VideoResult DrawKeyframe(const ZoomVideoJob& job, const CZoomPath& path, const CPrecise& a, const CPrecise& b,
                         IVideoObserver& observer, Keyframe* key)
{
    // The ends may come in either order of size; the one with the smaller step is picked below, so
    // zooming in and out share this code.
    const PlaneGrid ga = GridOf(path.PreciseAt(a), job.width, job.height, job.pixels);
    const PlaneGrid gb = GridOf(path.PreciseAt(b), job.width, job.height, job.pixels);
    const PlaneGrid& fine = ga.dy < gb.dy ? ga : gb;
    const CPrecise left = Least(ga.left, gb.left), right = Most(ga.right, gb.right);
    const CPrecise top = Least(ga.top, gb.top), bottom = Most(ga.bottom, gb.bottom);
    const mpfr_prec_t bits = path.Bits();
    PreciseViewport view{(left + right) / 2, (top + bottom) / 2, CPrecise(0, bits)};
    double columns = 0.0;
    double rows = 0.0;
    if (job.pixels == PixelShape::Square) {
        // For 1920 by 1080 frames about one fixed centre and b half the size of a, the box is a's
        // picture, about 3840 by 2160 of b's steps: four frames' worth of pixels, far below the
        // limit of 36 that follows.
        columns = std::ceil(((right - left) / fine.dx).ToDouble());
        rows = std::ceil(((bottom - top) / fine.dy).ToDouble());
        // Taking the size from the whole number of rows keeps the step at exactly fine.dy, since
        // GridOf computes 2 * size / rows. The box only grows, by less than a pixel each way.
        view.size = fine.dy * rows / 2;
    } else {
        // Without square pixels a view spans the same length both ways, so the longer side of the
        // box sets the size. Rounding the counts up makes the steps no coarser than the finer
        // end's.
        view.size = Most(right - left, bottom - top) / 2;
        columns = std::ceil((2 * view.size / fine.dx).ToDouble());
        rows = std::ceil((2 * view.size / fine.dy).ToDouble());
    }
    // A target far outside the start's picture makes a keyframe far
    // larger than the frames; drawing them one by one is then the better way.
    if (!(columns >= 1 && rows >= 1) || columns * rows > 36.0 * job.width * job.height)
        return {false, "keyframe mode would need keyframes of " + ShortestText(columns) + "x" + ShortestText(rows)
                           + " pixels for this zoom (its target lies far outside the start's picture); draw it "
                             "without --keyframes"};
    const ZoomView rounded = path.Rounded(view);
    // The keyframe's own grid is the one of the view it is drawn at.
    PreciseViewport drawn;
    // Rounding moves the view a little, and the renderer draws the rounded one. Its numbers are
    // read back so that MapOnto measures from where the pixels really are; the unrounded view
    // would shift the frames against the keyframe. Without deep zoom there are no texts and the
    // doubles are the view.
    if (!rounded.exact.size.empty()) {
        std::string ignored;
        ReadPreciseText(rounded.exact.x, bits, &drawn.x, &ignored);
        ReadPreciseText(rounded.exact.y, bits, &drawn.y, &ignored);
        ReadPreciseText(rounded.exact.size, bits, &drawn.size, &ignored);
    } else {
        drawn = PreciseViewport{CPrecise(rounded.viewport.x, bits), CPrecise(rounded.viewport.y, bits),
                                CPrecise(rounded.viewport.size, bits)};
    }
    key->picture.width = static_cast<int>(columns);
    key->picture.height = static_cast<int>(rows);
    // Must come before the sink is made, which writes into these bytes.
    key->picture.bytes.assign(static_cast<std::size_t>(columns * rows * 3), 0);
    key->grid = GridOf(drawn, key->picture.width, key->picture.height, job.pixels);

    const PictureGrid grid = PosterPictureGrid(rounded.viewport, key->picture.width, key->picture.height, job.pixels);
    if (!GridIsDrawable(grid))
        return {false, "a keyframe of this zoom gives no picture of doubles; deep zoom (--deep on) draws it"};
    PictureRequest request{*job.fractal, rounded.viewport, grid, job.color};
    request.iterationLimit = job.iterationLimit;
    request.deepZoom = job.deepZoom;
    request.exact = rounded.exact;
    request.options.threads = job.threads;
    CRgbSink sink(job.color, key->picture);
    CFrameObserver frameObserver(observer);
    const RenderOutcome outcome = RenderAnyDepth(request, sink, frameObserver);
    // The picture is then only partly filled; keyOf in DrawByKeyframes does not store it.
    if (outcome == RenderOutcome::Stopped)
        return {true, {}};
    if (outcome == RenderOutcome::Refused)
        return {false, "the renderer cannot draw a keyframe of this zoom"};
    return {};
}

// Where a frame's pixel (k, r) falls on a keyframe, in the keyframe's
// pixels: (x0 + k sx, y0 + r sy).
struct Mapping {
    double x0, sx, y0, sy;
};

// The edges are subtracted in the path's precision and only the quotient becomes a double: deep in
// a zoom both edges could round to the same double. With key.dx = 0.001, edges 0.5 apart and
// frame.dx = 0.0015, x0 is 500 and sx 1.5, so pixel 10 falls at 515.
Mapping MapOnto(const PlaneGrid& frame, const PlaneGrid& key)
{
    return Mapping{((frame.left - key.left) / key.dx).ToDouble(), (frame.dx / key.dx).ToDouble(),
                   ((frame.top - key.top) / key.dy).ToDouble(), (frame.dy / key.dy).ToDouble()};
}

// The keyframe's colour at (u, v), mixed from its four nearest pixels.
void Bilinear(const RgbPicture& key, double u, double v, double* rgb)
{
    // A point a little outside takes the edge's colour, as happens to the quarter-pixel samples
    // around a frame's outermost pixels.
    u = std::clamp(u, 0.0, static_cast<double>(key.width - 1));
    v = std::clamp(v, 0.0, static_cast<double>(key.height - 1));
    // The left neighbour stops at width - 2 so that i + 1 exists: in 100 pixels u = 99 gives i =
    // 98 and fu = 1, which is pixel 99 alone. A picture one pixel wide uses that pixel for both
    // neighbours.
    const int i = std::min(static_cast<int>(u), std::max(key.width - 2, 0));
    const int j = std::min(static_cast<int>(v), std::max(key.height - 2, 0));
    const double fu = key.width > 1 ? u - i : 0.0;
    const double fv = key.height > 1 ? v - j : 0.0;
    const int i1 = key.width > 1 ? i + 1 : i;
    const int j1 = key.height > 1 ? j + 1 : j;
    const auto at = [&key](int x, int y, int channel) {
        return static_cast<double>(key.bytes[(static_cast<std::size_t>(y) * key.width + x) * 3 + channel]);
    };
    for (int channel = 0; channel < 3; ++channel) {
        const double top = at(i, j, channel) * (1.0 - fu) + at(i1, j, channel) * fu;
        const double bottom = at(i, j1, channel) * (1.0 - fu) + at(i1, j1, channel) * fu;
        // Adds to rgb and does not set it, because ResampleRows sums four samples; the caller must
        // start from zeros.
        rgb[channel] += top * (1.0 - fv) + bottom * fv;
    }
}

// A frame resampled from the keyframe that covers it and, where it
// reaches, the finer one beside it: rows `stripe`, `stripe` + `stripes`,
// ... of it.
struct Resampling {
    Mapping coarseMap;
    // Left at zeros and not read when `finer` is null.
    Mapping fineMap;
    // The keyframes and the output are borrowed; they must stay alive and in place until every
    // stripe is done.
    const Keyframe* coarse;
    const Keyframe* finer;
    RgbPicture* out;
    int stripes;
};

// Averages four samples a quarter pixel off each pixel's centre, which softens the aliasing that
// single samples would show where the keyframe is finer than the frame.
void ResampleRows(const Resampling& job, int stripe)
{
    static const double OFFSETS[2] = {-0.25, 0.25};
    const Mapping& c = job.coarseMap;
    const Mapping& f = job.fineMap;
    RgbPicture& out = *job.out;
    // With 4 stripes, stripe 1 makes rows 1, 5, 9 and so on. No two stripes share a row, so the
    // threads write without locking, and the interleaving spreads the rows that use the finer
    // keyframe among them.
    for (int r = stripe; r < out.height; r += job.stripes) {
        uint8_t* at = out.bytes.data() + static_cast<std::size_t>(r) * out.width * 3;
        for (int k = 0; k < out.width; ++k, at += 3) {
            double rgb[3] = {0.0, 0.0, 0.0};
            for (double oy : OFFSETS) {
                for (double ox : OFFSETS) {
                    // The choice is made for each sample and not for each pixel, so a pixel on the
                    // finer keyframe's border mixes both. The bounds leave out points that
                    // Bilinear would have to clamp, which the coarse one pictures properly.
                    if (job.finer != nullptr) {
                        const double u = f.x0 + (k + ox) * f.sx;
                        const double v = f.y0 + (r + oy) * f.sy;
                        if (u >= 0.0 && v >= 0.0 && u <= job.finer->picture.width - 1
                            && v <= job.finer->picture.height - 1) {
                            Bilinear(job.finer->picture, u, v, rgb);
                            continue;
                        }
                    }
                    Bilinear(job.coarse->picture, c.x0 + (k + ox) * c.sx, c.y0 + (r + oy) * c.sy, rgb);
                }
            }
            // The mean of the four samples, rounded half up: a sum of 510 is 127.5 and gives 128.
            for (int channel = 0; channel < 3; ++channel)
                at[channel] = static_cast<uint8_t>(std::clamp(std::floor(rgb[channel] / 4.0 + 0.5), 0.0, 255.0));
        }
    }
}

// Resamples the whole frame on the renderer's threads (each pixel is the
// same whichever thread makes it), or on this one while another picture
// has them.
void Resample(const PlaneGrid& frame, const Keyframe& coarse, const Keyframe* finer, int threads, RgbPicture* out)
{
    Resampling job{MapOnto(frame, coarse.grid), finer != nullptr ? MapOnto(frame, finer->grid) : Mapping{}, &coarse,
                   finer, out, std::max(threads, 1)};
    // TryLock does not wait: when the pool is taken, a null pointer comes back and the frame is
    // made on this thread.
    CWorkerPool* pool = job.stripes > 1 ? CWorkerPool::TryLock() : nullptr;
    if (pool == nullptr) {
        // The stripe count is also the row step, so it must become 1 here; otherwise stripe 0
        // would leave the other stripes' rows as the previous frame had them.
        job.stripes = 1;
        ResampleRows(job, 0);
        return;
    }
    const auto entry = [](void* context, int index) { ResampleRows(*static_cast<const Resampling*>(context), index); };
    // The pool is offered all stripes but the last, which this thread keeps. If it starts 5 of the
    // 7 offered out of 8, this thread makes stripes 5 and 6 and then 7.
    const int started = pool->Start(entry, &job, job.stripes - 1);
    if (started < job.stripes - 1) {
        // The stripes no thread took are this one's.
        for (int stripe = started; stripe < job.stripes - 1; ++stripe)
            ResampleRows(job, stripe);
    }
    ResampleRows(job, job.stripes - 1);
    // The workers read `job` from this function's stack, so it must not return before they finish,
    // and the pool must not be unlocked for others earlier either.
    if (started > 0)
        pool->Wait();
    pool->Unlock();
}

// Keyframe mode for the frames `missing` (ascending). The halvings of the
// size are segments 0 to J - 1 from the start; segment j's keyframe covers
// its frames, and the one of the segment on the smaller side is the finer.
VideoResult DrawByKeyframes(const ZoomVideoJob& job, const CZoomPath& path, const std::string& folder,
                            const std::vector<long long>& missing, IVideoObserver& observer,
                            const std::function<void()>& frameDone)
{
    const mpfr_prec_t bits = path.Bits();
    const CPrecise& logRatio = path.LogRatio();
    CPrecise ln2(0, bits);
    mpfr_const_log2(ln2.Get(), MPFR_RNDN);
    // A negative ratio means that the target is smaller than the start, a zoom in.
    const bool bIn = logRatio < CPrecise(0, bits);
    // A zoom by 10 is 3.32 halvings and gets 4 segments.
    const int segments = std::max(1, static_cast<int>(std::ceil((abs(logRatio) / ln2).ToDouble())));
    // The last boundary is L itself and not a whole number of halvings, so the last segment may be
    // shorter: for a zoom by 10 it spans 0.32 of one, and no keyframe reaches beyond the target.
    const auto boundary = [&](int j) {
        if (j >= segments)
            return logRatio;
        return bIn ? -(ln2 * j) : ln2 * j;
    };
    const auto segmentOf = [&](long long k) {
        // Of a zoom by exactly 8 the last frame lies at 3 halvings, one past the segments 0 to 2;
        // the clamp gives it to segment 2, whose far boundary it is.
        const double share = std::floor((abs(path.FrameLogRatio(k)) / ln2).ToDouble());
        return std::clamp(static_cast<int>(share), 0, segments - 1);
    };
    // Zooming in the smaller sizes are the later segments, zooming out the
    // earlier ones.
    const auto finerOf = [&](int j) { return bIn ? (j + 1 < segments ? j + 1 : -1) : j - 1; };
    // A map's elements stay where they are when others are added, so the coarse keyframe's pointer
    // is still good after the finer one is drawn.
    std::map<int, Keyframe> keys;
    // Draws a keyframe when it is first asked for. Null means that it failed or was stopped, with
    // *result saying which, and nothing is stored.
    const auto keyOf = [&](int j, VideoResult* result) -> const Keyframe* {
        auto found = keys.find(j);
        if (found != keys.end())
            return &found->second;
        Keyframe key;
        *result = DrawKeyframe(job, path, boundary(j), boundary(j + 1), observer, &key);
        if (!result->Ok())
            return nullptr;
        return &keys.emplace(j, std::move(key)).first->second;
    };
    // One buffer serves all the frames, since ResampleRows overwrites every pixel.
    RgbPicture frame;
    frame.width = job.width;
    frame.height = job.height;
    frame.bytes.assign(static_cast<std::size_t>(job.width) * job.height * 3, 0);
    for (long long k : missing) {
        if (observer.ShouldStop())
            return {true, {}};
        const int j = segmentOf(k);
        const int finer = finerOf(j);
        // Keyframes no longer needed go before new ones are drawn, so at most two of these large
        // pictures are held. As the frames ascend, none is drawn twice: zooming in, segment 1's is
        // the finer one for segment 0 and then the coarse one for segment 1; zooming out, it is
        // the other way round.
        for (auto it = keys.begin(); it != keys.end();)
            it = it->first == j || it->first == finer ? std::next(it) : keys.erase(it);
        VideoResult result;
        const Keyframe* coarse = keyOf(j, &result);
        if (coarse == nullptr)
            return result;
        // The segment at the smallest size has no finer neighbour, and its frames come from the
        // one keyframe.
        const Keyframe* fine = finer >= 0 ? keyOf(finer, &result) : nullptr;
        if (finer >= 0 && fine == nullptr)
            return result;
        // The frame is placed by the path's own numbers; the rounded view goes only into the text
        // that WriteFrame stores.
        Resample(GridOf(path.PreciseFrame(k), job.width, job.height, job.pixels), *coarse, fine,
                 job.threads > 0 ? job.threads : UsableCpuCount(), &frame);
        result = WriteFrame(job, path.Frame(k), (fs::path(folder) / FrameFileName(k)).string(), frame);
        if (!result.Ok())
            return result;
        frameDone();
    }
    return {};
}

bool SetPath(const ZoomVideoJob& job, CZoomPath* path, std::string* problem)
{
    // A count of 0 stands for a bad length or rate as well as for too many frames, hence the
    // message that names both.
    const long long frames = ZoomFrameCount(job.seconds, job.fps);
    if (frames == 0) {
        *problem = "a video of " + ShortestText(job.seconds) + " seconds at " + std::to_string(job.fps)
                   + " frames a second has no frames or more than " + std::to_string(MAX_VIDEO_FRAMES);
        return false;
    }
    return path->Set(job.start, job.target, frames, job.deepZoom, JobHalves(job), problem);
}

} // namespace

// Gives 1 to MAX_VIDEO_FRAMES, or 0 for what cannot be a video: 2.5 seconds at 30 make 75 frames,
// and 0.01 seconds, rounded to none, still make 1.
long long ZoomFrameCount(double seconds, int fps)
{
    // Written as a negation so that a NaN is refused too.
    if (!(seconds > 0.0) || !std::isfinite(seconds) || fps < 1 || fps > MAX_VIDEO_FPS)
        return 0;
    const double frames = std::round(seconds * fps);
    // Compared as a double, because converting one beyond the range of long long is undefined.
    if (frames > static_cast<double>(MAX_VIDEO_FRAMES))
        return 0;
    return frames < 1.0 ? 1 : static_cast<long long>(frames);
}

std::string FrameFileName(long long k)
{
    // Six digits are the least width, not the most: from 1000000 on the name grows longer and
    // IsFrameName no longer knows it, so the frame limit has to stay within six digits.
    char name[32];
    std::snprintf(name, sizeof(name), "frame%06lld.png", k);
    return name;
}

// The folder lies beside the video, zoom.mp4.frames for zoom.mp4, so a later run for the same
// target finds the frames again.
std::string KeptFramesFolder(const std::string& target)
{
    return target + ".frames";
}

// Draws the frames first to last, both included and cut to those the path has, leaving out files
// already there. Runs of the same job can therefore share one folder with a range each.
VideoResult RenderZoomFrames(const ZoomVideoJob& job, const std::string& folder, long long first, long long last,
                             IVideoObserver& observer)
{
    CZoomPath path;
    std::string problem;
    if (!SetPath(job, &path, &problem))
        return {false, problem};
    // Checked before the folder is touched, so a refused job does not cost the frames kept there.
    if (job.width < 2 || job.height < 2 || job.width % 2 != 0 || job.height % 2 != 0)
        return {false, "a video's frames need an even width and height (" + std::to_string(job.width) + "x"
                           + std::to_string(job.height) + " given)"};
    const FrameFolder description{path.Frames(), job.fps, job.width, job.height, JobDigest(job, path)};
    std::error_code error;
    // Only the last folder of the path is made; its parent must exist.
    if (!fs::is_directory(folder, error)) {
        fs::create_directory(folder, error);
        if (error)
            return {false, "cannot make the folder " + folder + ": " + error.message()};
    }
    FrameFolder found;
    std::string ignored;
    // No description, a damaged one and another job's all mean that the frames cannot be trusted
    // to be this job's. They go before the new description is written: a run broken off in between
    // leaves the old digest, and the next run clears the rest.
    if (!ReadDescription(folder, &found, &ignored) || found.digest != description.digest) {
        RemoveFrames(folder);
        if (!WriteDescription(folder, description, &problem))
            return {false, problem};
    }
    first = std::max(first, 0LL);
    last = std::min(last, path.Frames() - 1);
    // An empty range, such as frames 300 to 400 of a video of 200, gives a total of 0 and draws
    // nothing.
    const long long total = last >= first ? last - first + 1 : 0;
    observer.Begin(VideoStep::Frames, total);
    long long done = 0;
    std::vector<long long> missing;
    for (long long k = first; k <= last; ++k) {
        // The name alone is proof enough, because frames are put in place only whole. They count
        // as done at once, so a resumed run's progress starts where the last one stopped.
        if (fs::exists(fs::path(folder) / FrameFileName(k), error))
            observer.Done(VideoStep::Frames, ++done, total);
        else
            missing.push_back(k);
    }
    // Without a change of size there is nothing to halve.
    if (job.keyframes && mpfr_zero_p(path.LogRatio().Get()) == 0)
        return DrawByKeyframes(job, path, folder, missing, observer,
                               [&] { observer.Done(VideoStep::Frames, ++done, total); });
    for (long long k : missing) {
        if (observer.ShouldStop())
            return {true, {}};
        VideoResult drawn = DrawFrame(job, path.Frame(k), (fs::path(folder) / FrameFileName(k)).string(), observer);
        if (!drawn.Ok())
            return drawn;
        observer.Done(VideoStep::Frames, ++done, total);
    }
    return {};
}

// Needs no job: the size, rate and count come from the folder's description, so the frames may
// have been drawn by other runs.
VideoResult EncodeFrameFolder(const std::string& folder, const std::string& target, const VideoEncoding& encoding,
                              IVideoObserver& observer)
{
    FrameFolder description;
    std::string reason;
    if (!ReadDescription(folder, &description, &reason))
        return {false, "the folder " + folder + ": " + reason};
    if (std::string problem = VideoContainerProblem(target, encoding.codec); !problem.empty())
        return {false, problem};
    // Every frame is there before the encoder starts, so that a folder
    // short of one is told at once.
    std::error_code error;
    for (long long k = 0; k < description.frames; ++k) {
        if (!fs::exists(fs::path(folder) / FrameFileName(k), error))
            return {false, "the folder " + folder + " lacks " + FrameFileName(k) + " of its "
                               + std::to_string(description.frames) + " frames"};
    }
    // The partial file keeps a video ending: zoom.webm becomes zoom.webm.part.webm, and other
    // names end in .part.mp4. It lies beside the target, so the rename stays within one file
    // system.
    const std::string partial = target + ".part" + (target.size() >= 5 && target.substr(target.size() - 5) == ".webm"
                                                        ? std::string(".webm")
                                                        : std::string(".mp4"));
    VideoResult result;
    {
        // The block ends the encoder's life before the partial file is renamed or removed.
        CVideoEncoder encoder;
        // A failure here leaves its reason in the result, and the loop and Finish are then passed
        // over.
        result.problem = encoder.Open(partial, description.width, description.height, description.fps, encoding);
        observer.Begin(VideoStep::Encoding, description.frames);
        RgbPicture picture;
        for (long long k = 0; result.Ok() && k < description.frames; ++k) {
            if (observer.ShouldStop()) {
                result.bStopped = true;
                break;
            }
            const std::string name = (fs::path(folder) / FrameFileName(k)).string();
            if (!ReadPngPixels(name, &picture, &reason)) {
                result.problem = name + " " + reason;
                break;
            }
            result.problem = encoder.AddFrame(picture);
            if (!result.problem.empty())
                result.problem = name + ": " + result.problem;
            else
                observer.Done(VideoStep::Encoding, k + 1, description.frames);
        }
        // Finish can fail as well, and its reason then keeps the file from being moved into place.
        if (result.Ok())
            result.problem = encoder.Finish();
    }
    if (result.Ok()) {
        // An earlier video under this name stays untouched up to here and is replaced in one step.
        fs::rename(partial, target, error);
        if (error)
            result.problem = "cannot write " + target + ": " + error.message();
    }
    // Also reached when the rename failed. The frames stay, so encoding can be tried again without
    // drawing.
    if (!result.Ok())
        fs::remove(partial, error);
    return result;
}

VideoResult RenderZoomVideo(const ZoomVideoJob& job, const VideoEncoding& encoding, const std::string& target,
                            IVideoObserver& observer)
{
    // The container and the encoder are checked first, so that a video that cannot be written is
    // refused before any frame is drawn.
    if (std::string problem = VideoContainerProblem(target, encoding.codec); !problem.empty())
        return {false, problem};
    if (!HasVideoEncoder(encoding.codec))
        return {false, std::string("this build's libavcodec has no ") + VideoCodecName(encoding.codec) + " encoder"};
    const std::string folder = KeptFramesFolder(target);
    // The upper end lies past the last frame on purpose; RenderZoomFrames cuts it to the path's
    // count.
    VideoResult result = RenderZoomFrames(job, folder, 0, MAX_VIDEO_FRAMES, observer);
    if (!result.Ok())
        return result;
    result = EncodeFrameFolder(folder, target, encoding, observer);
    if (!result.Ok())
        return result;
    std::error_code error;
    // The frames go only once the video is in place; after a failure or a stop they are kept for
    // the next run. A folder that cannot be removed does not turn the finished video into a
    // failure.
    fs::remove_all(folder, error);
    return result;
}
