// Save through the dialog onto a symbolic link: written through a link
// that leads to a file or names one not made yet, refused for every other
// link with the box of a failed CreateFile, and the link left as it was.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <string>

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

// A link to something that is not a file, such as a pipe's descriptor (what
// /dev/stdout is under a pipe): the dialog asks whether to replace what is
// there, and the save then refuses it, the link as it was.
TEST_F(ViewSaveLinkTest, ALinkToAPipeIsRefusedAsNotARegularFile)
{
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string text = "/proc/self/fd/" + std::to_string(pipeFds[1]);
    const QString link = MakeLink(text.c_str());
    g_Settings.SavingMode = 0;
    WhenModal("QFileDialog", [link](QWidget* dialog) {
        WhenModal("QMessageBox", [](QWidget* box) {
            auto* question = static_cast<QMessageBox*>(box);
            QAbstractButton* yes = question->button(QMessageBox::Yes);
            ASSERT_NE(yes, nullptr);
            yes->click();
        });
        TypeFileName(static_cast<QFileDialog*>(dialog), link);
    });
    m_pView->OnFileSave();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("CreateFile: ") + link
                                          + QStringLiteral(": not a regular file; nothing was written")});
    EXPECT_EQ(LinkText(link), QString::fromStdString(text));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("link.bmp")});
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
