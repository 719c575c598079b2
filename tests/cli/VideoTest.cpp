// Zoom videos through the real executable, read back by Debian's ffprobe
// and ffmpeg: the frames and their size, the same frames from two runs, from
// the frames folder encoded apart and from a run killed and started again;
// and the command lines a video refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <csignal>
#include <string>

#include "CliTestSupport.h"

namespace {

// The end view of each zoom, passed as one --to argument whose Key=value lines are parted by line
// feeds. All the zooms share it, so runs that differ only in threads, ranges or being restarted
// can be held to the same frames.
const QString TARGET = QStringLiteral("XPos=-0.743643887037151\nYPos=0.131825904205330\nSize=1e-6\n");

// Zoom builds a command line for Render, and Probe and FrameSums read the result back through
// Tool, so a video is judged by what other programs decode from it and not by its bytes.
class VideoTest : public RenderHomeTest {
protected:
    // A small zoom: 1 second at `fps` of 64 x 36 pixels.
    QStringList Zoom(const QString& video, int fps = 6) const
    {
        // --video stands once, with its value right after it: the tests that draw to a frames
        // folder find it by name and rewrite the pair in place. The length is fixed at one second,
        // so `fps` is also the number of frames: 6 by default, 30 in the killed run, 10 in the
        // keyframe test.
        return {QStringLiteral("--no-profile"), QStringLiteral("--video"), video, QStringLiteral("--to"), TARGET,
                QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--fps"), QString::number(fps),
                QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--height"), QStringLiteral("36")};
    }

    // Failures are recorded with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The caller then goes on with whatever was printed, and its own comparison fails as
    // well.
    static QString Tool(const QString& program, const QStringList& args)
    {
        // A bare program name is looked up in PATH, so ffprobe and ffmpeg must be installed where
        // the tests run. Each call has 120 seconds to end.
        QProcess process;
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // "codec,width,height,pix_fmt,decoded frames"
    static QString Probe(const QString& video)
    {
        // -count_frames has ffprobe decode the stream, so the last field is the number of frames
        // really read and not a figure from the container's header. The line end is trimmed so
        // that the text compares whole, for example "h264,64,36,yuv420p,6".
        return Tool(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                     QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                     QStringLiteral("stream=codec_name,width,height,pix_fmt,nb_read_frames"), QStringLiteral("-of"),
                     QStringLiteral("csv=p=0"), video})
            .trimmed();
    }

    // The decoded frames' checksums, one line each, without ffmpeg's
    // header.
    static QStringList FrameSums(const QString& video)
    {
        // framemd5 hashes the decoded pictures, not the compressed data, and "-" sends the list to
        // standard output. Its lines also carry each frame's timestamps and size, so two equal
        // lists agree in timing as well as in pixels.
        const QString text = Tool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                             QStringLiteral("-i"), video, QStringLiteral("-f"),
                                                             QStringLiteral("framemd5"), QStringLiteral("-")});
        QStringList sums;
        // The header lines begin with '#'. Left in, they would add to the count that the tests
        // compare with the number of frames.
        for (const QString& line : Lines(text)) {
            if (!line.startsWith(QLatin1Char('#')))
                sums << line;
        }
        return sums;
    }
};

// `file` is a bare name put into the output folder, its extension choosing the container; `probed`
// is the whole line expected from Probe.
struct ContainerCase {
    const char* name;
    const char* file;
    const char* codec;  // nullptr: the file's default
    const char* probed;
};

class VideoContainers : public VideoTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(VideoContainers, TheVideoDecodesWithEveryFrameAtItsSize)
{
    const ContainerCase& c = GetParam();
    QStringList args = Zoom(Out(QString::fromLatin1(c.file)));
    // Without --codec the extension alone decides: the table expects h264 for .mp4 and vp9 for
    // .webm, and names av1 to get it in the same .webm.
    if (c.codec != nullptr)
        args << QStringLiteral("--codec") << QString::fromLatin1(c.codec);
    const ChildRun run = Render(args);
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output holds the video's path and nothing else, so a script can take it as it is.
    EXPECT_EQ(run.out.trimmed(), Out(QString::fromLatin1(c.file)));
    EXPECT_EQ(Probe(Out(QString::fromLatin1(c.file))).toStdString(), c.probed);
    // Nothing of the frames stays beside the video.
    EXPECT_EQ(FilesIn(Out()), QStringList{QString::fromLatin1(c.file)});
}

// The 6 that ends each expected line is one second at Zoom's default of 6 frames a second. The
// names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, VideoContainers,
                         ::testing::Values(ContainerCase{"H264InMp4", "zoom.mp4", nullptr, "h264,64,36,yuv420p,6"},
                                           ContainerCase{"Vp9InWebm", "zoom.webm", nullptr, "vp9,64,36,yuv420p,6"},
                                           ContainerCase{"Av1InWebm", "zoom.webm", "av1", "av1,64,36,yuv420p,6"}),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.name); });

TEST_F(VideoTest, TwoRunsGiveTheSameFramesAndTheFramesFolderEncodesToThem)
{
    ASSERT_EQ(Render(Zoom(Out(QStringLiteral("a.mp4")))).exitCode, 0);
    ASSERT_EQ(Render(Zoom(Out(QStringLiteral("b.mp4")))).exitCode, 0);
    // The first run's list is the measure for both the second run and the folder encoded later.
    // Its size is asserted first, since two empty lists would also compare equal.
    const QStringList sums = FrameSums(Out(QStringLiteral("a.mp4")));
    ASSERT_EQ(sums.size(), 6);
    EXPECT_EQ(FrameSums(Out(QStringLiteral("b.mp4"))), sums);
    // The zoom moves: no two frames alike.
    EXPECT_EQ(QSet<QString>(sums.begin(), sums.end()).size(), 6);

    // Its frames in two ranges, as two batch jobs draw them, then encoded.
    const QString folder = Out(QStringLiteral("frames"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Ranges count from 0 and include both ends: 0-2 and 3-5 draw three frames each, six in all,
    // with neither a gap nor an overlap.
    for (const char* range : {"0-2", "3-5"}) {
        QStringList args = Zoom(QString());
        // The order matters: the empty value goes first, while --video can still be found, then
        // the option is renamed, and then the folder is put after its new name. The rest of the
        // zoom stays the same as in the direct runs.
        args.removeAt(args.indexOf(QStringLiteral("--video")) + 1);
        args.replace(args.indexOf(QStringLiteral("--video")), QStringLiteral("--frames"));
        args.insert(args.indexOf(QStringLiteral("--frames")) + 1, folder);
        args << QStringLiteral("--frame-range") << QString::fromLatin1(range);
        const ChildRun run = Render(args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("frame*.png")}, QDir::Files).size(), 6);
    // Only the folder and the video are named here, without target, length or rate, yet the result
    // must match the direct run's frames, timing included.
    const ChildRun encoded = Render({QStringLiteral("--encode"), folder, QStringLiteral("--video"),
                                     Out(QStringLiteral("c.mp4"))});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
    EXPECT_EQ(FrameSums(Out(QStringLiteral("c.mp4"))), sums);
}

TEST_F(VideoTest, ARunKilledAndStartedAgainGivesTheSameFrames)
{
    const QString video = Out(QStringLiteral("resumed.mp4"));
    // An unfinished run keeps its drawn frames in this folder beside the video; the test watches
    // it to time the kill, and expects it gone after success.
    const QString kept = video + QStringLiteral(".frames");
    // Thirty frames, a single thread and 20000 iterations make the run slow enough to be caught
    // part way.
    QStringList args = Zoom(video, 30);
    args << QStringLiteral("--threads") << QStringLiteral("1") << QStringLiteral("--iterations")
         << QStringLiteral("20000");
    // The uninterrupted run to compare with. It is not held to one thread, so the comparison also
    // needs frames that do not depend on the thread count.
    QStringList whole = Zoom(Out(QStringLiteral("whole.mp4")), 30);
    whole << QStringLiteral("--iterations") << QStringLiteral("20000");
    ASSERT_EQ(Render(whole).exitCode, 0);

    // The program is started directly because the test needs its process id while it is still
    // drawing. It gets the fixture's work folder and environment.
    QProcess process;
    process.setProgram(QStringLiteral(ZENTAVO_RENDER_PATH));
    process.setArguments(args);
    process.setWorkingDirectory(m_Home.path() + QStringLiteral("/work"));
    process.setProcessEnvironment(m_Env);
    process.start();
    ASSERT_TRUE(process.waitForStarted(30000));
    QElapsedTimer clock;
    clock.start();
    qsizetype keptFrames = 0;
    // The folder is polled every 2 ms, for 120 seconds at most. Before the program makes the
    // folder the listing is empty and counts as 0.
    while (process.state() == QProcess::Running && clock.elapsed() < 120000) {
        keptFrames = QDir(kept).entryList({QStringLiteral("frame*.png")}, QDir::Files).size();
        // With two frames on disk the next run has earlier work to find. SIGKILL cannot be caught,
        // so the program gets no chance to tidy up or finish the video.
        if (keptFrames >= 2) {
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            break;
        }
        QThread::msleep(2);
    }
    process.waitForFinished(30000);
    // QProcess reports death by a signal as CrashExit. A normal exit would mean that nothing was
    // interrupted, and the rest of the test would prove nothing.
    ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << "the run ended before it could be killed";
    // Fewer than all 30 frames: the second run still has some to draw.
    ASSERT_LT(QDir(kept).entryList({QStringLiteral("frame*.png")}, QDir::Files).size(), 30);
    // No file may stand under the video's own name until the video is complete.
    EXPECT_FALSE(QFile::exists(video));

    // The very same arguments again: there is no option for resuming.
    const ChildRun again = Render(args);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(FrameSums(video), FrameSums(Out(QStringLiteral("whole.mp4"))));
    EXPECT_FALSE(QDir(kept).exists());
}

TEST_F(VideoTest, FramesOfAnotherVideoInTheFolderAreDrawnAgain)
{
    const QString folder = Out(QStringLiteral("frames"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Draws the zoom into the one shared folder, with only the iterations changing between calls,
    // so the second call meets frames of the same names and size that belong to another video.
    const auto frames = [&](const QString& iterations) {
        QStringList args = Zoom(QString());
        args.removeAt(args.indexOf(QStringLiteral("--video")) + 1);
        args.replace(args.indexOf(QStringLiteral("--video")), QStringLiteral("--frames"));
        args.insert(args.indexOf(QStringLiteral("--frames")) + 1, folder);
        args << QStringLiteral("--iterations") << iterations;
        return Render(args);
    };
    ASSERT_EQ(frames(QStringLiteral("50")).exitCode, 0);
    ASSERT_EQ(Render({QStringLiteral("--encode"), folder, QStringLiteral("--video"), Out(QStringLiteral("50.mp4"))}).exitCode, 0);
    ASSERT_EQ(frames(QStringLiteral("300")).exitCode, 0);
    ASSERT_EQ(Render({QStringLiteral("--encode"), folder, QStringLiteral("--video"), Out(QStringLiteral("300.mp4"))}).exitCode, 0);
    ASSERT_EQ(Render(Zoom(Out(QStringLiteral("direct.mp4"))) << QStringLiteral("--iterations") << QStringLiteral("300")).exitCode, 0);
    // One frame left over from the 50 iterations would make this list differ from that of the
    // video drawn directly with 300.
    EXPECT_EQ(FrameSums(Out(QStringLiteral("300.mp4"))), FrameSums(Out(QStringLiteral("direct.mp4"))));
    // Guards the check above: if the iterations did not change the picture, stale frames would go
    // unnoticed.
    EXPECT_NE(FrameSums(Out(QStringLiteral("300.mp4"))), FrameSums(Out(QStringLiteral("50.mp4"))));
}

// The mean difference of two pictures' channels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Pictures that cannot be compared count as the greatest difference, so a frame that failed to
    // load fails the test's limit. With equal sizes, checking `a` for null covers `b` too.
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Three channels a pixel: pictures that differ by 30 in red alone, at every pixel, give 30 / 3
    // = 10.
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(VideoTest, KeyframeFramesAreTheDrawnFramesResampled)
{
    // Draws the same ten frames into `folder`, either each by itself or, with --keyframes,
    // resampled from keyframes.
    const auto frames = [&](const QString& folder, bool bKeyframes) {
        QStringList args = Zoom(QString(), 10);
        args.removeAt(args.indexOf(QStringLiteral("--video")) + 1);
        args.replace(args.indexOf(QStringLiteral("--video")), QStringLiteral("--frames"));
        args.insert(args.indexOf(QStringLiteral("--frames")) + 1, folder);
        // Zoom has already given 64 x 36; these later values are the ones that count, as the 160 x
        // 90 probed at the end shows.
        args << QStringLiteral("--width") << QStringLiteral("160") << QStringLiteral("--height")
             << QStringLiteral("90");
        if (bKeyframes)
            args << QStringLiteral("--keyframes");
        const ChildRun run = Render(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    };
    frames(Out(QStringLiteral("drawn")), false);
    frames(Out(QStringLiteral("keyed")), true);
    const auto frame = [&](const char* folder, int k) {
        // The number is padded with zeros to six digits and counts from 0, so the tenth frame is
        // frame000009.png.
        return QImage(Out(QString::fromLatin1(folder)) + QStringLiteral("/frame%1.png").arg(k, 6, 10, QLatin1Char('0')));
    };
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const QImage keyed = frame("keyed", k);
        ASSERT_FALSE(keyed.isNull());
        const double own = MeanDifference(keyed, frame("drawn", k));
        // Softer than the drawn frame, but the same picture in the same
        // place: nearer to it than to the frames before and after.
        EXPECT_LT(own, 12.0);
        // The first frame has none before it and the last none after it. A missing neighbour would
        // load as a null image and score 255, a comparison that could not fail.
        if (k > 0) {
            EXPECT_LT(own, MeanDifference(keyed, frame("drawn", k - 1)));
        }
        if (k < 9) {
            EXPECT_LT(own, MeanDifference(keyed, frame("drawn", k + 1)));
        }
    }
    // The folder's frames encode as any others do.
    const ChildRun encoded = Render({QStringLiteral("--encode"), Out(QStringLiteral("keyed")), QStringLiteral("--video"),
                                     Out(QStringLiteral("keyed.mp4"))});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
    EXPECT_EQ(Probe(Out(QStringLiteral("keyed.mp4"))).toStdString(), "h264,160,90,yuv420p,10");
}

// ValuesAndMessagesTest.cpp has another struct of this name; the unnamed namespaces keep the two
// apart even when both are linked into one program.
struct RefusedCase {
    const char* name;
    std::vector<const char*> args;
    const char* named;  // the option the message names
};

class VideoRefused : public VideoTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(VideoRefused, ABadVideoCommandLineExitsTwoNamingTheOption)
{
    const RefusedCase& c = GetParam();
    QStringList args{QStringLiteral("--no-profile")};
    // The output folder's path is known only at run time, so the table writes OUT/ in its place,
    // and it is put in here wherever it occurs in an argument.
    for (const char* arg : c.args)
        args << QString::fromUtf8(arg).replace(QStringLiteral("OUT/"), Out());
    const ChildRun run = Render(args);
    ASSERT_TRUE(run.bFinished);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    // Only the option's name is looked for, so the wording of the messages can change without
    // touching the table.
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.named))) << run.err.toStdString();
    // The refusal must come before anything is written: neither a video nor a frames folder's
    // files may be there.
    EXPECT_TRUE(FilesIn(Out()).isEmpty());
}

// Most rows are complete but for one fault, so that the named option is the one at issue. Some sit
// just past a limit: 241 frames a second, or quality 52 where H.264's scale ends at 51. Width 65
// is refused because yuv420p halves the colour planes each way and so needs even sides. H264InWebm
// expects --video to be named, not --codec.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoRefused,
    ::testing::Values(
        RefusedCase{"NoTarget", {"--video", "OUT/a.mp4"}, "--to"},
        RefusedCase{"TargetWithoutVideo", {"--to", "Size=1"}, "--to"},
        RefusedCase{"ZeroSeconds", {"--video", "OUT/a.mp4", "--to", "Size=1", "--seconds", "0"}, "--seconds"},
        RefusedCase{"FpsTooHigh", {"--video", "OUT/a.mp4", "--to", "Size=1", "--fps", "241"}, "--fps"},
        RefusedCase{"FpsNotANumber", {"--video", "OUT/a.mp4", "--to", "Size=1", "--fps", "ten"}, "--fps"},
        RefusedCase{"UnknownCodec", {"--video", "OUT/a.mp4", "--to", "Size=1", "--codec", "mpeg2"}, "--codec"},
        RefusedCase{"H264InWebm", {"--video", "OUT/a.webm", "--to", "Size=1", "--codec", "h264"}, "--video"},
        RefusedCase{"UnknownContainer", {"--video", "OUT/a.avi", "--to", "Size=1"}, "--video"},
        RefusedCase{"QualityBeyondH264", {"--video", "OUT/a.mp4", "--to", "Size=1", "--quality", "52"}, "--quality"},
        RefusedCase{"OddWidth", {"--video", "OUT/a.mp4", "--to", "Size=1", "--width", "65", "--height", "36"},
                    "--width"},
        RefusedCase{"BadTargetText", {"--video", "OUT/a.mp4", "--to", "Size=big"}, "--to"},
        RefusedCase{"TargetNoFile", {"--video", "OUT/a.mp4", "--to", "OUT/missing.png"}, "--to"},
        RefusedCase{"RangeWithoutFrames", {"--video", "OUT/a.mp4", "--to", "Size=1", "--frame-range", "0-3"},
                    "--frame-range"},
        RefusedCase{"RangeBackwards", {"--frames", "OUT/", "--to", "Size=1", "--frame-range", "4-3"},
                    "--frame-range"},
        RefusedCase{"KeyframesWithoutVideo", {"--keyframes"}, "--keyframes"},
        RefusedCase{"EncodeWithoutVideo", {"--encode", "OUT/"}, "--encode"},
        RefusedCase{"VideoAndOutput", {"--video", "OUT/a.mp4", "--to", "Size=1", "--output", "OUT/a.png"},
                    "--output"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
