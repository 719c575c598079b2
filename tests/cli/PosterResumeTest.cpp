// A poster killed mid-way and drawn again, and a poster drawn in bands and
// joined: the same file, byte for byte, as one uninterrupted run, and
// nothing left beside it; pieces of another picture, damaged ones, and
// band files that do not make one picture whole are told or thrown away.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "tests/support/PngCheck.h"

namespace {

class PosterResumeTest : public RenderHomeTest {
protected:
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Starts a run of `args` and kills it with SIGKILL as soon as a piece
    // or more is kept and before the last: true when it was caught mid-way.
    bool KillMidway(const QStringList& args, const QString& pieces)
    {
        QProcess process;
        process.setProgram(QStringLiteral(ZENTAVO_RENDER_PATH));
        process.setArguments(args);
        process.setWorkingDirectory(m_Home.path() + QStringLiteral("/work"));
        process.setProcessEnvironment(m_Env);
        process.start();
        if (!process.waitForStarted(30000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (process.state() == QProcess::Running && clock.elapsed() < 120000) {
            if (QDir(pieces).entryList(QDir::Files).size() >= 2) {
                ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
                break;
            }
            QThread::msleep(2);
        }
        process.waitForFinished(30000);
        return process.exitStatus() == QProcess::CrashExit;
    }

    // Interior points all the way: slow enough on one thread to be caught.
    const QStringList m_Poster{"--no-profile", "--x", "-0.1", "--size", "0.2", "--width", "1200", "--height", "12000"};
};

TEST_F(PosterResumeTest, AKilledRunStartedAgainGivesTheSameFileAndLeavesNoPieces)
{
    const ChildRun whole = Render(m_Poster + QStringList{"--output", Out("whole.png")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QByteArray expected = Bytes(Out("whole.png"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(PngCheckProblem(Out("whole.png").toStdString()), "");

    const QString target = Out("poster.png");
    const QString pieces = target + QStringLiteral(".pieces");
    ASSERT_TRUE(KillMidway(m_Poster + QStringList{"--threads", "1", "--output", target}, pieces));
    EXPECT_FALSE(QFile::exists(target));
    const qsizetype kept = QDir(pieces).entryList(QDir::Files).size();
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 35);  // of 35 pieces

    // Started again with another number of threads, which changes nothing.
    const ChildRun again = Render(m_Poster + QStringList{"--threads", "3", "--output", target});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(Bytes(target) == expected);
    EXPECT_FALSE(QFile::exists(pieces));
    EXPECT_EQ(FilesIn(Out()), QStringList({"poster.png", "whole.png"}));
}

TEST_F(PosterResumeTest, PiecesOfAnotherPictureOrDamagedOnesAreThrownAway)
{
    const QString target = Out("poster.png");
    const QString pieces = target + QStringLiteral(".pieces");
    // Pieces of the same grid in other colours, kept under this target.
    const QStringList other = m_Poster + QStringList{"--palette", "fire", "--interior", "ff", "--threads", "1",
                                                     "--output", target};
    ASSERT_TRUE(KillMidway(other, pieces));
    const QStringList keptOther = QDir(pieces).entryList(QDir::Files);
    ASSERT_GE(keptOther.size(), 2);
    // A damaged piece and a file no run wrote beside them.
    QByteArray damaged = Bytes(pieces + QStringLiteral("/") + keptOther[0]);
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x40);
    ASSERT_TRUE(Write(pieces + QStringLiteral("/pieces-0"), damaged));
    ASSERT_TRUE(Write(pieces + QStringLiteral("/notes.txt"), "not a piece"));

    // The same grid and level, another digest.
    const ChildRun run = Render(m_Poster + QStringList{"--output", target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pieces));
    const ChildRun plain = Render(m_Poster + QStringList{"--format", "png", "--folder", Out()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const QString automatic = plain.out.trimmed();
    EXPECT_TRUE(Bytes(target) == Bytes(automatic)) << automatic.toStdString();
    EXPECT_EQ(PngCheckProblem(target.toStdString()), "");
}

TEST_F(PosterResumeTest, BandsJoinedInAnyOrderAreTheFileOfOneRun)
{
    const QStringList poster{"--no-profile", "--x", "-0.6", "--size", "1.3", "--width", "700", "--height", "3000",
                             "--compression", "4"};
    const ChildRun whole = Render(poster + QStringList{"--output", Out("whole.png")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    // 7 pieces over 4 bands, and over more bands than pieces.
    for (const int bands : {4, 9}) {
        SCOPED_TRACE(bands);
        QStringList files;
        for (int k = bands - 1; k >= 0; --k) {
            const QString file = Out(QStringLiteral("band%1of%2").arg(k).arg(bands));
            const ChildRun run = Render(poster + QStringList{"--band", QStringLiteral("%1/%2").arg(k).arg(bands),
                                                             "--threads", QString::number(1 + k % 3), "--output", file});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            files += file;
        }
        const QString joined = Out(QStringLiteral("joined%1.png").arg(bands));
        const ChildRun join = Render(QStringList{"--join"} + files + QStringList{"--output", joined});
        ASSERT_EQ(join.exitCode, 0) << join.err.toStdString();
        EXPECT_EQ(join.out.trimmed(), joined);
        EXPECT_TRUE(Bytes(joined) == Bytes(Out("whole.png")));
        EXPECT_EQ(PngCheckProblem(joined.toStdString()), "");
    }
}

// Below the double's resolution the deep renderer draws each band over the
// whole picture's exact view and approximation table: the bands, the kept
// run and the picture drawn whole through one stream are the same file.
TEST_F(PosterResumeTest, ADeepViewInBandsJoinsToTheFileOfOneRun)
{
    // 600 columns give pieces of 582 rows: four, the last short.
    // Beside a small copy of the set on the needle, deeper than a double
    // resolves across 600 columns.
    const QStringList poster{"--no-profile", "--deep", "on", "--x", "-1.99999999913827011875827476290869498",
                             "--y", "0", "--size", "1e-17", "--iterations", "1500", "--width", "600",
                             "--height", "1800"};
    const ChildRun whole = Render(poster + QStringList{"--format", "png", "--folder", Out()});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QString streamed = whole.out.trimmed();
    const QByteArray expected = Bytes(streamed);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(PngCheckProblem(streamed.toStdString()), "");
    // Deep enough that the doubles would not tell the pixels apart.
    const QImage image = QImage::fromData(expected);
    EXPECT_TRUE(image.text(QStringLiteral("Zentavo")).contains(QStringLiteral("ExactX=-1.99999999913827011875827476290869498")))
        << image.text(QStringLiteral("Zentavo")).toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);

    const ChildRun kept = Render(poster + QStringList{"--output", Out("kept.png")});
    ASSERT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_TRUE(Bytes(Out("kept.png")) == expected);

    QStringList files;
    for (int k = 0; k < 3; ++k) {
        const QString file = Out(QStringLiteral("deep%1of3").arg(k));
        const ChildRun run = Render(poster + QStringList{"--band", QStringLiteral("%1/3").arg(k), "--output", file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        files += file;
    }
    const ChildRun join = Render(QStringList{"--join"} + files + QStringList{"--output", Out("joined.png")});
    ASSERT_EQ(join.exitCode, 0) << join.err.toStdString();
    EXPECT_TRUE(Bytes(Out("joined.png")) == expected);
}

TEST_F(PosterResumeTest, BandsThatDoNotMakeOnePictureAreToldAndNothingIsWritten)
{
    const QStringList poster{"--no-profile", "--width", "700", "--height", "1990"};
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(Render(poster + QStringList{"--band", QStringLiteral("%1/3").arg(k), "--output",
                                              Out(QStringLiteral("b%1").arg(k))})
                      .exitCode,
                  0);
    ASSERT_EQ(Render(QStringList{"--no-profile", "--width", "700", "--height", "1991", "--band", "2/3", "--output",
                                 Out("other")})
                  .exitCode,
              0);
    QByteArray bytes = Bytes(Out("b1"));
    ASSERT_TRUE(Write(Out("short"), bytes.left(bytes.size() - 9)));
    bytes[bytes.size() - 40] = static_cast<char>(bytes[bytes.size() - 40] ^ 1);
    ASSERT_TRUE(Write(Out("flipped"), bytes));
    ASSERT_TRUE(Write(Out("text"), "Type=1\n"));

    const struct {
        const char* name;
        QStringList bands;
        const char* told;
    } cases[] = {
        {"missing", {"b0", "b2"}, "band 1 of 3 is missing"},
        {"repeated", {"b0", "b1", "b1", "b2"}, "are both band 1 of 3"},
        {"of another picture", {"b0", "b1", "other"}, "is a band of another picture"},
        {"cut short", {"b0", "short", "b2"}, "it ends too early"},
        {"damaged", {"b0", "flipped", "b2"}, "damaged"},
        {"no band file", {"b0", "text", "b2"}, "no band file"},
        {"no file", {"b0", "nothing", "b2"}, "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args{"--join"};
        for (const QString& band : c.bands)
            args += Out(band);
        const ChildRun run = Render(args + QStringList{"--output", Out("joined.png")});
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.told))) << lines[0].toStdString();
        EXPECT_FALSE(QFile::exists(Out("joined.png")));
    }
}

} // namespace
