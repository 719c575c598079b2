// The picture's colours changed without drawing it again: from the counts
// the view keeps, through the Colours dialog live, back at Cancel, stored
// at OK; anti-aliasing as the mean of the samples in linear light; palette
// cycling by the clock, stopped by a move.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <cmath>

#include "ViewFixture.h"
#include "colour/Palette.h"
#include "fractal/FractalSettings.h"
#include "view/PictureDrawing.h"

namespace {

constexpr ScreenMetrics SCREEN{120, 90};
const QSize VIEW_SIZE(120, 90);

class ViewColoursTest : public ViewTest {
protected:
    // A picture may be drawn off the user-interface thread, so Settle comes before a test looks at
    // it.
    void Draw()
    {
        m_pView->OnFractalDraw();
        Settle();
    }
    // The picture the view draws anew for the settings as they are.
    QImage Redrawn()
    {
        // The reference the recoloured pictures are held against: the same settings, but iterated
        // again. The copy keeps its pixels when the view changes its picture later.
        m_pView->OnFractalRedraw();
        Settle();
        return m_pView->Picture().copy();
    }
    // Changes the settings alone; the picture follows at the next draw or recolouring. The name
    // counts under the palette rule, so both are set together.
    void UsePalette(const char* name)
    {
        g_Settings.ColorRule = COLOR_RULE_PALETTE;
        g_Settings.Palette = name;
    }
    QString ProfileText(const char* key) const
    {
        QSettings ini(m_Dir.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat);
        return ini.value(QStringLiteral("Zentavo/%1").arg(QString::fromLatin1(key))).toString();
    }
    // A key that is missing and one stored empty both give an empty ProfileText; this tells them
    // apart, for the tests that a value was not stored.
    bool ProfileHas(const char* key) const
    {
        QSettings ini(m_Dir.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat);
        return ini.contains(QStringLiteral("Zentavo/%1").arg(QString::fromLatin1(key)));
    }
};

// Looks for both the type and the object name, so a control of another type is reported as missing
// too. ASSERT_NE cannot stand here, as it needs a function that returns void.
template <typename T>
T* Control(QWidget* dialog, const char* name)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

TEST_F(ViewColoursTest, EveryColourChangeRecoloursTheCountsWithoutIterating)
{
    ShowView(SCREEN, VIEW_SIZE);
    Draw();
    const QImage parts = m_pView->Picture().copy();
    // The changes add up, each made on top of those before: the offset is tried with the ocean
    // palette at density 0.37. The last one goes back to the first rule with all the other fields
    // still changed.
    const struct {
        const char* name;
        void (*change)(FractalSettings&);
    } cases[] = {
        {"a palette", [](FractalSettings& s) { s.ColorRule = COLOR_RULE_PALETTE; s.Palette = "fire"; }},
        {"another palette", [](FractalSettings& s) { s.Palette = "ocean"; }},
        {"a density", [](FractalSettings& s) { s.Density = 0.37; }},
        {"an offset", [](FractalSettings& s) { s.Offset = 2.25; }},
        {"log scale", [](FractalSettings& s) { s.LogScale = true; }},
        {"smooth", [](FractalSettings& s) { s.Smooth = true; }},
        {"the interior", [](FractalSettings& s) { s.Interior = 0x00FF00; }},
        {"the multiplier again", [](FractalSettings& s) { s.ColorRule = COLOR_RULE_PARTS; }},
    };
    QImage before = parts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(g_Settings);
        // Read anew in each round, because Redrawn() at the end of the round before has drawn a
        // picture of its own.
        const long long rendered = ViewPicturesRendered();
        m_pView->RecolourPicture();
        EXPECT_EQ(ViewPicturesRendered(), rendered);
        const QImage recoloured = m_pView->Picture().copy();
        // Without this a change that has no effect on the colours would pass the comparison below
        // unnoticed.
        EXPECT_NE(recoloured, before);
        // The same pixels as a picture drawn with those colours.
        EXPECT_EQ(recoloured, Redrawn());
        before = recoloured;
    }
    // Density, offset, log scale, smoothing and interior are still set here, so this also shows
    // that the parts rule takes no notice of them.
    EXPECT_EQ(before, parts);
}

TEST_F(ViewColoursTest, TheDialogShowsChangesLiveAndCancelPutsThePictureBack)
{
    ShowView(SCREEN, VIEW_SIZE);
    Draw();
    const QImage parts = m_pView->Picture().copy();
    const long long rendered = ViewPicturesRendered();
    QImage live;
    QImage liveDensity;
    // Set up before the dialog opens, since OnSettingsColours returns after it has closed. The
    // steps run while it is open, which is when the live pictures have to be copied.
    WhenModal("QDialog", [&](QWidget* dialog) {
        Control<QRadioButton>(dialog, "IDC_COLOURRULE_PALETTE")->click();
        // Entry 1 has to be "fire": the last check of this test draws with that name and expects
        // the same pixels.
        Control<QComboBox>(dialog, "IDC_PALETTE")->setCurrentIndex(1);
        live = m_pView->Picture().copy();
        QLineEdit* density = Control<QLineEdit>(dialog, "IDC_DENSITY");
        // With the old text selected, the first key typed replaces it; otherwise 0.5 would be
        // added to the digits already there.
        density->selectAll();
        QTest::keyClicks(density, QStringLiteral("0.5"));
        liveDensity = m_pView->Picture().copy();
        static_cast<QDialog*>(dialog)->reject();
    });
    m_pView->OnSettingsColours();
    // Neither the live changes nor the return at Cancel may iterate: both work from the counts the
    // view holds.
    EXPECT_EQ(ViewPicturesRendered(), rendered);
    EXPECT_NE(live, parts);
    EXPECT_NE(liveDensity, live);
    EXPECT_EQ(m_pView->Picture(), parts);
    EXPECT_EQ(g_Settings.ColorRule, COLOR_RULE_PARTS);
    EXPECT_EQ(g_Settings.Density, 1.0);
    for (const char* key : {"ColorRule", "Palette", "Density"})
        EXPECT_FALSE(ProfileHas(key)) << key;

    // The live picture was the one those settings draw.
    UsePalette("fire");
    g_Settings.Density = 0.5;
    EXPECT_EQ(liveDensity, Redrawn());
}

TEST_F(ViewColoursTest, OkStoresTheColoursAndANewFactorDrawsAgain)
{
    ShowView(SCREEN, VIEW_SIZE);
    Draw();
    long long rendered = ViewPicturesRendered();
    WhenModal("QDialog", [&](QWidget* dialog) {
        Control<QRadioButton>(dialog, "IDC_COLOURRULE_PALETTE")->click();
        Control<QCheckBox>(dialog, "IDC_SMOOTH")->click();
        Control<QLineEdit>(dialog, "IDC_OFFSET")->setText(QStringLiteral("1.5"));
        // Typed in hexadecimal but stored as a decimal number, so 0x0000ff is read back from the
        // profile as 255.
        Control<QLineEdit>(dialog, "IDC_INTERIOR")->setText(QStringLiteral("0x0000ff"));
        Control<QPushButton>(dialog, "IDOK")->click();
    });
    m_pView->OnSettingsColours();
    Settle();
    EXPECT_EQ(ViewPicturesRendered(), rendered);
    EXPECT_EQ(ProfileText("ColorRule"), QStringLiteral("1"));
    EXPECT_EQ(ProfileText("Smooth"), QStringLiteral("1"));
    EXPECT_EQ(ProfileText("Offset"), QStringLiteral("1.5"));
    EXPECT_EQ(ProfileText("Interior"), QStringLiteral("255"));
    // These two were not touched in the dialog, and OK leaves fields that did not change out of
    // the profile.
    EXPECT_FALSE(ProfileHas("Palette"));
    EXPECT_FALSE(ProfileHas("Supersample"));
    // A restart reads them back.
    FractalSettings restarted;
    CQSettingsProfile profile(m_Dir.filePath(QStringLiteral("profile.ini")));
    LoadSettings(restarted, profile);
    EXPECT_TRUE(SameLiveColours(restarted, g_Settings));

    // A bad field keeps the dialog open, and a new factor draws at OK.
    rendered = ViewPicturesRendered();
    bool bStayedOpen = false;
    WhenModal("QDialog", [&](QWidget* dialog) {
        Control<QLineEdit>(dialog, "IDC_DENSITY")->setText(QStringLiteral("lots"));
        // This OK meets the text "lots" and must leave the dialog open with one message; the last
        // OK, with the field put right, closes it.
        Control<QPushButton>(dialog, "IDOK")->click();
        bStayedOpen = dialog->isVisible();
        Control<QLineEdit>(dialog, "IDC_DENSITY")->setText(QStringLiteral("1"));
        Control<QComboBox>(dialog, "IDC_SUPERSAMPLE")->setCurrentIndex(1);
        Control<QPushButton>(dialog, "IDOK")->click();
    });
    m_pView->OnSettingsColours();
    Settle();
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(m_MessageBoxes.size(), 1);
    // One sample for each pixel was kept so far, and a factor of 2 needs more, so new colours are
    // not enough here: OK has to draw once.
    EXPECT_EQ(ViewPicturesRendered(), rendered + 1);
    EXPECT_EQ(ProfileText("Supersample"), QStringLiteral("2"));
    EXPECT_EQ(m_pView->Samples().Factor(), 2);
}

TEST_F(ViewColoursTest, ABadPaletteFileIsToldAndThePaletteStays)
{
    ShowView(SCREEN, VIEW_SIZE);
    UsePalette("ocean");
    Draw();
    ASSERT_EQ(m_pView->Picture(), Redrawn());
    const QImage ocean = m_pView->Picture().copy();
    const QString bad = m_Dir.filePath(QStringLiteral("bad.map"));
    const QString good = m_Dir.filePath(QStringLiteral("good.gpl"));
    for (const auto& [path, text] : {std::pair{bad, QByteArray("0 0 0\n1 2\n")},
                                     std::pair{good, QByteArray("GIMP Palette\nName: Two\n255 0 0 red\n0 0 255 blue\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString chosen = bad;
    // Stands in for the file dialog. It reads the variable at each click, so the steps below
    // switch from the bad file to the good one between two clicks.
    m_pView->SetPaletteFileChooser([&chosen](QWidget*) { return chosen; });
    QImage afterBad;
    WhenModal("QDialog", [&](QWidget* dialog) {
        Control<QPushButton>(dialog, "IDC_LOADPALETTE")->click();
        afterBad = m_pView->Picture().copy();
        chosen = good;
        Control<QPushButton>(dialog, "IDC_LOADPALETTE")->click();
        EXPECT_EQ(Control<QComboBox>(dialog, "IDC_PALETTE")->currentText(), QStringLiteral("Two"));
        Control<QPushButton>(dialog, "IDOK")->click();
    });
    m_pView->OnSettingsColours();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes[0].contains(bad + QStringLiteral(":2:"))) << m_MessageBoxes[0].toStdString();
    EXPECT_EQ(afterBad, ocean);
    // The colours themselves are kept, not the path or the name: 255 0 0 becomes #ff0000. The
    // palette thus outlasts the file it came from.
    EXPECT_EQ(g_Settings.Palette, "#ff0000 #0000ff");
    EXPECT_EQ(ProfileText("Palette"), QStringLiteral("#ff0000 #0000ff"));
}

TEST_F(ViewColoursTest, AntiAliasingAveragesTheSamplesOfTheBiggerScreenInLinearLight)
{
    constexpr int FACTOR = 2;
    // First a plain picture of twice the width and height, one sample for each pixel. Its pixels
    // are the samples that the picture with factor 2 on the normal screen must average.
    ShowView(ScreenMetrics{SCREEN.width * FACTOR, SCREEN.height * FACTOR}, VIEW_SIZE * FACTOR);
    // After the view has loaded the profile's settings.
    UsePalette("rainbow");
    g_Settings.Density = 0.3;
    Draw();
    const QImage samples = m_pView->Picture().copy();
    g_Settings.Supersample = FACTOR;
    m_pView->SetFixedScreenMetrics(SCREEN);
    Draw();
    const QImage picture = m_pView->Picture().copy();
    // Rounded up: samples 241 wide give 121 pixels, the last one from a single column.
    ASSERT_EQ(picture.width(), (samples.width() + 1) / FACTOR);
    ASSERT_EQ(picture.height(), (samples.height() + 1) / FACTOR);
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            double sums[3] = {};
            int count = 0;
            // The limit keeps the block inside the samples. At an odd edge it holds two samples,
            // or one in the corner, so the sums are divided by the count and not by 4.
            for (int sy = FACTOR * y; sy < std::min(FACTOR * y + FACTOR, samples.height()); ++sy) {
                for (int sx = FACTOR * x; sx < std::min(FACTOR * x + FACTOR, samples.width()); ++sx) {
                    const QRgb c = samples.pixel(sx, sy);
                    // The mean of the stored bytes would come out too dark: black and white in
                    // equal parts give about 188 in linear light, not 128.
                    sums[0] += LinearFromSrgb(static_cast<uint8_t>(qRed(c)));
                    sums[1] += LinearFromSrgb(static_cast<uint8_t>(qGreen(c)));
                    sums[2] += LinearFromSrgb(static_cast<uint8_t>(qBlue(c)));
                    ++count;
                }
            }
            const QRgb expected = qRgb(SrgbFromLinear(sums[0] / count), SrgbFromLinear(sums[1] / count),
                                       SrgbFromLinear(sums[2] / count));
            ASSERT_EQ(picture.pixel(x, y), expected) << x << "," << y;
            // Counts the pixels that differ from the first sample of their block. A picture that
            // merely took every second sample would leave this at 0.
            differing += expected != samples.pixel(FACTOR * x, FACTOR * y);
        }
    }
    // Edges of the set give pixels that no one sample has.
    EXPECT_GT(differing, 0);
}

// zentavo-render's options of a palette, one at a time and all at once.
TEST_F(ViewColoursTest, APalettePictureIsZentavoRendersForTheSameOptions)
{
    ShowView(SCREEN, VIEW_SIZE);
    UsePalette("sunset");
    g_Settings.Density = 0.35;
    g_Settings.Offset = 1.5;
    g_Settings.LogScale = true;
    g_Settings.Interior = 0x3366ff;
    Draw();
    // These options have to repeat the settings above one for one. --no-profile keeps stored
    // settings from changing the program's picture.
    const QImage program = RenderProgram({QStringLiteral("--no-profile"), QStringLiteral("--screen"),
                                          QStringLiteral("%1x%2").arg(SCREEN.width).arg(SCREEN.height),
                                          QStringLiteral("--palette"), QStringLiteral("sunset"),
                                          QStringLiteral("--density"), QStringLiteral("0.35"),
                                          QStringLiteral("--offset"), QStringLiteral("1.5"), QStringLiteral("--log"),
                                          QStringLiteral("on"), QStringLiteral("--interior"), QStringLiteral("3366ff")});
    ASSERT_FALSE(program.isNull());
    EXPECT_EQ(CompareTopLeft(m_pView->Picture(), program), "");
}

TEST_F(ViewColoursTest, CyclingMovesTheOffsetByTheClockAndAMoveStopsIt)
{
    // The test's own clock, in seconds. It stands still between the steps, so the offset reached
    // does not depend on how fast the machine is.
    double now = 10.0;
    m_pView = nullptr;
    MakeView();
    m_pView->SetCycleClock([&now] { return now; });
    UsePalette("classic");
    ShowView(SCREEN, VIEW_SIZE);
    Draw();
    const QImage start = m_pView->Picture().copy();
    const long long rendered = ViewPicturesRendered();
    QList<bool> changes;
    QObject::connect(m_pView.get(), &CZentavoView::CyclingChanged, [&changes](bool b) { changes << b; });
    m_pView->OnSettingsCyclecolours();
    EXPECT_TRUE(m_pView->IsCycling());
    now += 0.25;
    // The offset grows by 1 a second. The times are sums of powers of two, which doubles hold
    // exactly, so 10.25 - 10 is 0.25 and == can be used.
    ASSERT_TRUE(QTest::qWaitFor([] { return g_Settings.Offset == 0.25; }));
    EXPECT_NE(m_pView->Picture(), start);
    now += 0.5;
    ASSERT_TRUE(QTest::qWaitFor([] { return g_Settings.Offset == 0.75; }));
    EXPECT_EQ(ViewPicturesRendered(), rendered);
    const QImage cycled = m_pView->Picture().copy();
    // The colours are those of the offset it reached.
    EXPECT_EQ(cycled, Redrawn());
    // Redrawn() above drew the picture again, and that ends the cycling just as a move does.
    EXPECT_FALSE(m_pView->IsCycling());

    // Started a second time, now to be ended by a wheel notch.
    m_pView->OnSettingsCyclecolours();
    SendWheel(QPoint(30, 30), 120);
    Settle();
    EXPECT_FALSE(m_pView->IsCycling());
    const double offset = g_Settings.Offset;
    // The clock jumps three seconds and the wait gives a timer still running the time to fire; the
    // offset must stay where the notch left it.
    now += 3.0;
    QTest::qWait(120);
    EXPECT_EQ(g_Settings.Offset, offset);
    // One pair for each start and stop: the first ended by the redraw, the second by the wheel. A
    // signal sent twice would show here.
    EXPECT_EQ(changes, (QList<bool>{true, false, true, false}));
    // The offset moved is not stored: only the Colours dialog's OK stores.
    EXPECT_FALSE(ProfileHas("Offset"));
}

} // namespace
