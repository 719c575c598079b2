// A picture of more steps than the first limit, drawn off the user-interface
// thread: the view keeps taking events and shows the progress while it is
// drawn, the picture shown stays until the new one is whole, and Escape, a
// Settings OK or a new move stops it at once: no block of work begins after
// the stop, and the next picture shown is the new view's.
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>

#include "ViewFixture.h"
#include "ViewSaveFixture.h"
#include "fractal/FractalSettings.h"
#include "deep/DeepRender.h"
#include "deep/DeepRenderer.h"
#include "render/ViewText.h"
#include "view/ImageSink.h"

namespace {

constexpr ScreenMetrics SCREEN{64, 36};
const QSize VIEW_SIZE(65, 37);
// A limit whose interior points make a picture slow to draw.
constexpr int SLOW_LIMIT = 100000;
// Blocks of rows from this one on wait while the watch holds the drawing.
constexpr int HELD_FROM_ROW = 12;

// What a thread's last answer of ShouldStop allows: one block of this
// watch's picture, and whether the answer came after the test had stopped
// the drawing.
struct Licence {
    const void* owner = nullptr;
    bool granted = false;
    bool afterStop = false;
};
thread_local Licence t_Licence;

// Watches the view's pictures from their threads. Every block must begin
// right after a go-on answer on its own thread that came before the test
// stopped the drawing; while `hold` is set, the blocks of rows from
// HELD_FROM_ROW on wait at their start until Release, so that the test's
// events come while the picture is being drawn.
class DrawingWatch : public IRenderObserver {
public:
    void BeginPicture(int) override
    {
        // A picture begins only once the one before has given the threads
        // back: what the test stopped was that one.
        stopped = false;
        ++pictures;
    }
    bool ShouldStop() override
    {
        t_Licence = Licence{this, true, stopped.load()};
        return false;
    }
    void BlockBegun(int row) override
    {
        if (t_Licence.owner != this || !t_Licence.granted)
            ++unlicensed;
        else if (t_Licence.afterStop)
            ++afterStop;
        t_Licence.granted = false;
        if (row < HELD_FROM_ROW)
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_bHold)
            return;
        ++held;
        m_Released.wait(lock, [this] { return !m_bHold; });
    }

    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bHold = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bHold = false;
        }
        m_Released.notify_all();
    }

    std::atomic<bool> stopped{false};
    std::atomic<int> pictures{0};
    std::atomic<int> held{0};
    std::atomic<int> unlicensed{0};
    std::atomic<int> afterStop{0};

private:
    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_bHold = false;
};

// Every picture the view paints, once each.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QImage& picture = static_cast<const CZentavoView*>(watched)->Picture();
        if (event->type() == QEvent::Paint && !picture.isNull()
            && (painted.empty() || painted.back().cacheKey() != picture.cacheKey()))
            painted.push_back(picture);
        return false;
    }

    std::vector<QImage> painted;
};

// The core renderer's picture of g_Settings at `viewport` with `limit`.
QImage PictureAt(const Viewport& viewport, int limit)
{
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ConfigureFractal(*fractal, g_Settings);
    PictureRequest request{*fractal, viewport, ScreenPictureGrid(viewport, SCREEN), ColorRule{g_Settings.Color}};
    request.iterationLimit = limit;
    QImage image(request.grid.columns, request.grid.rows, QImage::Format_RGB32);
    CImageSink sink(image, request.color);
    IRenderObserver unwatched;
    EXPECT_EQ(RenderPicture(request, sink, unwatched), RenderOutcome::Complete);
    return image;
}

// What a user does while the slow picture is drawn.
enum class Action {
    Escape,
    SettingsOk,
    WheelNotch,
    Back,
    Redraw,
};

struct ActionCase {
    const char* name;
    Action action;
    bool bMoves;  // a new picture is drawn, rather than the last one kept
};

const ActionCase ACTION_CASES[] = {
    {"Escape", Action::Escape, false},
    {"SettingsOk", Action::SettingsOk, false},
    {"WheelNotch", Action::WheelNotch, true},
    {"Back", Action::Back, true},
    {"Redraw", Action::Redraw, true},
};

void PrintTo(const ActionCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewBackgroundDrawTest : public ViewTest, public ::testing::WithParamInterface<ActionCase> {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView(true);
        // Inside the main cardioid: every point takes all the steps.
        g_Settings.XPos = -0.2;
        g_Settings.YPos = 0.0;
        g_Settings.Size = 0.25;
        m_pView->SetDrawingWatch(&m_Watch);
        // The picture at each "Ready", to tell which one each was.
        m_pView->SetStatusTextHandler([this](const QString& text) {
            m_StatusTexts << text;
            if (text == QString::fromUtf8(STATUS_READY))
                m_ReadyPictures.push_back(m_pView->Picture());
        });
        ShowView(SCREEN, VIEW_SIZE);
        // Drawn as the Parts draw, then one wheel notch in, so that Back
        // has a step.
        m_pView->OnFractalDraw();
        Settle();
        SendWheel(QPoint(20, 15), 120);
        Settle();
        ASSERT_FALSE(m_pView->IsDrawing());
        ASSERT_TRUE(m_pView->CanGoBack());
        m_Before = m_pView->Picture().copy();
        m_BeforeView = m_pView->m_Viewport;
        m_StatusTexts.clear();
        m_ReadyPictures.clear();
        m_pView->installEventFilter(&m_Painted);
    }

    void TearDown() override
    {
        m_Watch.Release();
        if (m_pView)
            m_pView->removeEventFilter(&m_Painted);
        ViewTest::TearDown();
    }

    // Redraw at the slow limit, held once a few rows are done.
    void StartSlowPicture()
    {
        g_Settings.Iterations = SLOW_LIMIT;
        m_Watch.Hold();
        m_pView->OnFractalRedraw();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_Watch.held.load() > 0; }));
        ASSERT_TRUE(m_pView->IsDrawing());
    }

    void Act(Action action)
    {
        switch (action) {
        case Action::Escape:
            QTest::keyClick(m_pView.get(), Qt::Key_Escape);
            break;
        case Action::SettingsOk:
            WhenModal("QDialog", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
            m_pView->OnFractalSettings();
            break;
        case Action::WheelNotch:
            SendWheel(QPoint(40, 20), 120);
            break;
        case Action::Back:
            m_pView->OnFractalBack();
            break;
        case Action::Redraw:
            m_pView->OnFractalRedraw();
            break;
        }
    }

    DrawingWatch m_Watch;
    PaintRecorder m_Painted;
    QImage m_Before;
    Viewport m_BeforeView;
    std::vector<QImage> m_ReadyPictures;
};

TEST_P(ViewBackgroundDrawTest, TheSlowPictureStopsAtOnceAndTheNextShownIsTheNewViews)
{
    const ActionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartSlowPicture());
    // The view took every event meanwhile; the pane shows how far it is.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return m_StatusTexts.size() > 1 && m_StatusTexts.back().startsWith(QString::fromUtf8(STATUS_DRAWING) + ": ");
    })) << m_StatusTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_StatusTexts.front(), QString::fromUtf8(STATUS_DRAWING));
    EXPECT_EQ(m_pView->Picture(), m_Before);

    Act(c.action);
    m_Watch.stopped = true;
    // The last picture stays while the threads run out.
    EXPECT_EQ(m_pView->Picture(), m_Before);
    m_Watch.Release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->IsDrawing(); }, 60000));
    QCoreApplication::processEvents();

    EXPECT_EQ(m_Watch.unlicensed.load(), 0);
    EXPECT_EQ(m_Watch.afterStop.load(), 0);
    if (c.bMoves) {
        EXPECT_EQ(m_Watch.pictures.load(), 2);
        ASSERT_EQ(m_ReadyPictures.size(), 1u);
        const QImage expected = PictureAt(m_pView->m_Viewport, SLOW_LIMIT);
        EXPECT_EQ(CompareTopLeft(expected, m_ReadyPictures.front()), "");
        EXPECT_EQ(CompareTopLeft(expected, Shown()), "");
        EXPECT_EQ(m_StatusTexts.back(), QString::fromUtf8(STATUS_READY));
        // Nothing of the stopped picture was ever painted.
        for (const QImage& painted : m_Painted.painted)
            EXPECT_TRUE(painted == m_Before || CompareTopLeft(expected, painted).empty());
    } else {
        EXPECT_EQ(m_Watch.pictures.load(), 1);
        EXPECT_TRUE(m_ReadyPictures.empty());
        EXPECT_EQ(m_pView->Picture(), m_Before);
        for (const QImage& painted : m_Painted.painted)
            EXPECT_EQ(painted, m_Before);
        EXPECT_EQ(m_pView->m_XPos, m_BeforeView.x);
        EXPECT_EQ(m_pView->m_YPos, m_BeforeView.y);
        EXPECT_EQ(m_pView->m_Size, m_BeforeView.size);
        EXPECT_EQ(m_StatusTexts.back(), QString::fromUtf8(STATUS_STOPPED));
    }
    EXPECT_EQ(m_MessageBoxes, QStringList());
}

// The deep picture the view asks for at its view now, drawn by the deep
// renderer alone.
QImage DeepPictureOf(const CZentavoView& view)
{
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ConfigureFractal(*fractal, g_Settings);
    const Viewport viewport = view.m_Viewport;
    PictureRequest request{*fractal, viewport,
                           PosterPictureGrid(viewport, SCREEN.width, SCREEN.height, PixelShape::Stretched),
                           ColorRule{g_Settings.Color}};
    request.iterationLimit = g_Settings.Iterations;
    request.deepZoom = true;
    request.exact = view.ExactViewTexts();
    EXPECT_EQ(ChooseRenderer(request), RendererChoice::Deep);
    QImage image(request.grid.columns, request.grid.rows, QImage::Format_RGB32);
    image.fill(VIEW_BACKGROUND);
    CImageSink sink(image, request.color);
    IRenderObserver unwatched;
    EXPECT_EQ(RenderAnyDepth(request, sink, unwatched), RenderOutcome::Complete);
    return image;
}

// A wheel notch while a deep picture's rows are drawn stops it as it stops
// the doubles' slow picture: no block of work begins after the notch, and
// the next picture shown is the deep one of the notch's view.
TEST_F(ViewBackgroundDrawTest, AWheelNotchStopsADeepPictureAndTheNextShownIsTheNewViews)
{
    g_Settings.DeepZoom = true;
    // Near 0 + 1i, far below the line, with detail within the first steps.
    SetSettingsViewport(g_Settings, Viewport{1e-21, 1.0, 1e-20});
    m_Watch.Hold();
    m_pView->OnFractalDraw();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Watch.held.load() > 0; }));
    ASSERT_TRUE(m_pView->IsDrawing());
    const QImage before = m_pView->Picture().copy();
    const Viewport drawn = m_pView->m_Viewport;

    SendWheel(QPoint(40, 20), 120);
    m_Watch.stopped = true;
    EXPECT_EQ(m_pView->Picture(), before);
    ASSERT_FALSE(SameViewport(m_pView->m_Viewport, drawn));
    m_Watch.Release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->IsDrawing(); }, 60000));
    QCoreApplication::processEvents();

    EXPECT_EQ(m_Watch.unlicensed.load(), 0);
    EXPECT_EQ(m_Watch.afterStop.load(), 0);
    EXPECT_EQ(m_Watch.pictures.load(), 2);
    ASSERT_EQ(m_ReadyPictures.size(), 1u);
    const QImage expected = DeepPictureOf(*m_pView);
    EXPECT_EQ(CompareTopLeft(expected, m_ReadyPictures.front()), "");
    EXPECT_EQ(CompareTopLeft(expected, Shown()), "");
    for (const QImage& painted : m_Painted.painted)
        EXPECT_TRUE(painted == before || CompareTopLeft(expected, painted).empty());
    EXPECT_EQ(m_StatusTexts.back(), QString::fromUtf8(STATUS_READY));
    EXPECT_EQ(m_MessageBoxes, QStringList());
}

// While a picture is drawn off the user-interface thread, Copy View and a
// saved PNG image tell the picture on the screen, with the limit it was
// drawn with, not the view on its way; once that one is shown, they tell it.
TEST_F(ViewBackgroundDrawTest, CopyViewAndSaveTellThePictureShownWhileAnotherIsDrawn)
{
    FractalSettings shownSettings = g_Settings;
    ASSERT_NO_FATAL_FAILURE(StartSlowPicture());
    SendWheel(QPoint(40, 20), 120);
    ASSERT_TRUE(m_pView->IsDrawing());
    const Viewport target = m_pView->m_Viewport;
    ASSERT_FALSE(SameViewport(target, m_BeforeView));
    const std::string shown = FormatViewText(shownSettings, m_BeforeView, SCREEN);

    m_pView->OnFractalCopyview();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown);

    const QDir pictures(m_Dir.filePath(QStringLiteral("pictures")));
    ASSERT_TRUE(pictures.mkpath(QStringLiteral(".")));
    g_Settings.SavingMode = 0;
    WhenModal("QFileDialog", [&pictures](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QTest::keyClick(types, Qt::Key_Down);
        TypeFileName(dialog, pictures.filePath(QStringLiteral("shown.png")));
    });
    m_pView->OnFileSave();
    QImage saved;
    ASSERT_TRUE(saved.load(pictures.filePath(QStringLiteral("shown.png")), "PNG"));
    EXPECT_EQ(saved.text(QStringLiteral("Zentavo")).toStdString(), shown);
    EXPECT_EQ(CompareTopLeft(m_Before, saved.convertToFormat(QImage::Format_RGB32)), "");

    m_Watch.Release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->IsDrawing(); }, 60000));
    QCoreApplication::processEvents();
    m_pView->OnFractalCopyview();
    shownSettings.Iterations = SLOW_LIMIT;
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), FormatViewText(shownSettings, target, SCREEN));
    EXPECT_EQ(m_MessageBoxes, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Actions, ViewBackgroundDrawTest, ::testing::ValuesIn(ACTION_CASES),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// Holds a deep picture at the start of each of its stages in turn (the
// reference orbit's first report, the approximation table's start, the
// rows from HELD_FROM_ROW on) until the test lets it go on.
class StageGates : public IRenderObserver {
public:
    void Stage(RenderStage stage, long long done, long long) override
    {
        if ((stage == RenderStage::Reference && !m_bReferenceSeen) || (stage == RenderStage::Table && done == 0)) {
            m_bReferenceSeen = m_bReferenceSeen || stage == RenderStage::Reference;
            std::unique_lock<std::mutex> lock(m_Mutex);
            const int gate = ++m_nHeld;
            m_Changed.wait(lock, [&] { return m_nOpened >= gate; });
        }
    }
    // Every thread whose block of a held row begins waits at the one gate
    // of the rows.
    void BlockBegun(int row) override
    {
        if (row < HELD_FROM_ROW)
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_nRowsGate == 0)
            m_nRowsGate = ++m_nHeld;
        const int gate = m_nRowsGate;
        m_Changed.wait(lock, [&] { return m_nOpened >= gate; });
    }
    // Lets the stage held go on.
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_nOpened;
        }
        m_Changed.notify_all();
    }
    int Held()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nHeld;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bReferenceSeen = false;  // on the drawing's own thread only
    int m_nHeld = 0;
    int m_nOpened = 0;
    int m_nRowsGate = 0;
};

// The message pane follows a deep picture's stages as zentavo-render's
// progress line does: the reference orbit's share, the approximation
// table's, then the rows'.
TEST_F(ViewTest, TheMessagePaneShowsTheDeepStagesThenTheRows)
{
    MakeView();
    StageGates gates;
    m_pView->SetDrawingWatch(&gates);
    g_Settings.DeepZoom = true;
    // Inside the main cardioid, so deep that the differences need a
    // double's mantissa with an exponent of its own (the type the table of
    // approximations serves): the reference orbit, which never escapes,
    // reports its share on its way through the 20,000 steps.
    g_Settings.Iterations = 20000;
    SetSettingsViewport(g_Settings, Viewport{-0.1, 0.0, 0.0});
    g_Settings.ExactSize = "1e-5000";
    ForgetDeepReferences();
    ShowView(SCREEN, VIEW_SIZE);
    m_pView->OnFractalDraw();
    const QString drawing = QString::fromUtf8(STATUS_DRAWING);
    // The orbit part way (a share below 100 %), the table at its start,
    // then the rows held after the first twelve of 36.
    const QRegularExpression expected[] = {
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(drawing)
                           + QStringLiteral(": reference orbit [1-9][0-9]?%$")),
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(drawing)
                           + QStringLiteral(": approximation table 0%$")),
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(drawing) + QStringLiteral(": 33%$"))};
    for (int stage = 0; stage < 3; ++stage) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return gates.Held() == stage + 1; }, 60000)) << stage;
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_StatusTexts.indexOf(expected[stage]) >= 0; }, 10000))
            << expected[stage].pattern().toStdString() << " not in "
            << m_StatusTexts.join(QLatin1Char('|')).toStdString();
        gates.Open();
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->IsDrawing(); }, 60000));
    EXPECT_EQ(m_StatusTexts.back(), QString::fromUtf8(STATUS_READY));
    m_pView->SetDrawingWatch(nullptr);
}

// A slow picture not stopped is shown whole, with the core renderer's
// pixels at its limit; the cursor is never taken away meanwhile.
TEST_F(ViewTest, ASlowPictureIsShownOnceWhole)
{
    MakeView(true);
    g_Settings.XPos = -0.2;
    g_Settings.Size = 0.25;
    g_Settings.Iterations = SLOW_LIMIT;
    ShowView(SCREEN, VIEW_SIZE);
    m_pView->OnFractalDraw();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_pView->IsDrawing(); }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->IsDrawing(); }, 60000));
    QCoreApplication::processEvents();
    const Viewport viewport{g_Settings.XPos, g_Settings.YPos, g_Settings.Size};
    EXPECT_EQ(CompareTopLeft(PictureAt(viewport, SLOW_LIMIT), Shown()), "");
    EXPECT_EQ(m_StatusTexts.front(), QString::fromUtf8(STATUS_DRAWING));
    EXPECT_EQ(m_StatusTexts.back(), QString::fromUtf8(STATUS_READY));
    EXPECT_EQ(DrawCount(), 1);
}

} // namespace
