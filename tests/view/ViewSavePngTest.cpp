// Save as a PNG image: the dialog's second file type gives a PNG with the
// pixels the bitmap has and the view's settings as text, and a PNG that
// cannot be written fails with one message and leaves nothing.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <ostream>

#include "ViewSaveFixture.h"
#include "fractal/FractalSettings.h"
#include "picture/PngFile.h"
#include "render/ViewText.h"

namespace {

// A test that goes through the dialog arms Answer first and calls OnFileSave second, because the
// dialog to be answered opens inside that call.
class ViewSavePngTest : public ViewSaveFixture {
protected:
    void SetUp() override
    {
        ViewSaveFixture::SetUp();
        // Mode 0 makes OnFileSave ask through the dialog; AutomaticSavesStayBitmaps overrides it
        // with 1.
        g_Settings.SavingMode = 0;
    }

    // Types `name` into the save dialog with the file type `filter` chosen
    // (0 bitmap, 1 PNG, picked from the list with the keyboard), then
    // accepts it.
    void Answer(int filter, const QString& name)
    {
        // The handler runs after Answer has returned, so it holds its own copies of the filter
        // number and the name.
        WhenModal("QFileDialog", [filter, name](QWidget* modal) {
            auto* dialog = static_cast<QFileDialog*>(modal);
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // The key presses below count from the first entry: filter 0 presses nothing, filter 1
            // presses Down once and lands on PNG.
            ASSERT_EQ(types->currentIndex(), 0);
            for (int step = 0; step < filter; ++step)
                QTest::keyClick(types, Qt::Key_Down);
            // Checks that the keys changed the dialog's own choice and not just the row shown in
            // the list.
            EXPECT_EQ(dialog->selectedNameFilter(), dialog->nameFilters().value(filter));
            TypeFileName(dialog, name);
        });
    }

    // Gives a null image when the file cannot be opened; the callers notice it by isNull or by the
    // size comparison.
    QImage Read(const QString& name, const char* format) const
    {
        QFile file(m_Pictures.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        // fromData sees the bytes and not the file name, so a PNG stored as picture.bmp can be
        // read as a PNG.
        return QImage::fromData(file.readAll(), format);
    }
};

// `name` becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct PngNameCase {
    const char* name;
    const char* typed;
    const char* written;
};

// Without this GoogleTest would print a failing case as the raw bytes of its three pointers.
void PrintTo(const PngNameCase& test, std::ostream* out)
{
    *out << test.name;
}

// The chosen filter decides the content, and the suffix too if none was typed; a typed suffix
// stays even when it disagrees, as in the third case.
const PngNameCase PNG_NAME_CASES[] = {
    {"NameWithoutExtensionGainsPng", "picture", "picture.png"},
    {"NameWithPngKeepsIt", "picture.png", "picture.png"},
    {"OtherExtensionIsUsedAsTypedWithPngContent", "picture.bmp", "picture.bmp"},
};

class ViewSavePngNameTest : public ViewSavePngTest, public ::testing::WithParamInterface<PngNameCase> {};

TEST_P(ViewSavePngNameTest, PngFilterWritesAPngImage)
{
    Answer(1, m_Pictures.filePath(QString::fromUtf8(GetParam().typed)));
    m_pView->OnFileSave();
    // The list must match as a whole, so a second file under the typed name would fail here.
    EXPECT_EQ(m_Pictures.entryList(QDir::Files), QStringList({QString::fromUtf8(GetParam().written)}));
    QFile file(m_Pictures.filePath(QString::fromUtf8(GetParam().written)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The PNG signature is compared as raw bytes, which proves the format without relying on an
    // image decoder.
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage saved = Read(QString::fromUtf8(GetParam().written), "PNG").convertToFormat(QImage::Format_RGB32);
    const QImage shown = Shown();
    ASSERT_EQ(saved.size(), shown.size());
    EXPECT_EQ(CompareTopLeft(shown, saved), "");
    EXPECT_EQ(m_MessageBoxes, QStringList());
    // SetUp of the fixture cleared the earlier texts, so these two come from this save alone, in
    // this order.
    EXPECT_EQ(m_StatusTexts, QStringList({QStringLiteral("Please wait while saving the fractal"), QStringLiteral("Ready")}));
}

INSTANTIATE_TEST_SUITE_P(Names, ViewSavePngNameTest, ::testing::ValuesIn(PNG_NAME_CASES),
                         [](const ::testing::TestParamInfo<PngNameCase>& info) { return info.param.name; });

TEST_F(ViewSavePngTest, PngHoldsTheBitmapsPixelsAndTheViewAsText)
{
    // A notch forward at device pixel (90, 45), the point 1 + 0i: the view's
    // viewport becomes 0.5 + 0i, size 1, while the settings keep theirs.
    g_Settings.Type = 1;
    g_Settings.Constant = CComplex(-0.7, 0.27015);
    g_Settings.Color = 0x0A0F14;
    m_pView->OnFractalDraw();
    Settle();
    SendWheel(QPoint(90, 45), 120);
    Settle();
    ASSERT_EQ(m_pView->m_XPos, 0.5);
    ASSERT_EQ(m_pView->m_Size, 1.0);

    Answer(0, m_Pictures.filePath(QStringLiteral("same.bmp")));
    m_pView->OnFileSave();
    Answer(1, m_Pictures.filePath(QStringLiteral("same")));
    m_pView->OnFileSave();
    EXPECT_EQ(m_Pictures.entryList(QDir::Files), QStringList({QStringLiteral("same.bmp"), QStringLiteral("same.png")}));
    const QImage bitmap = Read(QStringLiteral("same.bmp"), "BMP").convertToFormat(QImage::Format_RGB32);
    const QImage png = Read(QStringLiteral("same.png"), "PNG");
    ASSERT_FALSE(bitmap.isNull());
    ASSERT_EQ(png.size(), bitmap.size());
    EXPECT_EQ(CompareTopLeft(bitmap, png.convertToFormat(QImage::Format_RGB32)), "");

    EXPECT_EQ(png.text(QStringLiteral("Software")).toStdString(), SoftwareText());
    EXPECT_EQ(png.text(QStringLiteral("Zentavo")).toStdString(),
              "Type=1\nXPos=0.5\nYPos=0\nSize=1\nBound=2\n"
              "Constant=-0.700000 + 0.270150i\nFunction=z = z * z + c\nColor=659220\nScreen=120x90\n");
    EXPECT_EQ(m_MessageBoxes, QStringList());
    EXPECT_EQ(g_Settings.XPos, 0.0);
}

TEST_F(ViewSavePngTest, PngOfADeepViewIsDrawnAgainByTheRenderProgramAsShown)
{
    // A point of the set's edge where it branches at every scale, at a size
    // below the profile's six decimals; two notches at odd pixels give a
    // centre and size of all their digits.
    g_Settings.XPos = -0.10109636384562;
    g_Settings.YPos = 0.95628651080914;
    g_Settings.Size = 1.2345678901234567e-7;
    m_pView->OnFractalDraw();
    Settle();
    SendWheel(QPoint(61, 43), 120);
    Settle();
    SendWheel(QPoint(58, 47), -120);
    Settle();
    ASSERT_LT(m_pView->m_Size, 1e-6);
    // Something to compare: the picture is not one colour.
    QSet<QRgb> colours;
    const QImage& picture = m_pView->Picture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
    // The screen changes after the drawing: the text names the one the
    // picture was drawn for.
    m_pView->SetFixedScreenMetrics(ScreenMetrics{200, 150});

    Answer(1, m_Pictures.filePath(QStringLiteral("deep.png")));
    m_pView->OnFileSave();
    ASSERT_EQ(m_MessageBoxes, QStringList());
    const QImage png = Read(QStringLiteral("deep.png"), "PNG");
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(png.text(QStringLiteral("Zentavo")).toStdString(), &fields, &error)) << error.Message();
    EXPECT_EQ(fields.x, m_pView->m_XPos);
    EXPECT_EQ(fields.y, m_pView->m_YPos);
    EXPECT_EQ(fields.size, m_pView->m_Size);
    ASSERT_TRUE(fields.screen.has_value());
    EXPECT_EQ(fields.screen->width, SCREEN.width);
    EXPECT_EQ(fields.screen->height, SCREEN.height);

    const QImage rendered = RenderProgramPictureFrom(m_Pictures.filePath(QStringLiteral("deep.png")));
    ASSERT_FALSE(rendered.isNull());
    EXPECT_EQ(rendered.size(), m_pView->Picture().size());
    EXPECT_EQ(CompareTopLeft(rendered, m_pView->Picture()), "");
}

TEST_F(ViewSavePngTest, PngThatCannotBeWrittenFailsOnceAndLeavesNothing)
{
    // A path through a regular file stops root too.
    QFile plain(m_Pictures.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain");
    plain.close();
    const QString path = m_Pictures.filePath(QStringLiteral("plain.txt/picture.png"));
    Answer(1, path);
    m_pView->OnFileSave();
    ASSERT_EQ(m_MessageBoxes.size(), 1) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    // Only the step and the path are fixed; the reason after them is left open.
    EXPECT_TRUE(m_MessageBoxes[0].startsWith(QStringLiteral("CreateFile: ") + path)) << m_MessageBoxes[0].toStdString();
    // Hidden is asked for because a leftover temporary file whose name starts with a dot would not
    // be listed otherwise.
    EXPECT_EQ(m_Pictures.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({QStringLiteral("plain.txt")}));
    EXPECT_EQ(plain.size(), 5);
    EXPECT_EQ(m_StatusTexts, QStringList({QStringLiteral("Please wait while saving the fractal"), QStringLiteral("Ready")}));
}

TEST_F(ViewSavePngTest, AutomaticSavesStayBitmaps)
{
    // No Answer is armed here: this mode has to finish without a dialog.
    g_Settings.SavingMode = 1;
    g_Settings.SavingFolder = m_Pictures.path().toStdString();
    m_pView->OnFileSave();
    const QStringList files = m_Pictures.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".bmp"))) << files[0].toStdString();
    QFile file(m_Pictures.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
}

}  // namespace
