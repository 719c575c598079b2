#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <random>
#include <string>
#include <vector>

#include "profile/QSettingsProfile.h"
#include "tests/support/FileRewrites.h"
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
// know. The load writes every text back exactly as it stood; only the keys
// it adds are new, and the lines come in QSettings' order.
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

// Profiles that cannot be used, in ways that stop root too: a folder in
// the file's place, the file behind a link to something that cannot be read,
// its folder under a regular file or under /proc/self.
struct UnusableCase {
    const char* name;
    bool bReading;  // the problem shows when reading, not only when writing
};

class UnusableProfileTest : public QSettingsProfileTest,
                            public testing::WithParamInterface<UnusableCase> {
protected:
    QString MakeUnusable()
    {
        const std::string name = GetParam().name;
        if (name == "FolderInItsPlace") {
            EXPECT_TRUE(QDir().mkpath(IniPath()));
            return IniPath();
        }
        if (name == "LinkToUnreadableFile") {
            EXPECT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), IniPath()));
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
    const QString path = MakeUnusable();
    const QFileInfo before(path);
    std::vector<CQSettingsProfile::Problem> told;
    {
        CQSettingsProfile profile(path);
        EXPECT_EQ(profile.ReadProblem().has_value(), GetParam().bReading);
        if (profile.ReadProblem()) {
            EXPECT_EQ(profile.ReadProblem()->path, path);
            EXPECT_FALSE(profile.ReadProblem()->reason.isEmpty());
        }
        FractalSettings settings;
        LoadSettings(settings, profile);
        EXPECT_EQ(settings.Size, 2.0);
        profile.SetProblemHandler([&told](const CQSettingsProfile::Problem& problem) { told.push_back(problem); });
        EXPECT_FALSE(profile.WriteProfileInt("Zentavo", "Type", 2));
        EXPECT_FALSE(profile.WriteProfileString("Zentavo", "Size", "1.000000"));
        // What is set still holds while the program runs.
        EXPECT_EQ(profile.GetProfileInt("Zentavo", "Type", 0), 2);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().path, path);
    EXPECT_EQ(told.front().bReading, GetParam().bReading);
    EXPECT_FALSE(told.front().reason.isEmpty());
    // Whatever stood there is left as it was.
    const QFileInfo after(path);
    EXPECT_EQ(after.exists(), before.exists());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    if (before.isDir()) {
        EXPECT_TRUE(QDir(path).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, UnusableProfileTest,
                         testing::Values(UnusableCase{"FolderInItsPlace", true},
                                         UnusableCase{"LinkToUnreadableFile", true},
                                         UnusableCase{"PathThroughARegularFile", false},
                                         UnusableCase{"UnderProcSelf", false}),
                         [](const testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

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
