// The accelerator table: every key reaches its command through the frame,
// the keypad's plus and minus are the only zoom keys, and the keys without
// a command do nothing.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

namespace {

// Records the text of a label each time it is painted.
class CPaintedTexts : public QObject {
public:
    // The label must outlive this object, which keeps a plain pointer to it and reads it at each
    // paint.
    explicit CPaintedTexts(QLabel* label)
        : m_pLabel(label)
    {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event filter runs before the label handles the event, so this is the text about to be
        // painted.
        if (watched == m_pLabel && event->type() == QEvent::Paint)
            m_Texts << m_pLabel->text();
        // False passes the event on, so the label still paints itself.
        return false;
    }
    QStringList m_Texts;

private:
    QLabel* m_pLabel;
};

} // namespace

// Compares the view's picture with a reference computed for centre 0, 0 and size 2.0. The size is
// 0.0 before the key, so 2.0 afterwards can only come from the command.
TEST_F(AppTest, CtrlF1DrawsThePictureOfTheSettings)
{
    Start();
    EXPECT_EQ(View()->m_Size, 0.0);
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(View()->m_Size, 2.0);
    const QImage expected = ReferencePicture(Viewport{0.0, 0.0, 2.0}, TEST_SCREEN);
    // Stops the test on a size mismatch, so pixels are compared only between pictures of equal
    // size.
    ASSERT_EQ(View()->Picture().size(), expected.size());
    EXPECT_EQ(CompareTopLeft(expected, View()->Picture()), "");
    EXPECT_EQ(Frame()->GetMessagePane()->text(), QStringLiteral("Ready"));
}

// The zoom mode goes from 0 to 1 on the keypad's plus and to 2 on its minus. Qt gives both pluses
// the same key code, and only KeypadModifier tells them apart.
TEST_F(AppTest, OnlyTheKeypadPlusAndMinusArmTheZoom)
{
    Start();
    // The main keyboard's plus and minus, with and without the shift that
    // plus needs on many layouts.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
             Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        Press(Qt::Key_Plus, modifiers);
        Press(Qt::Key_Minus, modifiers);
        // On layouts where plus is the shifted equals key, pressing it without shift arrives as
        // Key_Equal.
        Press(Qt::Key_Equal, modifiers);
        EXPECT_EQ(View()->m_nZoomMode, 0);
    }
    Press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(View()->m_nZoomMode, 1);
    Press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(View()->m_nZoomMode, 2);
    // Without Ctrl the keypad keys are no command either.
    Press(Qt::Key_Plus, Qt::KeypadModifier);
    // The mode was left at 2, so a plus wrongly taken as a command would show here as 1.
    EXPECT_EQ(View()->m_nZoomMode, 2);
}

TEST_F(AppTest, CtrlZResetsTheZoomWithoutDrawing)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    Press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(256, 185));
    Settle();
    // The click halves the size from 2.0 to 1.0 and moves the centre to -1.0, a quarter of the way
    // across the square from -2 to 2.
    ASSERT_EQ(View()->m_Size, 1.0);
    ASSERT_EQ(View()->m_XPos, -1.0);
    // A deep copy, so the reference shares no pixels with the view's image.
    const QImage zoomed = View()->Picture().copy();

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(View()->m_XPos, 0.0);
    EXPECT_EQ(View()->m_YPos, 0.0);
    EXPECT_EQ(View()->m_Size, 2.0);
    EXPECT_EQ(View()->m_bDrawPending, 0);
    // Lets queued events run before the comparison; a redraw that was merely posted would
    // otherwise go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(View()->Picture(), zoomed);
}

TEST_F(AppTest, CtrlF2RedrawsAndCtrlAArmsAcquirePoint)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // Set directly on the view, so a picture matching size 1.0 shows that the redraw took the
    // view's current size instead of going back to 2.0.
    View()->m_Size = 1.0;
    Press(Qt::Key_F2, Qt::ControlModifier);
    Settle();
    const QImage expected = ReferencePicture(Viewport{0.0, 0.0, 1.0}, TEST_SCREEN);
    EXPECT_EQ(CompareTopLeft(expected, View()->Picture()), "");

    // Checked before the key as well, so the nonzero flag below is the key's doing.
    EXPECT_EQ(View()->m_bAcquirePoint, 0);
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_NE(View()->m_bAcquirePoint, 0);
}

TEST_F(AppTest, CtrlGOpensTheSettingsDialog)
{
    Start();
    bool bSeen = false;
    // Registered before the key press, because a modal dialog runs its own event loop and has to
    // be closed from inside it.
    WhenModal("QDialog", [&](QWidget* dialog) {
        bSeen = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    Press(Qt::Key_G, Qt::ControlModifier);
    // Without this flag the test would also pass if no dialog had opened.
    EXPECT_TRUE(bSeen);
}

// Draws a picture first, then checks after each key that no mode, flag or size has changed, and at
// the end that picture, title and dialogs are untouched.
TEST_F(AppTest, KeysWithoutACommandDoNothing)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    const QImage before = View()->Picture().copy();
    const QString title = Frame()->windowTitle();
    // Besides Ctrl+C and Ctrl+V these are the older keys for copy, paste, cut and undo, and F6
    // with and without shift for changing panes.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_Backspace, Qt::AltModifier},
        {Qt::Key_F6, Qt::NoModifier},
        {Qt::Key_F6, Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        Press(key, modifiers);
        EXPECT_EQ(View()->m_nZoomMode, 0) << key;
        EXPECT_EQ(View()->m_bAcquirePoint, 0) << key;
        // A redraw at the same size would give equal pixels, so the picture comparison alone could
        // not reveal one.
        EXPECT_EQ(View()->m_bDrawPending, 0) << key;
        EXPECT_EQ(View()->m_Size, 2.0) << key;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(View()->Picture(), before);
    EXPECT_EQ(Frame()->windowTitle(), title);
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Each of them is still taken by the frame, so no widget sees it.
    for (int id : {ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE})
        EXPECT_FALSE(Frame()->GetAction(id)->shortcuts().isEmpty()) << id;
}

TEST_F(AppTest, CtrlSInAutomaticModeWritesTheViewsPixels)
{
    const QString folder = m_Dir.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Seeded before Start, so the program comes up with automatic saving and this folder already
    // set.
    Seed("SavingMode", 1);
    Seed("SavingFolder", folder);
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // What the message pane shows while the save holds the event loop.
    CPaintedTexts painted(Frame()->GetMessagePane());
    Press(Qt::Key_S, Qt::ControlModifier);
    // The pane reads "Ready" again once the save is over, so only the recorded paints can show
    // that the saving text reached the screen.
    EXPECT_TRUE(painted.m_Texts.contains(QStringLiteral("Please wait while saving the fractal")))
        << painted.m_Texts.join(QLatin1Char('|')).toStdString();

    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Exactly one file, and an assertion rather than an expectation, because files[0] is read
    // next.
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("mandelbrot_"))) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".bmp"))) << files[0].toStdString();
    QImage saved(QDir(folder).filePath(files[0]));
    ASSERT_FALSE(saved.isNull());
    // Grabbed from the widget, so the saved file is held against what the view displays; RGB32
    // leaves no alpha channel to differ.
    const QImage shown = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), shown.size());
    EXPECT_EQ(CompareTopLeft(shown, saved), "");
    // The client area shows the picture's top left.
    EXPECT_EQ(CompareOverlap(View()->Picture(), saved), "");
    EXPECT_EQ(Frame()->GetMessagePane()->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(AppTest, ToolbarSaveIsTheSameCommandAsCtrlS)
{
    const QString folder = m_Dir.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Seed("SavingMode", 1);
    Seed("SavingFolder", folder);
    // With Type 1 the file name starts with julia_ and the constant, here zero in both parts with
    // six decimals, instead of mandelbrot_.
    Seed("Type", 1);
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // Clicks the button the toolbar made for the action, so the path from mouse to command is
    // tested and not just the action itself.
    QTest::mouseClick(Frame()->GetToolBar()->widgetForAction(Frame()->GetAction(ID_FILE_SAVE)), Qt::LeftButton);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("julia_(0.000000+0.000000i)_"))) << files[0].toStdString();
}

TEST_F(AppTest, SavingModeMenuItemRunsItsDialog)
{
    Seed("SavingMode", 1);
    Start();
    bool bSeen = false;
    WhenModal("QDialog", [&](QWidget* dialog) {
        bSeen = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    // Triggers the action as choosing the menu item would; the handler above then cancels the
    // dialog.
    Frame()->GetAction(ID_SETTINGS_SAVINGMODE)->trigger();
    EXPECT_TRUE(bSeen);
    // Cancelled: the mode stays.
    EXPECT_EQ(g_Settings.SavingMode, 1);
    // The stored profile is checked apart from g_Settings, since a cancelled dialog must change
    // neither the running setting nor the saved one.
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/SavingMode")).toInt(), 1);
}
