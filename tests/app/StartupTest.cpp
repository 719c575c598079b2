// Start-up: the profile written back, the window, its menus, toolbar,
// status bar and About box.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "fractal/FractalSettings.h"
#include "profile/ProfileIniFormat.h"
#include "profile/QSettingsProfile.h"
#include "tests/support/FileRewrites.h"
#include "tests/support/HangWatch.h"
#include "view/ZentavoView.h"

namespace {

// Runs the whole program on a profile prepared by the test and checks what the start leaves
// behind. Most tests seed the profile, call Start(), and then look at the frame, the view,
// g_Settings, the collected message boxes and the profile read back from disk. Seeds and the
// profile's place must be set before Start(), since the settings are read there. Modal dialogs are
// answered by a handler given to WhenModal() before the command that opens them. MenuItems() turns
// a menu into a list of texts, with "-" for a separator, so that order and grouping are compared
// together.
QStringList MenuItems(QMenu* menu)
{
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

} // namespace

TEST_F(AppTest, EmptyProfileGetsElevenKeysWithTheDefaults)
{
    Start();
    const auto profile = ReadProfile();
    profile->beginGroup(QStringLiteral("Zentavo"));
    // The values are compared as stored text, so the format counts too: a size of 2 has to be
    // written as "2.000000", not "2".
    const std::pair<const char*, const char*> expected[] = {
        {"Type", "0"},
        {"Percentage", "200"},
        {"XPos", "0.000000"},
        {"YPos", "0.000000"},
        {"Size", "2.000000"},
        {"Bound", "2.000000"},
        {"Function", "z = z * z + c"},
        {"Constant", "0.000000 + 0.000000i"},
        {"Color", "2031616"},
        {"SavingMode", "0"},
        {"SavingFolder", ""},
    };
    // Eleven keys in all, together with the loop below finding eleven different names, leaves no
    // room for an unexpected key.
    EXPECT_EQ(profile->childKeys().size(), 11) << profile->childKeys().join(QLatin1Char(' ')).toStdString();
    for (const auto& [key, value] : expected) {
        // Presence is checked apart from the value: a missing key also reads as an empty string,
        // which would pass for SavingFolder.
        ASSERT_TRUE(profile->contains(QString::fromLatin1(key))) << key;
        EXPECT_EQ(profile->value(QString::fromLatin1(key)).toString().toStdString(), value) << key;
    }
    // Nothing else of the profile is touched.
    profile->endGroup();
    // childGroups() answers relative to the open group, so the group had to be closed first to
    // list the top level.
    EXPECT_EQ(profile->childGroups(), QStringList{QStringLiteral("Zentavo")});
    EXPECT_EQ(g_Settings.Size, 2.0);
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
}

// Start-up writes every key back, but the file is written anew only once,
// however many keys it holds.
TEST_F(AppTest, StartRewritesTheProfileOnce)
{
    Seed("Size", QStringLiteral("1.5"));
    // With this many keys in the profile, a start that saved after each one would show a count far
    // above one.
    for (int k = 0; k < 200; ++k)
        Seed(QStringLiteral("Junk%1").arg(k).toLatin1().constData(), k);
    // The watch begins after the seeding and before Start(), so that only rewrites made by the
    // start are counted.
    CFileRewrites rewrites(m_Dir.path().toStdString(), QFileInfo(ProfilePath()).fileName().toStdString());
    ASSERT_TRUE(rewrites.Ok());
    Start();
    EXPECT_EQ(rewrites.Count(), 1);
    // Bound was not seeded, so finding it proves that the single rewrite carried the defaults as
    // well; Size shows that the seeded value was read and not replaced.
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/Bound")).toString(), QStringLiteral("2.000000"));
    EXPECT_EQ(g_Settings.Size, 1.5);
}

// A profile that cannot be read or saved, in ways that stop root too, and
// one whose read fails though a write would not (through the profile's
// probe, as no permission stops root). The window starts all the same,
// says once where and why, in the words for reading or for saving, and
// keeps every change in memory; nothing is written where the profile
// should be.
TEST_F(AppTest, AProfileThatCannotBeUsedIsToldOnceAndLeftAlone)
{
    // An ordinary file that is later used as if it were a folder in a path, which fails with
    // ENOTDIR for root as well.
    const QString plainFile = m_Dir.filePath(QStringLiteral("plain-file"));
    {
        QFile plain(plainFile);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString folder = m_Dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = m_Dir.filePath(QStringLiteral("link.ini"));
    // The link can be opened, but reading from the start of the process's memory gives EIO, so the
    // failure comes from the read and not from the open.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), link));
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and here
    // none does.
    const QString fifo = m_Dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    // The percentage differs from the default of 200 on purpose: if any of this content were taken
    // over, the check of g_Settings.Percentage below would see 300.
    const QByteArray held = "[Zentavo]\nPercentage=300\n";
    const QString big = m_Dir.filePath(QStringLiteral("big.ini"));
    const QString unread = m_Dir.filePath(QStringLiteral("unread.ini"));
    const QString shortOfMemory = m_Dir.filePath(QStringLiteral("short-of-memory.ini"));
    for (const QString& file : {big, unread, shortOfMemory}) {
        QFile profile(file);
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(held);
    }
    // Sparse: as big as the one that once ran out of memory, and cheap.
    ASSERT_TRUE(QFile::resize(big, qint64(1070) << 20));

    // The reason is built with the same strerror() text the system gives, so the expected message
    // doesn't depend on one fixed wording.
    const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // The message for a failed read also says that the defaults are used; the one for a failed
    // save leaves that sentence out.
    const auto unreadable = [](const QString& place, const QString& reason) {
        return QStringLiteral("The settings cannot be read from \"") + place + QStringLiteral("\": ") + reason
            + QStringLiteral(". Zentavo starts with the defaults. Changes last until the program is closed.");
    };
    const auto unsaved = [](const QString& place, const QString& reason) {
        return QStringLiteral("The settings cannot be saved to \"") + place + QStringLiteral("\": ") + reason
            + QStringLiteral(". Changes last until the program is closed.");
    };
    const QString throughFile = plainFile + QStringLiteral("/profile.ini");
    // Nothing can be created under /proc, not even by root, so the missing folder on this path
    // cannot be made.
    const QString underProc = QStringLiteral("/proc/self/zentavo-test/profile.ini");
    // Six places fail on reading and two on saving. The order matters little, as each round starts
    // a new program and clears the boxes.
    const struct {
        QString place;
        QString told;
    } cases[] = {
        {folder, unreadable(folder, QStringLiteral("it is a folder"))},
        {link, unreadable(link, system(EIO))},
        {fifo, unreadable(fifo, QStringLiteral("it is not a regular file"))},
        {big, unreadable(big, QStringLiteral("it is larger than 1 MiB, far more than any profile"))},
        {unread, unreadable(unread, QStringLiteral("the probe failed it"))},
        {shortOfMemory, unreadable(shortOfMemory, QStringLiteral("there is not enough memory to read it"))},
        {throughFile, unsaved(throughFile, system(ENOTDIR))},
        {underProc, unsaved(underProc, system(ENOENT))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.toStdString());
        // Start() has to find the place already set; the boxes are cleared so that the counts
        // below belong to this case alone.
        m_strProfileAt = c.place;
        m_MessageBoxes.clear();
        // The text the probe returns is the reason shown to the user, which is how the expected
        // message can quote it.
        if (c.place == unread)
            CQSettingsProfile::SetReadProbe([](const QString&) { return QStringLiteral("the probe failed it"); });
        // Refuses every request whatever its size, so the case needs no real shortage of memory.
        if (c.place == shortOfMemory)
            SetProfileMemoryRequest([](std::size_t) { return false; });
        {
            // A FIFO once made the start wait for ever.
            const CHangWatch watch("starting with the profile", std::chrono::seconds(20));
            // The inner braces end the watch as soon as the start returns, so the 20 seconds bound
            // the start and not the dialog work that follows.
            Start();
        }
        // Both hooks outlive the program object and must be taken out here. Otherwise the probe
        // set for the unread file would also fail the next case, which expects the message about
        // memory.
        CQSettingsProfile::SetReadProbe({});
        SetProfileMemoryRequest({});
        // Joining the boxes checks number and text at once: one box gives exactly its own text,
        // while a second would add "|" and more.
        EXPECT_EQ(m_MessageBoxes.join(QLatin1Char('|')).toStdString(), c.told.toStdString());
        EXPECT_EQ(g_Settings.Percentage, 200);

        // The Saving Mode command still changes the setting, silently now.
        WhenModal("QDialog", [](QWidget* dialog) {
            // The dialog's buttons are found by object name, so renaming them breaks this test
            // even if the dialog looks the same.
            auto* automatic = dialog->findChild<QRadioButton*>(QStringLiteral("IDC_AUTOSAVE"));
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("IDOK"));
            if (automatic == nullptr || ok == nullptr) {
                ADD_FAILURE() << "no automatic button or OK";
                // The dialog has to be closed on this path too, or the command that opened it
                // would not return and the test would hang.
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            QTest::mouseClick(automatic, Qt::LeftButton);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // The handler above must be in place first, because this call comes back only after the
        // modal dialog has closed.
        Frame()->GetAction(ID_SETTINGS_SAVINGMODE)->trigger();
        EXPECT_EQ(g_Settings.SavingMode, 1);
        // Still the one box from the start: the change made through the dialog brought no second
        // message.
        EXPECT_EQ(m_MessageBoxes.size(), 1);
        // The program is ended inside the loop, so the next round starts afresh and anything
        // written on closing is already done when the files are checked below.
        m_pApp.reset();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An empty folder also rules out leftovers such as a temporary or lock file beside the
    // intended profile.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    EXPECT_TRUE(QFileInfo(plainFile).isFile());
    struct stat st;
    // lstat() looks at the entry itself without opening it, so the FIFO cannot block the test and
    // a link put in its place would be noticed.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The size is 1070 MiB, that is 1070 * 1048576 = 1121976320 bytes, exactly as set before the
    // start.
    EXPECT_EQ(QFileInfo(big).size(), qint64(1070) << 20);
    for (const QString& file : {unread, shortOfMemory}) {
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Compared byte for byte: a start that wrote its defaults back over a profile it could not
        // read would destroy the user's settings here.
        EXPECT_EQ(kept.readAll(), held) << file.toStdString();
    }
}

// A profile whose reads run out of memory, as reading a huge one could.
class COutOfMemoryProfile : public IProfile {
public:
    // Both kinds of read throw, so it does not matter whether the start asks for a number or a
    // text first.
    int GetProfileInt(const char*, const char*, int) override { throw std::bad_alloc(); }
    bool WriteProfileInt(const char*, const char*, int) override { return false; }
    std::string GetProfileString(const char*, const char*, const char*) override { throw std::bad_alloc(); }
    bool WriteProfileString(const char*, const char*, const char*) override { return false; }
};

// Memory that runs out during the start is told in a box, not an abort;
// the start is given up and no window stays.
TEST_F(AppTest, MemoryThatRunsOutAtTheStartIsTold)
{
    QStringList commandLine{QStringLiteral("zentavo")};
    AppOptions options;
    QString error;
    ASSERT_TRUE(ParseAppArguments(commandLine, &options, &error)) << error.toStdString();
    // The program is built by hand here, so that it gets the throwing profile and the result of
    // InitInstance() can be checked directly.
    m_pApp = std::make_unique<CZentavoApp>(std::make_unique<COutOfMemoryProfile>());
    // A plain false means the exception was handled within InitInstance(); if it escaped, the test
    // would fail on std::bad_alloc instead.
    EXPECT_FALSE(m_pApp->InitInstance(options));
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Not enough memory to start Zentavo.")});
    EXPECT_EQ(Frame(), nullptr);
    m_pApp.reset();
}

TEST_F(AppTest, StartsMaximisedAndUntitled)
{
    Start();
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - Untitled"));
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_TRUE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->centralWidget(), View());
    EXPECT_EQ(Frame()->GetMessagePane()->text(), QStringLiteral("Ready"));
}

TEST_F(AppTest, ToolbarHasSaveAndAboutEnabledAndPrintDisabled)
{
    Start();
    QToolBar* toolbar = Frame()->GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(Frame()->toolBarArea(toolbar), Qt::TopToolBarArea);
    EXPECT_EQ(toolbar->allowedAreas(), Qt::AllToolBarAreas);

    const QList<QAction*> actions = toolbar->actions();
    // Three buttons and two separators. The check must stop the test on failure, since the fixed
    // indexes 0 to 4 are used below.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[3]->isSeparator());
    const struct {
        int index;
        int id;
        bool bEnabled;
        const char* tooltip;
    } buttons[] = {
        {0, ID_FILE_SAVE, true, "Save"},
        {2, ID_FILE_PRINT, false, ""},
        {4, ID_APP_ABOUT, true, "About"},
    };
    for (const auto& b : buttons) {
        QAction* action = actions[b.index];
        EXPECT_EQ(action->data().toInt(), b.id) << b.index;
        EXPECT_FALSE(action->icon().isNull()) << b.index;
        // The state is read from the button the user sees, not only from the action behind it.
        QWidget* button = toolbar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << b.index;
        EXPECT_EQ(button->isEnabled(), b.bEnabled) << b.index;
        EXPECT_EQ(button->toolTip().toStdString(), b.tooltip) << b.index;
    }
    // Print stays disabled: nothing in the program enables it.
    QTest::mouseClick(toolbar->widgetForAction(actions[2]), Qt::LeftButton);
    EXPECT_FALSE(actions[2]->isEnabled());
}

TEST_F(AppTest, MenusHoldTheirItemsInOrder)
{
    Start();
    QList<QMenu*> menus;
    QStringList titles;
    for (QAction* action : Frame()->menuBar()->actions()) {
        titles << action->text();
        menus << action->menu();
    }
    // Stops the test unless there are exactly these five titles, because the loop below indexes
    // both lists up to 4.
    ASSERT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("F&ractal"),
                          QStringLiteral("&Settings"), QStringLiteral("&Help")}));
    // What follows the tab is the key text, shown in the menu's shortcut column. An item may have
    // a key without showing it, as &Back does with Alt+Left.
    const QStringList expected[] = {
        {QStringLiteral("&Save\tCtrl+S"), QStringLiteral("-"), QStringLiteral("E&xit"), QStringLiteral("-"),
            QStringLiteral("Export &Poster..."), QStringLiteral("Export Zoom &Video...")},
        {QStringLiteral("&Toolbar"), QStringLiteral("&Status Bar")},
        {QStringLiteral("Settin&gs\tCtrl+G"), QStringLiteral("-"), QStringLiteral("&Draw\tCtrl+F1"),
            QStringLiteral("&Redraw\tCtrl+F2"), QStringLiteral("-"), QStringLiteral("Zoom &In\tCtrl +"),
            QStringLiteral("Zoom &Out\tCtrl -"), QStringLiteral("Reset &Zoom\tCtrl+Z"), QStringLiteral("-"),
            QStringLiteral("&Acquire Point\tCtrl+A"), QStringLiteral("-"), QStringLiteral("&Back"),
            QStringLiteral("&Forward"), QStringLiteral("-"), QStringLiteral("Deep Zoo&m"),
            QStringLiteral("&Location..."), QStringLiteral("-"), QStringLiteral("&Copy View"),
            QStringLiteral("&Paste View")},
        {QStringLiteral("Saving &Mode"), QStringLiteral("-"), QStringLiteral("&Colours..."),
            QStringLiteral("C&ycle Colours")},
        {QStringLiteral("&User Manual"), QStringLiteral("&About Zentavo..."), QStringLiteral("-"),
            QStringLiteral("Installed &Manual")},
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(menus[i], nullptr) << i;
        EXPECT_EQ(MenuItems(menus[i]), expected[i]) << titles[i].toStdString();
    }
    // The two View items carry check marks that start checked.
    for (QAction* action : menus[1]->actions()) {
        // Every entry of the View menu has to be checkable, so adding a separator or a plain
        // command there would fail this loop.
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->isChecked());
    }
}

// Alt and a letter reaches one item of a menu only when no two share it.
TEST_F(AppTest, NoTwoItemsOfAMenuShareTheirMnemonic)
{
    Start();
    for (QAction* title : Frame()->menuBar()->actions()) {
        SCOPED_TRACE(title->text().toStdString());
        ASSERT_NE(title->menu(), nullptr);
        // A new list for each menu: &Save under File and &Status Bar under View may both use "s".
        QStringList letters;
        for (QAction* item : title->menu()->actions()) {
            // The key text is cut off first, so only the item's own words are searched.
            // "Settin&gs\tCtrl+G" becomes "Settin&gs", the mark is at index 6 and the letter is
            // "g".
            const QString text = item->text().section(QLatin1Char('\t'), 0, 0);
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            // Separators, items without a mark and a mark at the very end have no letter to
            // compare.
            if (item->isSeparator() || at < 0 || at + 1 >= text.size())
                continue;
            // Lower case makes "&In" and a later "&i" count as the same letter, since the case
            // makes no difference to the mnemonic.
            const QString letter = text.mid(at + 1, 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
            letters << letter;
        }
    }
}

TEST_F(AppTest, HiddenStatusBarStillReceivesTheViewsTexts)
{
    Start();
    QAction* toggle = Frame()->GetAction(ID_VIEW_STATUS_BAR);
    toggle->trigger();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(Frame()->statusBar()->isHidden());

    // A marker text is needed because the pane may already say "Ready" from the start; only a text
    // sent by the drawing can replace it.
    Frame()->GetMessagePane()->setText(QStringLiteral("before"));
    View()->OnFractalDraw();
    // Lets the drawing finish, so that its closing text has arrived before the pane is read.
    Settle();
    EXPECT_EQ(Frame()->GetMessagePane()->text(), QStringLiteral("Ready"));

    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(Frame()->statusBar()->isHidden());
}

TEST_F(AppTest, ToolbarToggleHidesAndShowsTheToolbar)
{
    Start();
    QAction* toggle = Frame()->GetAction(ID_VIEW_TOOLBAR);
    toggle->trigger();
    EXPECT_TRUE(Frame()->GetToolBar()->isHidden());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(Frame()->GetToolBar()->isHidden());
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(AppTest, StatusBarShowsTheLockIndicatorsAfterTheMessagePane)
{
    Start();
    QStatusBar* bar = Frame()->statusBar();
    auto* caps = bar->findChild<QLabel*>(QStringLiteral("ID_INDICATOR_CAPS"));
    auto* num = bar->findChild<QLabel*>(QStringLiteral("ID_INDICATOR_NUM"));
    auto* scroll = bar->findChild<QLabel*>(QStringLiteral("ID_INDICATOR_SCRL"));
    // The positions below are read through these pointers, so a missing pane must end the test
    // here.
    ASSERT_TRUE(caps && num && scroll);
    EXPECT_LT(Frame()->GetMessagePane()->x(), caps->x());
    EXPECT_LT(caps->x(), num->x());
    EXPECT_LT(num->x(), scroll->x());

    // Each key is pressed twice, so its pane goes from empty to its text and back, and every lock
    // is off again before the next one.
    const std::pair<Qt::Key, QLabel*> locks[] = {
        {Qt::Key_CapsLock, caps}, {Qt::Key_NumLock, num}, {Qt::Key_ScrollLock, scroll}};
    const char* texts[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        const auto [key, label] = locks[i];
        EXPECT_EQ(label->text(), QString()) << texts[i];
        Press(key, Qt::NoModifier);
        EXPECT_EQ(label->text().toStdString(), texts[i]);
        Press(key, Qt::NoModifier);
        EXPECT_EQ(label->text(), QString()) << texts[i];
    }
}

TEST_F(AppTest, AboutBoxShowsTheVersionAndClosesWithOk)
{
    Start();
    bool bSeen = false;
    // The handler is set up before the click, because the click does not return until the box is
    // closed. The flag shows that the handler ran; without it, a box that never opened would pass
    // with all its checks skipped.
    WhenModal("CAboutDlg", [&](QWidget* dialog) {
        bSeen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Zentavo"));
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Zentavo Version 1.0"))) << texts.join(QLatin1Char('|')).toStdString();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("IDOK"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        // As the default button, OK also answers the Enter key.
        EXPECT_TRUE(ok->isDefault());
        // Nothing of the box lies outside it.
        for (QWidget* child : dialog->findChildren<QWidget*>())
            EXPECT_TRUE(dialog->rect().contains(child->geometry())) << child->metaObject()->className();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The toolbar's About button.
    QToolBar* toolbar = Frame()->GetToolBar();
    QTest::mouseClick(toolbar->widgetForAction(Frame()->GetAction(ID_APP_ABOUT)), Qt::LeftButton);
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AppTest, GenericKindFromTheProfileDrawsItsFormula)
{
    // A cubic formula taken from the profile: Draw compiles it, so the
    // picture is the cubic one.
    Seed("Type", 2);
    Seed("Function", QStringLiteral("z = z * z * z + c"));
    Start();
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // The reference follows the formula in g_Settings at the time of the call, so it is made while
    // the cubic one is still set.
    const QImage expected = ReferencePicture(Viewport{0.0, 0.0, 2.0}, TEST_SCREEN);
    ASSERT_FALSE(expected.isNull());
    // Equal sizes are required first, so that the comparison of the top left part covers the whole
    // picture.
    ASSERT_EQ(View()->Picture().size(), expected.size());
    EXPECT_EQ(CompareTopLeft(expected, View()->Picture()), "");
    // And it is not the quadratic picture.
    g_Settings.Function = "z = z * z + c";
    // Guards the test itself: if the formula made no difference to the drawing, the comparison
    // above would pass without proving anything.
    EXPECT_NE(CompareTopLeft(ReferencePicture(Viewport{0.0, 0.0, 2.0}, TEST_SCREEN), View()->Picture()), "");
}

TEST_F(AppTest, StoredFormulaThatDoesNotCompileIsSilentAtStart)
{
    Seed("Type", 3);
    // Two operators in a row cannot be compiled. The start must neither report this nor put the
    // default formula in its place, so the user's text is still there to be corrected.
    Seed("Function", QStringLiteral("z = z * * c"));
    Start();
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    EXPECT_EQ(g_Settings.Function, "z = z * * c");
    // The text stays in the profile as stored.
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/Function")).toString(), QStringLiteral("z = z * * c"));
}
