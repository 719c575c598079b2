// Save through the dialog onto a symbolic link: written through a link
// that leads to a file or names one not made yet, refused for every other
// link with the box of a failed CreateFile, and the link left as it was.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "ViewSaveFixture.h"
#include "fractal/FractalSettings.h"

namespace {

class ViewSaveLinkTest : public ViewSaveFixture {
protected:
    // Saves through the dialog, the link's path typed in.
    void SaveThrough(const QString& link)
    {
        g_Settings.SavingMode = 0;
        WhenModal("QFileDialog", [link](QWidget* dialog) { TypeFileName(static_cast<QFileDialog*>(dialog), link); });
        m_pView->OnFileSave();
    }

    QString MakeLink(const char* text)
    {
        const QString link = m_Pictures.filePath(QStringLiteral("link.bmp"));
        QFile::remove(link);
        EXPECT_EQ(::symlink(text, QFile::encodeName(link).constData()), 0);
        return link;
    }

    static QString LinkText(const QString& link)
    {
        char text[256] = {};
        return ::readlink(QFile::encodeName(link).constData(), text, sizeof text - 1) > 0
            ? QString::fromLocal8Bit(text)
            : QStringLiteral("(no link)");
    }

    QStringList Entries() const
    {
        return m_Pictures.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(ViewSaveLinkTest, ALinkThatCannotLeadToAFileIsRefusedAndStays)
{
    const struct {
        const char* text;
        int error;
    } cases[] = {{"missing/picture.bmp", ENOENT}, {"link.bmp", ELOOP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString link = MakeLink(c.text);
        m_MessageBoxes.clear();
        SaveThrough(link);
        EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("CreateFile: ") + link + QStringLiteral(": ")
                                              + QString::fromLocal8Bit(std::strerror(c.error))});
        EXPECT_EQ(LinkText(link), QString::fromLatin1(c.text));
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("link.bmp")});
    }
}

TEST_F(ViewSaveLinkTest, ALinkThatLeadsNowhereYetGetsItsFile)
{
    const QString link = MakeLink("made.bmp");
    SaveThrough(link);
    EXPECT_EQ(m_MessageBoxes, QStringList());
    EXPECT_EQ(LinkText(link), QStringLiteral("made.bmp"));
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("link.bmp"), QStringLiteral("made.bmp")}));
    const QImage saved(m_Pictures.filePath(QStringLiteral("made.bmp")), "BMP");
    EXPECT_EQ(saved.size(), m_pView->size());
}

}  // namespace
