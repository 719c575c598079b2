#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "profile/QSettingsProfile.h"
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

    QTemporaryDir m_Dir;
};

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

} // namespace
