// The profile file on any bytes, read as the program reads it: never a
// crash. Written back with every value it holds unchanged, the file keeps
// every byte; a text written under a key reads back as the same bytes
// from a copy of the file, beside every other key as it was.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "profile/ProfileIniFormat.h"
#include "profile/QSettingsProfile.h"

namespace {

// Sections a written key goes to: the program's own, ones that seeds hold,
// the name QSettings keeps apart ("General") and one inside another.
const char* const SECTIONS[] = {"Zentavo", "Other", "General", "general", "Other/Sec", "Fuzz"};
const char* const KEYS[] = {"Size", "Type", "K", "Key", "a"};

QString FolderPath()
{
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    return folder.path();
}

// Each case reads files of names of its own: QSettings keeps what it read
// and wrote of a path for the next QSettings on it, which would then not
// read the file at all.
QString NewPath()
{
    static unsigned long count = 0;
    return FolderPath() + QStringLiteral("/p%1.conf").arg(++count);
}

void Store(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

QByteArray Load(const QString& path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Every key QSettings lists, with the text it reads under it (nothing for
// a key it lists but cannot look up, as one with "//" in it).
QMap<QString, QVariant> Keys(QSettings& settings)
{
    QMap<QString, QVariant> keys;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        keys.insert(key, value.isValid() ? QVariant(ProfileValueText(value)) : QVariant());
    }
    return keys;
}

// The key a lookup of a listed key reaches: QSettings drops empty parts of
// a key it is asked for, so one listed with "//" in it (from a section
// whose name ends in a backslash) reads whatever is written under the
// same key without them.
QString LookedUp(const QString& key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const char* const section = SECTIONS[in.Byte() % std::size(SECTIONS)];
    const char* const key = KEYS[in.Byte() % std::size(KEYS)];
    // The text written: up to the first zero byte of the next part of the
    // input, as a C string; the file is the rest, zero bytes too.
    const std::size_t textSize = in.Byte() % 32;
    const std::size_t used = size < 3 ? size : 3;
    const std::size_t textEnd = used + textSize < size ? used + textSize : size;
    std::string text(reinterpret_cast<const char*>(data) + used, textEnd - used);
    text = text.substr(0, text.find('\0'));
    const QByteArray file(reinterpret_cast<const char*>(data) + textEnd, static_cast<qsizetype>(size - textEnd));

    const QString path = NewPath();
    Store(path, file);
    QMap<QString, QVariant> before;
    {
        QSettings settings(path, ProfileIniFormat());
        FUZZ_CHECK(settings.status() == QSettings::NoError);
        before = Keys(settings);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (it.value().isValid())
                settings.setValue(it.key(), it.value());
        }
        settings.sync();
        FUZZ_CHECK(settings.status() == QSettings::NoError);
    }
    FUZZ_CHECK(Load(path) == file);

    {
        CQSettingsProfile profile(path);
        FUZZ_CHECK(!profile.ReadProblem());
        FUZZ_CHECK(profile.WriteProfileString(section, key, text.c_str()));
    }
    const QString copy = NewPath();
    Store(copy, Load(path));
    {
        CQSettingsProfile profile(copy);
        FUZZ_CHECK(!profile.ReadProblem());
        FUZZ_CHECK(profile.GetProfileString(section, key, "\x01missing") == text);
    }
    {
        QSettings settings(copy, ProfileIniFormat());
        FUZZ_CHECK(settings.status() == QSettings::NoError);
        QMap<QString, QVariant> expected = before;
        const QString written = QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(key);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (LookedUp(it.key()) == written)
                it.value() = ProfileTextFromBytes(text);
        }
        expected.insert(written, ProfileTextFromBytes(text));
        FUZZ_CHECK(Keys(settings) == expected);
    }
    QFile::remove(path);
    QFile::remove(copy);
    return 0;
}
