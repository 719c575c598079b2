// What `cmake --install` gives the desktop: the entry, the document type
// ".ztv" and the icons it names.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "tests/support/DesktopEntryText.h"

namespace {

// The macro is a string literal, joined to the path at compile time, so the test reads the source
// tree and not an installed copy.
QString DesktopDir()
{
    return QStringLiteral(ZENTAVO_SOURCE_DIR "/app/desktop");
}

} // namespace

// Walks the XML once and keeps the value of each element of interest. A repeated element
// overwrites the earlier value, so the last one is what gets compared.
TEST(DesktopFiles, DocumentTypeIsZtvWithItsName)
{
    const QByteArray xml = ReadAll(DesktopDir() + QStringLiteral("/zentavo-mime.xml"));
    ASSERT_FALSE(xml.isEmpty());
    QXmlStreamReader reader(xml);
    QString type, glob, comment, icon;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("mime-type"))
            type = reader.attributes().value(QLatin1String("type")).toString();
        else if (reader.name() == QLatin1String("glob"))
            glob = reader.attributes().value(QLatin1String("pattern")).toString();
        else if (reader.name() == QLatin1String("icon"))
            icon = reader.attributes().value(QLatin1String("name")).toString();
        else if (reader.name() == QLatin1String("comment"))
            comment = reader.readElementText();
    }
    // The loop also ends on malformed XML, because atEnd turns true on an error; this check tells
    // the two endings apart.
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-zentavo-document"));
    EXPECT_EQ(glob, QStringLiteral("*.ztv"));
    EXPECT_EQ(comment, QStringLiteral("Zentavo Document"));
    EXPECT_EQ(icon, QStringLiteral("application-x-zentavo-document"));
}

TEST(DesktopFiles, EntryOpensZtvFilesAndItsIconsExistAtEverySize)
{
    const QByteArray entry = ReadAll(DesktopDir() + QStringLiteral("/zentavo.desktop.in"));
    ASSERT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(EntryValue(entry, "Type"), QStringLiteral("Application"));
    EXPECT_EQ(EntryValue(entry, "Name"), QStringLiteral("Zentavo"));
    // Split at semicolons so that the type must match a whole entry, not part of a longer one; a
    // closing semicolon merely adds an empty entry.
    EXPECT_TRUE(EntryValue(entry, "MimeType").split(QLatin1Char(';')).contains(QStringLiteral("application/x-zentavo-document")));
    // One file a time, as the program opens one document.
    EXPECT_TRUE(EntryValue(entry, "Exec").endsWith(QStringLiteral(" %f")));
    const QString icon = EntryValue(entry, "Icon");
    ASSERT_FALSE(icon.isEmpty());
    // Seven sizes times two names make fourteen files, for example
    // icons/16/application-x-zentavo-document.png, which must measure 16 by 16.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        for (const QString& name : {icon, QStringLiteral("application-x-zentavo-document")}) {
            const QString path = QStringLiteral("%1/icons/%2/%3.png").arg(DesktopDir()).arg(side).arg(name);
            const QImage image(path);
            // A null image means the file is absent or can't be decoded.
            ASSERT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_EQ(image.size(), QSize(side, side)) << path.toStdString();
            EXPECT_TRUE(image.hasAlphaChannel()) << path.toStdString();
        }
    }
}
