#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <ostream>
#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "profile/QSettingsProfile.h"
#include "profile/ProfileIniFormat.h"
#include "tests/support/FileRewrites.h"
#include "tests/support/HangWatch.h"
#include "fractal/ExactView.h"
#include "fractal/FractalSettings.h"

namespace {

class QSettingsProfileTest : public testing::Test {
protected:
    QString IniPath() const { return m_Dir.filePath(QStringLiteral("Zentavo.ini")); }

    // What another reader of the file sees, e.g. a second program start.
    QVariant ReadBack(const QString& key) const
    {
        QSettings other(IniPath(), QSettings::IniFormat);
        return other.value(key);
    }

    void WriteRaw(const QByteArray& ini) const
    {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    QByteArray ReadRaw(const QString& path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    QTemporaryDir m_Dir;
};

QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(ZENTAVO_PROFILE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

std::string NumberedKey(const char* prefix, std::size_t n)
{
    std::string key(prefix);
    key += std::to_string(n);
    return key;
}

// What the file holds, byte for byte, shown so that a difference can be seen.
std::string Shown(const QByteArray& bytes)
{
    std::string out;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\n') {
            out += "\\n\n";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += ch;
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

TEST_F(QSettingsProfileTest, WritesReachTheFileAtOnce)
{
    CQSettingsProfile profile(IniPath());
    EXPECT_TRUE(profile.WriteProfileInt("Zentavo", "Type", 3));
    EXPECT_TRUE(profile.WriteProfileString("Zentavo", "Function", "z = z / (c - 1)"));
    EXPECT_TRUE(profile.WriteProfileString("Zentavo", "SavingFolder", "/tmp/Bilder \xC3\xA4"));

    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/Type")).toInt(), 3);
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/Function")).toString(), QStringLiteral("z = z / (c - 1)"));

    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Type", 0), 3);
    EXPECT_EQ(profile.GetProfileString("Zentavo", "SavingFolder", ""), "/tmp/Bilder \xC3\xA4");
}

TEST_F(QSettingsProfileTest, MissingKeysAndTextsThatAreNoNumberGiveTheDefault)
{
    WriteRaw("[Zentavo]\nType=abc\nPercentage= 150 \nColor=-5\nHuge=99999999999\n");
    CQSettingsProfile profile(IniPath());
    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Missing", 42), 42);
    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Type", 7), 7);
    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Percentage", 0), 150);
    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Color", 0), -5);
    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Huge", 1), 1);
    EXPECT_EQ(profile.GetProfileString("Zentavo", "Missing", "fallback"), "fallback");
    EXPECT_EQ(profile.GetProfileString("Other", "Type", ""), "");
}

TEST_F(QSettingsProfileTest, HandWrittenTextWithCommasIsKeptWhole)
{
    WriteRaw("[Zentavo]\nFunction=z = z * (1, 2) + c\n");
    CQSettingsProfile profile(IniPath());
    EXPECT_EQ(profile.GetProfileString("Zentavo", "Function", ""), "z = z * (1, 2) + c");
}

TEST_F(QSettingsProfileTest, SettingsLoadLeavesAllElevenKeysInTheFile)
{
    WriteRaw("[Zentavo]\nSize=1.5abc\nType=1\n");
    FractalSettings settings;
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(settings, profile);
    }
    EXPECT_EQ(settings.Size, 1.5);
    EXPECT_EQ(settings.Type, 1);

    QSettings other(IniPath(), QSettings::IniFormat);
    other.beginGroup(QStringLiteral("Zentavo"));
    EXPECT_EQ(other.childKeys().size(), 11);
    EXPECT_EQ(other.value(QStringLiteral("Size")).toString(), QStringLiteral("1.5abc"));
    EXPECT_EQ(other.value(QStringLiteral("Bound")).toString(), QStringLiteral("2.000000"));
    EXPECT_EQ(other.value(QStringLiteral("Constant")).toString(), QStringLiteral("0.000000 + 0.000000i"));
    EXPECT_EQ(other.value(QStringLiteral("Color")).toInt(), 2031616);
}

TEST_F(QSettingsProfileTest, AProfileThatCannotBeStoredReportsTheWriteAsFailed)
{
    // A plain file where the profile's folder should be: nothing can be
    // stored there, not even by root.
    const QString blocker = m_Dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CQSettingsProfile profile(blocker + QStringLiteral("/Zentavo.ini"));
    EXPECT_FALSE(profile.WriteProfileInt("Zentavo", "Type", 1));
    EXPECT_FALSE(profile.WriteProfileString("Zentavo", "Function", "z = c"));
}

// The settings load writes all eleven keys, and the file is written anew once
// for all of them; after it every write reaches the file at once.
TEST_F(QSettingsProfileTest, TheLoadRewritesTheFileOnceAndLaterWritesEachAtOnce)
{
    WriteRaw("[Zentavo]\nSize=1.5abc\nJunk=1\n");
    CFileRewrites rewrites(m_Dir.path().toStdString(), "Zentavo.ini");
    ASSERT_TRUE(rewrites.Ok());
    CQSettingsProfile profile(IniPath());
    FractalSettings settings;
    LoadSettings(settings, profile);
    EXPECT_EQ(rewrites.Count(), 1);
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/Bound")).toString(), QStringLiteral("2.000000"));
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/Size")).toString(), QStringLiteral("1.5abc"));

    EXPECT_TRUE(profile.WriteProfileString("Zentavo", "Size", "3.000000"));
    EXPECT_EQ(rewrites.Count(), 2);
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/Size")).toString(), QStringLiteral("3.000000"));
    EXPECT_TRUE(profile.WriteProfileInt("Zentavo", "SavingMode", 1));
    EXPECT_EQ(rewrites.Count(), 3);
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/SavingMode")).toInt(), 1);
}

// A later start finds every key as the load writes it: the file is not
// written anew at all, and stays byte for byte. A key whose text the load
// changes still reaches the file, and a command's write outside the batch
// goes to the file even when the text is the one it holds.
TEST_F(QSettingsProfileTest, ALoadThatChangesNothingLeavesTheFileUnwritten)
{
    WriteRaw("[Zentavo]\nSize=1.5abc\nJunk=1\n");
    FractalSettings settings;
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(settings, profile);
    }
    const QByteArray complete = ReadRaw(IniPath());
    CFileRewrites rewrites(m_Dir.path().toStdString(), "Zentavo.ini");
    ASSERT_TRUE(rewrites.Ok());
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(settings, profile);
        EXPECT_EQ(rewrites.Count(), 0);
        EXPECT_EQ(ReadRaw(IniPath()), complete);
        EXPECT_TRUE(profile.WriteProfileString("Zentavo", "Bound", "2.000000"));
        EXPECT_EQ(rewrites.Count(), 1);
    }

    QByteArray edited = complete;
    edited.replace("Percentage=200", "Percentage=0200");
    ASSERT_NE(edited, complete);
    WriteRaw(edited);
    CFileRewrites later(m_Dir.path().toStdString(), "Zentavo.ini");
    ASSERT_TRUE(later.Ok());
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(settings, profile);
    }
    EXPECT_EQ(later.Count(), 1);
    EXPECT_EQ(ReadRaw(IniPath()), complete);
}

TEST_F(QSettingsProfileTest, FirstStartWritesTheFileAsItAlwaysWas)
{
    FractalSettings settings;
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(settings, profile);
    }
    EXPECT_EQ(Shown(ReadRaw(IniPath())), Shown(Fixture("first-start.conf")));
}

// A hand-edited profile: texts that are not UTF-8, commas, blanks around
// "=", line ends of both kinds, a quoted number, keys the program does not
// know, a comment. The load writes every line back exactly as it stood,
// where it stood; only the keys it adds are new, each before the first key
// that sorts after it.
TEST_F(QSettingsProfileTest, TheLoadWritesEveryTextBackByteForByte)
{
    WriteRaw(Fixture("hand-edited.conf"));
    FractalSettings settings;
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(settings, profile);
    }
    EXPECT_EQ(Shown(ReadRaw(IniPath())), Shown(Fixture("hand-edited.after-load.conf")));
    EXPECT_EQ(settings.Function, "z = z * z + c \xff\xfe");
    EXPECT_EQ(settings.SavingFolder, "/home/user/a,b");
    EXPECT_EQ(settings.Constant.re, 0.3);
    EXPECT_EQ(settings.Constant.im, -0.5);
    EXPECT_EQ(settings.Size, 1.5);
    EXPECT_EQ(settings.Type, 1);

    // A second start finds the same file and changes nothing.
    {
        CQSettingsProfile profile(IniPath());
        FractalSettings again;
        LoadSettings(again, profile);
        EXPECT_EQ(again.Function, settings.Function);
        EXPECT_EQ(profile.GetProfileString("Zentavo", "Constant", ""), "0.3 - 0.5i\xe9");
    }
    EXPECT_EQ(Shown(ReadRaw(IniPath())), Shown(Fixture("hand-edited.after-load.conf")));
}

// The texts the program writes come out as QSettings' own INI writer writes
// them, quotes and escapes included, so every file looks as it always has;
// and each reads back as it was written.
TEST_F(QSettingsProfileTest, NewTextsAreWrittenAsQSettingsWritesThem)
{
    const char* const texts[] = {
        "2.000000", "-0.750000", "0.300000 -0.500000i", "z = z * z + c", "z = (z + c), z", "/home/user/a,b",
        "C:\\Pictures\\new", " leading", "trailing ", "say \"hi\"; done", "@home", "@@", "tab\there",
        "line\nbreak", "bell\x07" "1f", "\x7f", "caf\xc3\xa9 \xf0\x9f\x98\x80", "semi;colon", "", "[x]", "#x"};
    const QString ours = m_Dir.filePath(QStringLiteral("ours.conf"));
    const QString theirs = m_Dir.filePath(QStringLiteral("theirs.conf"));
    {
        CQSettingsProfile profile(ours);
        QSettings qt(theirs, QSettings::IniFormat);
        std::size_t n = 0;
        for (const char* text : texts) {
            const std::string key = NumberedKey("Key", n++);
            ASSERT_TRUE(profile.WriteProfileString("Zentavo", key.c_str(), text));
            qt.setValue(QStringLiteral("Zentavo/") + QString::fromStdString(key), QString::fromUtf8(text));
        }
        ASSERT_TRUE(profile.WriteProfileInt("Zentavo", "Number", -42));
        qt.setValue(QStringLiteral("Zentavo/Number"), -42);
        qt.sync();
    }
    EXPECT_EQ(Shown(ReadRaw(ours)), Shown(ReadRaw(theirs)));

    CQSettingsProfile again(ours);
    std::size_t n = 0;
    for (const char* text : texts) {
        const std::string key = NumberedKey("Key", n++);
        EXPECT_EQ(again.GetProfileString("Zentavo", key.c_str(), "missing"), text) << key;
    }
    EXPECT_EQ(again.GetProfileInt("Zentavo", "Number", 0), -42);
}

// Any bytes at all, UTF-8 or not, come back from the file as they went in.
TEST_F(QSettingsProfileTest, TextsThatAreNotUtf8ComeBackAsTheSameBytes)
{
    std::mt19937 rng(20240605);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 40);
    std::vector<std::string> texts = {"\xff", "a\x80" "b", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80",
                                      "\xe2\x82", "\xc3\xa9\xa9", "end\xc3"};
    for (int k = 0; k < 300; ++k) {
        std::string text;
        for (int n = length(rng); n > 0; --n)
            text += static_cast<char>(byte(rng));
        texts.push_back(text);
    }
    {
        CQSettingsProfile profile(IniPath());
        for (std::size_t k = 0; k < texts.size(); ++k)
            ASSERT_TRUE(profile.WriteProfileString("Zentavo", NumberedKey("T", k).c_str(), texts[k].c_str()));
    }
    const QByteArray file = ReadRaw(IniPath());
    EXPECT_TRUE(file.contains("T0=\xff\n")) << Shown(file.left(200));
    EXPECT_TRUE(file.contains("T2=\xed\xa0\x80\n"));
    CQSettingsProfile again(IniPath());
    for (std::size_t k = 0; k < texts.size(); ++k)
        EXPECT_EQ(again.GetProfileString("Zentavo", NumberedKey("T", k).c_str(), "missing"), texts[k]) << k;
}

// What the first rewrite of a hand-edited file changes: only the values
// written and the keys added. Everything else keeps its bytes; new lines
// take the file's own line end.
struct RewriteCase {
    const char* name;
    QByteArray before;
    std::vector<std::pair<const char*, const char*>> writes;  // Zentavo keys and their texts, in one batch
    QByteArray after;
};

void PrintTo(const RewriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class RewriteTest : public QSettingsProfileTest, public testing::WithParamInterface<RewriteCase> {};

TEST_P(RewriteTest, ChangesOnlyWhatIsWritten)
{
    const RewriteCase& c = GetParam();
    WriteRaw(c.before);
    {
        CQSettingsProfile profile(IniPath());
        profile.BeginBatch();
        for (const auto& [key, text] : c.writes)
            ASSERT_TRUE(profile.WriteProfileString("Zentavo", key, text));
        EXPECT_TRUE(profile.EndBatch());
    }
    EXPECT_EQ(Shown(ReadRaw(IniPath())), Shown(c.after));
    // What was written reads back.
    CQSettingsProfile again(IniPath());
    for (const auto& [key, text] : c.writes)
        EXPECT_EQ(again.GetProfileString("Zentavo", key, "missing"), text) << key;
}

const RewriteCase REWRITE_CASES[] = {
    {"ByteOrderMarkStays", "\xEF\xBB\xBF[Zentavo]\nSize=1.000000\n", {{"Size", "3.000000"}},
     "\xEF\xBB\xBF[Zentavo]\nSize=3.000000\n"},
    {"CommentsStay", "; mine\n[Zentavo]\n; the size\nSize=1.000000\n;last\n", {{"Size", "3.000000"}},
     "; mine\n[Zentavo]\n; the size\nSize=3.000000\n;last\n"},
    {"LinesWithoutEqualsStay", "[Zentavo]\njust words\n\n  \nSize=1.000000\n=no key\n", {{"Size", "3.000000"}},
     "[Zentavo]\njust words\n\n  \nSize=3.000000\n=no key\n"},
    {"ASectionWithABackslashStaysWhole", "[Other\\Sec]\nKey=v\n[Zentavo]\nSize=1.000000\n", {{"Type", "1"}},
     "[Other\\Sec]\nKey=v\n[Zentavo]\nSize=1.000000\nType=1\n"},
    {"KeysBeforeAnySectionGetNoHeader", "top=1\n[Zentavo]\nSize=1.000000\n", {{"Size", "3.000000"}},
     "top=1\n[Zentavo]\nSize=3.000000\n"},
    {"BlanksAroundTheValueStay", "[Zentavo]\nSize =  1.000000 \t\nType\t=0\n", {{"Size", "3.000000"}, {"Type", "1"}},
     "[Zentavo]\nSize =  3.000000 \t\nType\t=1\n"},
    {"NewKeysTakeTheFilesCrLf", "[Zentavo]\r\nSize=1.000000\r\n", {{"Size", "3.000000"}, {"Type", "1"}},
     "[Zentavo]\r\nSize=3.000000\r\nType=1\r\n"},
    {"ANewSectionTakesTheFilesCrLf", "[Other]\r\nK=v\r\n", {{"Size", "3.000000"}},
     "[Other]\r\nK=v\r\n\r\n[Zentavo]\r\nSize=3.000000\r\n"},
    {"EachLineKeepsItsOwnLineEnd", "[Zentavo]\nBound=2\r\nSize=1.000000\r\nType=0\n", {{"Size", "3.000000"}, {"Color", "5"}},
     "[Zentavo]\nBound=2\r\nColor=5\nSize=3.000000\r\nType=0\n"},
    {"ALastLineWithoutLineEndGetsOneOnlyWhenFollowed", "[Zentavo]\nSize=1.000000", {{"Size", "3.000000"}},
     "[Zentavo]\nSize=3.000000"},
    {"ALastLineWithoutLineEndBeforeANewKey", "[Zentavo]\r\nSize=1.000000", {{"Type", "1"}},
     "[Zentavo]\r\nSize=1.000000\r\nType=1\r\n"},
    {"ANewKeyGoesBeforeTheFirstThatSortsAfterIt", "[Zentavo]\nType=0\nBound=2.000000\nXPos=1\n", {{"Size", "3.000000"}},
     "[Zentavo]\nSize=3.000000\nType=0\nBound=2.000000\nXPos=1\n"},
    {"TheLastOfEqualKeysIsTheOneWritten", "[Zentavo]\nSize=1.0\nSize=2.0\n", {{"Size", "3.000000"}},
     "[Zentavo]\nSize=1.0\nSize=3.000000\n"},
    {"ASectionInTwoPartsKeepsBoth", "[Zentavo]\nSize=1\n[Other]\nK=v\n[Zentavo]\nType=0\n",
     {{"Size", "3.000000"}, {"Type", "1"}, {"XPos", "0.5"}},
     "[Zentavo]\nSize=3.000000\n[Other]\nK=v\n[Zentavo]\nType=1\nXPos=0.5\n"},
    {"AnEmptyFileGetsQSettingsLines", "", {{"Size", "3.000000"}, {"Function", "z = z * z + c"}},
     "[Zentavo]\nFunction=\"z = z * z + c\"\nSize=3.000000\n"},
    {"ANewSectionAfterABlankLineGetsNoSecondOne", "[Other]\nK=v\n\n", {{"Size", "3.000000"}},
     "[Other]\nK=v\n\n[Zentavo]\nSize=3.000000\n"},
};

INSTANTIATE_TEST_SUITE_P(HandEdited, RewriteTest, testing::ValuesIn(REWRITE_CASES),
                         [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

// Profiles that cannot be used, in ways that stop root too: a folder or a
// FIFO in the file's place, the file behind a link to something that
// cannot be read, a file far bigger than any profile, its folder under a
// regular file or under /proc/self. And a file whose read fails while it
// could be written, as no file permission can stop root: its read made to
// fail through the probe, or, for a user other than root, by taking its
// read permission away; or read with too little memory left for what
// QSettings does with it.
struct UnusableCase {
    const char* name;
    bool bReading;       // the problem shows when reading, not only when writing
    const char* reason;  // what the problem says, where it is always the same
};

void PrintTo(const UnusableCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr const char* PROBE_REASON = "the probe could not read it";

class UnusableProfileTest : public QSettingsProfileTest,
                            public testing::WithParamInterface<UnusableCase> {
protected:
    void TearDown() override
    {
        CQSettingsProfile::SetReadProbe({});
        SetProfileMemoryRequest({});
    }

    QString MakeUnusable()
    {
        const std::string name = GetParam().name;
        if (name == "FolderInItsPlace") {
            EXPECT_TRUE(QDir().mkpath(IniPath()));
            return IniPath();
        }
        if (name == "FifoInItsPlace") {
            EXPECT_EQ(::mkfifo(QFile::encodeName(IniPath()).constData(), 0666), 0);
            return IniPath();
        }
        if (name == "LinkToUnreadableFile") {
            EXPECT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), IniPath()));
            return IniPath();
        }
        if (name == "FarBiggerThanAnyProfile") {
            // Sparse: as big as the one that ran out of memory, and cheap.
            WriteRaw("[Zentavo]\nType=1\n");
            EXPECT_TRUE(QFile::resize(IniPath(), qint64(1070) << 20));
            return IniPath();
        }
        if (name == "ReadFailsWhereAWriteWouldNot") {
            WriteRaw("[Zentavo]\nType=1\n");
            CQSettingsProfile::SetReadProbe([](const QString&) { return QString::fromLatin1(PROBE_REASON); });
            return IniPath();
        }
        if (name == "TooLittleMemoryForWhatWasRead") {
            WriteRaw("[Zentavo]\nType=1\n");
            SetProfileMemoryRequest([](std::size_t) { return false; });
            return IniPath();
        }
        if (name == "NoReadPermission") {
            WriteRaw("[Zentavo]\nType=1\n");
            EXPECT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::WriteOwner));
            return IniPath();
        }
        if (name == "PathThroughARegularFile") {
            const QString file = m_Dir.filePath(QStringLiteral("plain-file"));
            QFile plain(file);
            EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
            return file + QStringLiteral("/Zentavo.ini");
        }
        return QStringLiteral("/proc/self/zentavo-test/Zentavo.ini");
    }
};

TEST_P(UnusableProfileTest, SaysOnceWhyAndWritesNothing)
{
    if (std::string(GetParam().name) == "NoReadPermission" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads the file all the same; ReadFailsWhereAWriteWouldNot stands for it";
    const QString path = MakeUnusable();
    const QFileInfo before(path);
    const QByteArray bytesBefore = before.isFile() && before.size() < 4096 ? ReadRaw(path) : QByteArray();
    std::vector<CQSettingsProfile::Problem> told;
    {
        // A FIFO once made QSettings wait for ever before the check ran.
        const CHangWatch watch("opening the profile", std::chrono::seconds(20));
        CQSettingsProfile profile(path);
        EXPECT_EQ(profile.ReadProblem().has_value(), GetParam().bReading);
        if (profile.ReadProblem()) {
            EXPECT_EQ(profile.ReadProblem()->path, path);
            EXPECT_FALSE(profile.ReadProblem()->reason.isEmpty());
        }
        FractalSettings settings;
        LoadSettings(settings, profile);
        EXPECT_EQ(settings.Size, 2.0);
        EXPECT_EQ(settings.Type, 0);
        profile.SetProblemHandler([&told](const CQSettingsProfile::Problem& problem) { told.push_back(problem); });
        EXPECT_FALSE(profile.WriteProfileInt("Zentavo", "Type", 2));
        EXPECT_FALSE(profile.WriteProfileString("Zentavo", "Size", "1.000000"));
        // What is set still holds while the program runs.
        EXPECT_EQ(profile.GetProfileInt("Zentavo", "Type", 0), 2);
        EXPECT_EQ(profile.GetProfileString("Zentavo", "Size", ""), "1.000000");
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().path, path);
    EXPECT_EQ(told.front().bReading, GetParam().bReading);
    EXPECT_FALSE(told.front().reason.isEmpty());
    if (GetParam().reason != nullptr) {
        EXPECT_EQ(told.front().reason.toStdString(), GetParam().reason);
    }
    // Whatever stood there is left as it was.
    const QFileInfo after(path);
    EXPECT_EQ(after.exists(), before.exists());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isFile(), before.isFile());
    EXPECT_EQ(after.size(), before.size());
    if (before.isDir()) {
        EXPECT_TRUE(QDir(path).isEmpty());
    }
    if (!bytesBefore.isEmpty()) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ReadRaw(path), bytesBefore);
    }
    EXPECT_EQ(QDir(m_Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              path.startsWith(m_Dir.path()) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnusableProfileTest,
                         testing::Values(UnusableCase{"FolderInItsPlace", true, "it is a folder"},
                                         UnusableCase{"FifoInItsPlace", true, "it is not a regular file"},
                                         UnusableCase{"LinkToUnreadableFile", true, nullptr},
                                         UnusableCase{"FarBiggerThanAnyProfile", true,
                                                      "it is larger than 1 MiB, far more than any profile"},
                                         UnusableCase{"ReadFailsWhereAWriteWouldNot", true, PROBE_REASON},
                                         UnusableCase{"TooLittleMemoryForWhatWasRead", true,
                                                      "there is not enough memory to read it"},
                                         UnusableCase{"NoReadPermission", true, nullptr},
                                         UnusableCase{"PathThroughARegularFile", false, nullptr},
                                         UnusableCase{"UnderProcSelf", false, nullptr}),
                         [](const testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

// Up to the limit a file is read as a profile, however big.
TEST_F(QSettingsProfileTest, AFileJustBelowTheLimitIsRead)
{
    QByteArray ini = "[Zentavo]\nType=3\n";
    ini += QByteArray(CQSettingsProfile::MAX_PROFILE_BYTES - ini.size() - 1, ';');
    ini += '\n';
    ASSERT_EQ(ini.size(), CQSettingsProfile::MAX_PROFILE_BYTES);
    WriteRaw(ini);
    CQSettingsProfile profile(IniPath());
    EXPECT_FALSE(profile.ReadProblem().has_value());
    EXPECT_EQ(profile.GetProfileInt("Zentavo", "Type", 0), 3);
}

// The user's own profile is the file QSettings keeps for the program's
// organisation and name, looked at before it is read: a FIFO there is told.
TEST_F(QSettingsProfileTest, TheUsersProfileIsWhereQSettingsKeepsItAndLookedAtFirst)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_Dir.filePath(QStringLiteral("config")))));
    const QString expected = QSettings(ProfileIniFormat(), QSettings::UserScope,
                                       QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("Zentavo"))
                                 .fileName();
    {
        CQSettingsProfile user;
        EXPECT_EQ(user.FileName(), expected);
        EXPECT_TRUE(user.WriteProfileInt("Zentavo", "Type", 1));
    }
    EXPECT_TRUE(QFileInfo(expected).isFile());
    ASSERT_TRUE(QFile::remove(expected));
    ASSERT_EQ(::mkfifo(QFile::encodeName(expected).constData(), 0666), 0);
    {
        const CHangWatch watch("opening the user's profile", std::chrono::seconds(20));
        CQSettingsProfile user;
        ASSERT_TRUE(user.ReadProblem().has_value());
        EXPECT_EQ(user.ReadProblem()->path, expected);
        EXPECT_EQ(user.ReadProblem()->reason, QStringLiteral("it is not a regular file"));
    }
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(QSettingsProfileTest, AProfileThatWorksHasNoProblem)
{
    WriteRaw("[Zentavo]\nType=1\n");
    CQSettingsProfile profile(IniPath());
    bool bTold = false;
    profile.SetProblemHandler([&bTold](const CQSettingsProfile::Problem&) { bTold = true; });
    EXPECT_FALSE(profile.ReadProblem().has_value());
    EXPECT_TRUE(profile.WriteProfileInt("Zentavo", "Type", 2));
    EXPECT_FALSE(bTold);
    // No profile yet is no problem either: the first start makes it.
    CQSettingsProfile fresh(m_Dir.filePath(QStringLiteral("sub/new.ini")));
    EXPECT_FALSE(fresh.ReadProblem().has_value());
    EXPECT_TRUE(fresh.WriteProfileInt("Zentavo", "Type", 2));
}

} // namespace

namespace {

// The keys after the eleven are read and never written back: a profile
// whose new settings were never changed keeps its bytes through starts and
// Settings OKs that change only the Parts' settings.
TEST_F(QSettingsProfileTest, AProfileWhoseNewSettingsNeverChangedKeepsItsBytes)
{
    // A start, then a Settings OK that changes the colour and the zoom rate
    // and one that changes them back: with the new settings' writes and
    // with the Parts' writes alone.
    const auto run = [this](const QByteArray& start, bool bNewWrites) {
        WriteRaw(start);
        FractalSettings previous;
        CQSettingsProfile profile(IniPath());
        LoadSettings(previous, profile);
        FractalSettings settings = previous;
        settings.Color = 0x00FF00;
        settings.Percentage = 300;
        for (int pass = 0; pass < 2; ++pass) {
            KeepExactView(previous, settings);
            SaveDrawingSettings(settings, profile);
            if (bNewWrites)
                SaveChangedSettings(previous, settings, profile);
            std::swap(previous, settings);
        }
        return ReadRaw(IniPath());
    };
    for (const char* fixture : {"first-start.conf", "hand-edited.conf"}) {
        SCOPED_TRACE(fixture);
        EXPECT_EQ(Shown(run(Fixture(fixture), true)), Shown(run(Fixture(fixture), false)));
    }
    EXPECT_EQ(Shown(run(Fixture("first-start.conf"), true)), Shown(Fixture("first-start.conf")));
}

// Exact texts of hundreds of digits go to the file and come back whole.
TEST_F(QSettingsProfileTest, ExactTextsOfHundredsOfDigitsComeBackWhole)
{
    std::string x = "-0.7436438870371587";
    std::string y = "0.13182590420531197";
    for (int i = 0; i < 600; ++i) {
        x += static_cast<char>('0' + (i * 7 + 3) % 10);
        y += static_cast<char>('0' + (i * 3 + 1) % 10);
    }
    const std::string size = "2.5e-1000";
    FractalSettings previous;
    FractalSettings settings;
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(previous, profile);
        settings = previous;
        settings.DeepZoom = true;
        settings.Iterations = 263010;
        settings.ExactX = x;
        settings.ExactY = y;
        settings.ExactSize = size;
        ASSERT_TRUE(ReadDecimalText(x, &settings.ExactX, &settings.XPos));
        ASSERT_TRUE(ReadDecimalText(y, &settings.ExactY, &settings.YPos));
        ASSERT_TRUE(ReadDecimalText(size, &settings.ExactSize, &settings.Size));
        SaveDrawingSettings(settings, profile);
        SaveChangedSettings(previous, settings, profile);
    }
    FractalSettings restarted;
    {
        CQSettingsProfile profile(IniPath());
        LoadSettings(restarted, profile);
    }
    EXPECT_TRUE(restarted.DeepZoom);
    EXPECT_EQ(restarted.Iterations, 263010);
    EXPECT_EQ(restarted.ExactX, x);
    EXPECT_EQ(restarted.ExactY, y);
    EXPECT_EQ(restarted.ExactSize, size);
    EXPECT_TRUE(SameDouble(restarted.XPos, settings.XPos));
    EXPECT_TRUE(SameDouble(restarted.YPos, settings.YPos));
    EXPECT_EQ(restarted.Size, 0.0);
    // The Parts' keys hold what they always would.
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/XPos")).toString(), QStringLiteral("-0.743644"));
    EXPECT_EQ(ReadBack(QStringLiteral("Zentavo/ExactX")).toString().toStdString(), x);
}

} // namespace
