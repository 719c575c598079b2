// Save: the file holds the view's pixels at the screen's depth, in the
// automatic mode and through the save dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "ViewSaveFixture.h"
#include "fractal/FractalSettings.h"

namespace {

// Saves a drawn view through OnFileSave and checks the file on disk, the status texts and the
// message boxes. g_Settings.SavingMode chooses the route: 1 writes straight into SavingFolder
// under a generated name, 0 asks through the save dialog. Since OnFileSave does not return until
// the dialog is closed, a dialog test installs its answer with WhenModal before the call. The
// fixture empties m_StatusTexts after the first drawing, so the list holds what the save alone
// reported.
class ViewSaveTest : public ViewSaveFixture {
protected:
    QStringList SavedFiles() const { return m_Pictures.entryList(QDir::Files); }

    // The file is a bitmap of the whole client area, pixel for pixel.
    void ExpectViewsPicture(const QString& path)
    {
        QFile file(path);
        // A failed ASSERT here ends this helper and not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        // A BMP starts with a 14-byte file header and a 40-byte info header, 54 bytes together.
        // This has to be an ASSERT because bytes 28 and 29 are indexed next.
        ASSERT_GE(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        // The bit count is a 16-bit little-endian field: bytes 0x18 0x00 give 24, 0x20 0x00 give
        // 32. Without the casts a char of 0x80 or more could be sign-extended into the upper bits.
        const int bitsPerPixel = static_cast<uint8_t>(bytes[28]) | static_cast<uint8_t>(bytes[29]) << 8;
        const int depth = m_pView->screen()->depth();
        // A screen of depth 16 or 24 expects 24 bits per pixel, one of depth 30 or 32 expects 32.
        EXPECT_EQ(bitsPerPixel, depth > 24 ? 32 : 24) << "screen depth " << depth;
        // One pixel format for both depths, so that the comparison sees colours and not how the
        // file stored them.
        const QImage saved = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
        const QImage shown = Shown();
        ASSERT_EQ(saved.size(), shown.size());
        EXPECT_EQ(CompareTopLeft(shown, saved), "");
    }

    // Expected of a save that gets as far as writing, even one that fails there; a cancelled
    // dialog gives no text at all.
    const QStringList m_SaveTexts{QStringLiteral("Please wait while saving the fractal"), QStringLiteral("Ready")};
};

TEST_F(ViewSaveTest, AutomaticModeWritesTheViewsPixels)
{
    g_Settings.SavingMode = 1;
    g_Settings.SavingFolder = m_Pictures.path().toStdString();
    m_pView->OnFileSave();
    const QStringList files = SavedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("mandelbrot_"))) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".bmp")));
    // The generated name is not known beforehand, so the path comes from the folder listing.
    ExpectViewsPicture(m_Pictures.filePath(files[0]));
    EXPECT_EQ(m_StatusTexts, m_SaveTexts);
    EXPECT_EQ(m_MessageBoxes, QStringList());
}

TEST_F(ViewSaveTest, FolderThatDoesNotExistIsReportedAndWritesNothing)
{
    g_Settings.SavingMode = 1;
    g_Settings.SavingFolder = m_Pictures.filePath(QStringLiteral("missing")).toStdString();
    m_pView->OnFileSave();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes[0].startsWith(QStringLiteral("CreateFile"))) << m_MessageBoxes[0].toStdString();
    EXPECT_EQ(m_StatusTexts, m_SaveTexts);
    // The save must not make the folder itself.
    EXPECT_FALSE(QDir(m_Pictures.filePath(QStringLiteral("missing"))).exists());
    EXPECT_EQ(SavedFiles(), QStringList());
}

// The message names the picture's file, the automatic name it was to have.
TEST_F(ViewSaveTest, AFolderThatDoesNotExistIsToldWithThePicturesName)
{
    g_Settings.SavingMode = 1;
    const QString missing = m_Pictures.filePath(QStringLiteral("missing"));
    g_Settings.SavingFolder = missing.toStdString();
    m_pView->OnFileSave();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    const QString message = m_MessageBoxes[0];
    // Only the two ends of the message are compared, as the part of the name after the prefix is
    // generated.
    EXPECT_TRUE(message.startsWith(QStringLiteral("CreateFile: ") + missing + QStringLiteral("/mandelbrot_")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(".bmp: ") + QString::fromLocal8Bit(std::strerror(ENOENT))))
        << message.toStdString();
}

// Types `name` into the save dialog and accepts it.
void AnswerSaveDialog(const QString& name)
{
    // The handler runs later, inside OnFileSave, when a temporary passed as `name` is already
    // gone; hence the capture by value.
    WhenModal("QFileDialog", [name](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // The bitmap filter first and chosen; PNG is offered after it.
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("PNG image (*.png)")}));
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Bitmap (*.bmp)"));
        // Qt's own dialog gives its name field this object name; a native platform dialog has no
        // such child.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString());
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// `name` becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores. `written` is the one file the folder may then list.
struct DialogCase {
    const char* name;
    const char* typed;
    const char* written;
};

// An extension is added only where none was typed. The bitmap filter stays chosen, so even
// picture.png must hold BMP data, which ExpectViewsPicture checks.
const DialogCase DIALOG_CASES[] = {
    {"NameWithoutExtensionGainsBmp", "picture", "picture.bmp"},
    {"NameWithBmpKeepsIt", "picture.bmp", "picture.bmp"},
    {"OtherExtensionIsUsedAsTyped", "picture.png", "picture.png"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DialogCase; otherwise a failure prints the struct's raw bytes.
void PrintTo(const DialogCase& test, std::ostream* out)
{
    *out << test.name;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ViewSaveDialogTest : public ViewSaveTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(ViewSaveDialogTest, DialogNameIsWritten)
{
    g_Settings.SavingMode = 0;
    AnswerSaveDialog(m_Pictures.filePath(QString::fromUtf8(GetParam().typed)));
    m_pView->OnFileSave();
    EXPECT_EQ(SavedFiles(), QStringList({QString::fromUtf8(GetParam().written)}));
    ExpectViewsPicture(m_Pictures.filePath(QString::fromUtf8(GetParam().written)));
    EXPECT_EQ(m_StatusTexts, m_SaveTexts);
}

INSTANTIATE_TEST_SUITE_P(Names, ViewSaveDialogTest, ::testing::ValuesIn(DIALOG_CASES),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// A name whose bytes are not UTF-8 reaches the dialog with U+FFFD in their
// place: saving under that text would write another file beside it.
TEST_F(ViewSaveTest, ANameTheDialogCannotRepresentIsRefused)
{
    g_Settings.SavingMode = 0;
    const QByteArray folder = QFile::encodeName(m_Pictures.absolutePath());
    // The byte 0xff occurs in no valid UTF-8 text. The escape ends at the dot; a hex digit in that
    // place would be read as part of it.
    const QByteArray bytes = folder + "/old\xff.bmp";
    // Qt cannot name the file to remove it with the test's folder.
    struct Remove {
        QByteArray path;
        // A destructor also runs when an ASSERT leaves the test early, and before the fixture is
        // torn down.
        ~Remove() { std::remove(path.constData()); }
    } remove{bytes};
    FILE* made = std::fopen(bytes.constData(), "wb");
    ASSERT_NE(made, nullptr);
    std::fputs("old", made);
    std::fclose(made);
    const QString shown = QFile::decodeName(bytes);
    // Without the replacement character the rest would test an ordinary name.
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
    AnswerSaveDialog(shown);
    m_pView->OnFileSave();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_EQ(m_MessageBoxes[0], QStringLiteral("The name \"") + shown
                                     + QStringLiteral("\" holds bytes the file dialog cannot show; nothing was written."));
    // Only the file that was there, as it was.
    std::size_t entries = 0;
    // The standard library walks the raw names, so a file is counted whether or not Qt can
    // represent its name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    std::FILE* in = std::fopen(bytes.constData(), "rb");
    ASSERT_NE(in, nullptr);
    char text[8] = {};
    // Up to 8 bytes are asked for so that a longer file is noticed; the zeroed buffer ends the 3
    // bytes read as a string.
    EXPECT_EQ(std::fread(text, 1, sizeof text, in), 3u);
    std::fclose(in);
    EXPECT_STREQ(text, "old");
}

TEST_F(ViewSaveTest, CancelledDialogDoesNothing)
{
    g_Settings.SavingMode = 0;
    WhenModal("QFileDialog", [](QWidget* modal) { static_cast<QFileDialog*>(modal)->reject(); });
    m_pView->OnFileSave();
    EXPECT_EQ(SavedFiles(), QStringList());
    EXPECT_EQ(m_StatusTexts, QStringList());
}

void WriteOld(const QString& path)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
}

// A file that cannot be opened gives an empty array, which differs from the "old" that WriteOld
// puts there.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ViewSaveTest, ReplacingAFileIsAskedFirst)
{
    g_Settings.SavingMode = 0;
    const QString path = m_Pictures.filePath(QStringLiteral("picture.bmp"));
    WriteOld(path);

    // Refused: the dialog stays open; it is then cancelled.
    bool asked = false;
    WhenModal("QFileDialog", [&asked, path](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        // Must be installed before TypeFileName: the Return pressed there opens the question,
        // which has to be answered before the key click returns.
        WhenModal("QMessageBox", [&asked, dialog](QWidget* box) {
            asked = true;
            static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            // Queued, so that the question closes first and the dialog is rejected once it is back
            // in control.
            QTimer::singleShot(0, dialog, &QFileDialog::reject);
        });
        TypeFileName(dialog, path);
    });
    m_pView->OnFileSave();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Contents(path), QByteArray("old"));

    // Accepted: the picture replaces the file.
    asked = false;
    WhenModal("QFileDialog", [&asked, path](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        WhenModal("QMessageBox", [&asked](QWidget* box) {
            asked = true;
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        TypeFileName(dialog, path);
    });
    m_pView->OnFileSave();
    EXPECT_TRUE(asked);
    ExpectViewsPicture(path);
}

TEST_F(ViewSaveTest, NameWithoutExtensionReplacesItsBmpWithoutAQuestion)
{
    // The question concerns the name as typed.
    g_Settings.SavingMode = 0;
    const QString path = m_Pictures.filePath(QStringLiteral("picture.bmp"));
    WriteOld(path);
    // The dialog looks for "picture", which does not exist, and ".bmp" is added only afterwards.
    // No handler for a QMessageBox is installed here.
    AnswerSaveDialog(m_Pictures.filePath(QStringLiteral("picture")));
    m_pView->OnFileSave();
    EXPECT_EQ(SavedFiles(), QStringList({QStringLiteral("picture.bmp")}));
    ExpectViewsPicture(path);
}

}  // namespace
