// The Saving Mode command with its dialog, and the folder browser.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <QLabel>
#include <QScrollBar>

#include "dialogs/BrowseDlg.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/DialogIds.h"
#include "dialogs/SavingModeDlg.h"
#include "tests/dialogs/DialogFixture.h"

namespace {

// Reads the list row by row, so the result keeps the order shown and includes ".." where the list
// has it. Tests compare it with whole lists and thereby check order and content at once.
QStringList Items(const CBrowseDlg& dlg)
{
    QStringList items;
    for (int row = 0; row < dlg.m_ctrlFolders->count(); ++row)
        items.append(dlg.m_ctrlFolders->item(row)->text());
    return items;
}

// Expects exactly one row with this text and reports any other number as a failure. With no match
// it returns null, which DoubleClick takes as a reason to stop.
QListWidgetItem* Item(CBrowseDlg& dlg, const QString& text)
{
    const QList<QListWidgetItem*> found = dlg.m_ctrlFolders->findItems(text, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    return found.isEmpty() ? nullptr : found.first();
}

void DoubleClick(CBrowseDlg& dlg, const QString& text)
{
    QListWidgetItem* item = Item(dlg, text);
    if (item == nullptr)
        return;
    // An item scrolled out of view has a rectangle outside the viewport, and a click there would
    // miss it. So the list is scrolled first and the rectangle is asked for afterwards.
    dlg.m_ctrlFolders->scrollToItem(item);
    const QPoint point = dlg.m_ctrlFolders->visualItemRect(item).center();
    QTest::mouseDClick(dlg.m_ctrlFolders->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// A folder of the root that can be listed, to walk into.
QString ListableFolderOfRoot(const CBrowseDlg& dlg)
{
    // What lies in the root differs between machines, so the folder is looked up and not fixed. An
    // unreadable one is passed over because its list would stay empty, without the ".." that the
    // caller needs to get back. The result is empty if nothing fits.
    for (const QString& name : Items(dlg)) {
        const QDir dir(QStringLiteral("/") + name);
        if (name != QStringLiteral("..") && dir.isReadable() && dir.exists())
            return name;
    }
    return QString();
}

// Fixture with a small folder tree in the test's own directory, so that listings can be compared
// name by name, which the real root doesn't allow.
class SavingModeTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // a tree to browse: two folders, a hidden one, a file, and a nested one
        m_strTree = m_Dir.filePath(QStringLiteral("tree"));
        QDir root;
        // mkpath creates the parents too, so this one call makes the tree's top folder, "beta" and
        // "inner". If an ASSERT_ fails in SetUp, the test body isn't run.
        ASSERT_TRUE(root.mkpath(m_strTree + QStringLiteral("/beta/inner")));
        ASSERT_TRUE(root.mkpath(m_strTree + QStringLiteral("/alpha")));
        ASSERT_TRUE(root.mkpath(m_strTree + QStringLiteral("/.hidden")));
        QFile file(m_strTree + QStringLiteral("/file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Top of the tree, without a closing slash; the tests append "/beta" and the like to it and
    // compare the result with the dialog's path.
    QString m_strTree;
};

TEST_F(SavingModeTest, BrowserOpensAtTheRootOfTheFirstVolume)
{
    CBrowseDlg dlg(nullptr);
    WhenModal<CBrowseDlg>([](CBrowseDlg& browse) {
        EXPECT_EQ(browse.windowTitle(), QStringLiteral("Zentavo - Browse"));
        ASSERT_GT(browse.m_ctrlDrives->count(), 0);
        EXPECT_EQ(browse.m_ctrlDrives->itemText(0), QStringLiteral("/"));
        EXPECT_EQ(browse.m_ctrlDrives->currentIndex(), 0);
        EXPECT_EQ(browse.m_strPath, QStringLiteral("/"));
        // The root has no way up, and the list holds its folders only.
        EXPECT_FALSE(Items(browse).contains(QStringLiteral("..")));
        // The names are relative to the root, so the slash is put back before asking. QFileInfo
        // follows symbolic links, so a link to a folder counts as a folder here.
        for (const QString& name : Items(browse))
            EXPECT_TRUE(QFileInfo(QStringLiteral("/") + name).isDir()) << name.toStdString();
        Click(Child<QPushButton>(browse, "IDOK"));
    });
    // Runs the dialog built above, with the function registered before it playing the user. The
    // path is read after the dialog has closed, so it has to outlive the modal loop.
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPath(), QStringLiteral("/"));
}

TEST_F(SavingModeTest, DoubleClickIntoAFolderAndBackUp)
{
    CBrowseDlg dlg(nullptr);
    QString folder;
    WhenModal<CBrowseDlg>([&folder](CBrowseDlg& browse) {
        folder = ListableFolderOfRoot(browse);
        ASSERT_FALSE(folder.isEmpty());
        DoubleClick(browse, folder);
        EXPECT_EQ(browse.m_strPath, QStringLiteral("/") + folder);
        // value(0) gives an empty string for an empty list, so a folder that could not be listed
        // shows up as a failed comparison and not as an access out of range.
        EXPECT_EQ(Items(browse).value(0), QStringLiteral(".."));
        DoubleClick(browse, QStringLiteral(".."));
        EXPECT_EQ(browse.m_strPath, QStringLiteral("/"));
        EXPECT_FALSE(Items(browse).contains(QStringLiteral("..")));
        // A single click on a folder does not change what OK returns.
        DoubleClick(browse, folder);
        // ".." is selected by the single click, but the path that OK returns still names the
        // folder entered last. Moving takes a double click.
        QListWidgetItem* up = Item(browse, QStringLiteral(".."));
        ASSERT_NE(up, nullptr);
        QTest::mouseClick(browse.m_ctrlFolders->viewport(), Qt::LeftButton, Qt::NoModifier,
            browse.m_ctrlFolders->visualItemRect(up).center());
        Click(Child<QPushButton>(browse, "IDOK"));
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPath(), QStringLiteral("/") + folder);
}

TEST_F(SavingModeTest, ListsSubfoldersOnlyAndWalksATree)
{
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    // ListFolders gets the path as an argument, while a double click goes on from m_strPath. Tests
    // that jump to a folder therefore set both, or the next step would start from the old place.
    dlg.m_strPath = m_strTree;
    dlg.ListFolders(dlg.m_strPath);
    // Hidden folders are listed, "file.txt" is not, and ".." comes first.
    EXPECT_EQ(Items(dlg), (QStringList{"..", ".hidden", "alpha", "beta"}));
    dlg.show();
    DoubleClick(dlg, QStringLiteral("beta"));
    EXPECT_EQ(dlg.m_strPath, m_strTree + QStringLiteral("/beta"));
    EXPECT_EQ(Items(dlg), (QStringList{"..", "inner"}));
    DoubleClick(dlg, QStringLiteral("inner"));
    // An empty folder still offers "..", unlike a path that cannot be listed, which leaves the
    // list with no rows at all.
    EXPECT_EQ(Items(dlg), (QStringList{".."}));
    DoubleClick(dlg, QStringLiteral(".."));
    DoubleClick(dlg, QStringLiteral(".."));
    EXPECT_EQ(dlg.m_strPath, m_strTree);

    // Several selected: the first one opens; none selected: nothing happens.
    Item(dlg, QStringLiteral("alpha"))->setSelected(true);
    // Both rows have to stay selected, so the list must allow more than one selection; with a
    // single one this call would drop "alpha" and "beta" would open.
    Item(dlg, QStringLiteral("beta"))->setSelected(true);
    // Starts at -1 so that the 0 checked below must have been written by the handler.
    long result = -1;
    dlg.OnDblclkFolderList(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dlg.m_strPath, m_strTree + QStringLiteral("/alpha"));
    // The list now shows "alpha", whose only row is "..". With nothing selected the handler must
    // not go up, so the path stays the same.
    dlg.m_ctrlFolders->clearSelection();
    dlg.OnDblclkFolderList(&result);
    EXPECT_EQ(dlg.m_strPath, m_strTree + QStringLiteral("/alpha"));
}

// One path doesn't exist and the other is a file. Both give no rows, not even "..", and the dialog
// keeps the path it was given, so GetPath returns it all the same.
TEST_F(SavingModeTest, FolderThatCannotBeListedShowsAnEmptyList)
{
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    for (const QString& path : {m_strTree + QStringLiteral("/gone"), m_strTree + QStringLiteral("/file.txt")}) {
        SCOPED_TRACE(path.toStdString());
        dlg.m_strPath = path;
        dlg.ListFolders(dlg.m_strPath);
        EXPECT_EQ(dlg.m_ctrlFolders->count(), 0);
        EXPECT_EQ(dlg.GetPath(), path);
    }
}

TEST_F(SavingModeTest, UpStopsAtTheRootOfTheVolume)
{
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    dlg.m_strPath = QStringLiteral("/");
    // The root's own listing has no "..", so the row is put in by hand to reach the handler's
    // check. Going up from "/" must leave "/".
    dlg.m_ctrlFolders->clear();
    dlg.m_ctrlFolders->addItem(QStringLiteral(".."));
    dlg.m_ctrlFolders->item(0)->setSelected(true);
    long result = -1;
    dlg.OnDblclkFolderList(&result);
    EXPECT_EQ(dlg.m_strPath, QStringLiteral("/"));
}

// A volume mounted below "/" has its own root, which ".." never passes. The
// drive list gets the tree as one more volume, as a mount point there would
// show in it, and the user picks it from the list with the keyboard.
TEST_F(SavingModeTest, UpStopsAtTheRootOfAVolumeOtherThanTheFileSystemRoot)
{
    CBrowseDlg dlg(nullptr);
    const QString tree = m_strTree;
    WhenModal<CBrowseDlg>([&tree](CBrowseDlg& browse) {
        browse.m_ctrlDrives->addItem(tree);
        browse.m_ctrlDrives->setFocus();
        // The tree was added last, so End reaches it however many volumes the machine has. The
        // change of entry has to set the path and refill the list, as the next two checks show.
        QTest::keyClick(browse.m_ctrlDrives, Qt::Key_End);
        ASSERT_EQ(browse.m_ctrlDrives->currentText(), tree);
        EXPECT_EQ(browse.m_strPath, tree);
        EXPECT_EQ(Items(browse), (QStringList{".hidden", "alpha", "beta"}));

        DoubleClick(browse, QStringLiteral("beta"));
        DoubleClick(browse, QStringLiteral("inner"));
        EXPECT_EQ(browse.m_strPath, tree + QStringLiteral("/beta/inner"));
        // Two steps up lead from "/beta/inner" through "/beta" to the tree. The folder above it
        // exists and could be entered, so just the volume's root keeps the walk from going
        // further, and its listing has no ".." again.
        DoubleClick(browse, QStringLiteral(".."));
        DoubleClick(browse, QStringLiteral(".."));
        EXPECT_EQ(browse.m_strPath, tree);
        EXPECT_EQ(Items(browse), (QStringList{".hidden", "alpha", "beta"}));

        // Even a ".." that somehow stood in the root's list stays at the root.
        browse.m_ctrlFolders->addItem(QStringLiteral(".."));
        DoubleClick(browse, QStringLiteral(".."));
        EXPECT_EQ(browse.m_strPath, tree);
        Click(Child<QPushButton>(browse, "IDOK"));
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPath(), tree);
}

// In ask mode the folder's edit and its box are disabled while Browse stays usable; choosing
// automatic saving enables them. OK must write both values twice, to g_Settings for the running
// program and to the profile.
TEST_F(SavingModeTest, OkStoresModeAndFolderInTheRecordAndTheProfile)
{
    WhenModal<CSavingModeDlg>([](CSavingModeDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zentavo - Saving Mode"));
        EXPECT_TRUE(Child<QRadioButton>(dlg, "IDC_ASKPATH")->isChecked());
        QLineEdit* folder = Child<QLineEdit>(dlg, "IDC_FOLDER");
        EXPECT_FALSE(folder->isEnabled());
        EXPECT_FALSE(Child<QGroupBox>(dlg, "IDC_FOLDERBOX")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(dlg, "IDC_BROWSE")->isEnabled());
        Click(Child<QRadioButton>(dlg, "IDC_AUTOSAVE"));
        EXPECT_TRUE(folder->isEnabled());
        EXPECT_TRUE(Child<QGroupBox>(dlg, "IDC_FOLDERBOX")->isEnabled());
        TypeInto(folder, QStringLiteral("/srv/pictures"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    OnSettingsSavingmodeCommand(nullptr, *m_pProfile);
    EXPECT_EQ(g_Settings.SavingMode, 1);
    EXPECT_EQ(g_Settings.SavingFolder, "/srv/pictures");
    EXPECT_EQ(Stored("SavingMode").toInt(), 1);
    EXPECT_EQ(Stored("SavingFolder").toString(), QStringLiteral("/srv/pictures"));
}

TEST_F(SavingModeTest, BrowsedFolderIsStoredEvenInAskMode)
{
    g_Settings.SavingFolder = "/old";
    WhenModal<CSavingModeDlg>([](CSavingModeDlg& dlg) {
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_FOLDER")->text(), QStringLiteral("/old"));
        // Registered from within the outer dialog's function, just before the click that needs it:
        // the click opens a second modal loop and returns when the browser has closed. The browser
        // starts at the root, so an immediate OK brings back "/".
        WhenModal<CBrowseDlg>([](CBrowseDlg& browse) { Click(Child<QPushButton>(browse, "IDOK")); });
        Click(Child<QPushButton>(dlg, "IDC_BROWSE"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_FOLDER")->text(), QStringLiteral("/"));
        // Taking a folder from the browser fills the edit, though it is disabled, and leaves the
        // mode alone. OK then stores the folder together with mode 0.
        EXPECT_TRUE(Child<QRadioButton>(dlg, "IDC_ASKPATH")->isChecked());
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    OnSettingsSavingmodeCommand(nullptr, *m_pProfile);
    EXPECT_EQ(g_Settings.SavingMode, 0);
    EXPECT_EQ(g_Settings.SavingFolder, "/");
    EXPECT_EQ(Stored("SavingMode").toInt(), 0);
    EXPECT_EQ(Stored("SavingFolder").toString(), QStringLiteral("/"));
}

// Both values are changed in the dialog before Cancel, the folder by browsing and the mode by its
// button. Afterwards the record still has the old ones, and the profile has no keys at all, so
// nothing was written back, not even unchanged values.
TEST_F(SavingModeTest, CancelChangesNothingEvenAfterBrowsing)
{
    g_Settings.SavingMode = 1;
    g_Settings.SavingFolder = "/old";
    WhenModal<CSavingModeDlg>([](CSavingModeDlg& dlg) {
        EXPECT_TRUE(Child<QLineEdit>(dlg, "IDC_FOLDER")->isEnabled());
        WhenModal<CBrowseDlg>([](CBrowseDlg& browse) { Click(Child<QPushButton>(browse, "IDOK")); });
        Click(Child<QPushButton>(dlg, "IDC_BROWSE"));
        Click(Child<QRadioButton>(dlg, "IDC_ASKPATH"));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
    OnSettingsSavingmodeCommand(nullptr, *m_pProfile);
    EXPECT_EQ(g_Settings.SavingMode, 1);
    EXPECT_EQ(g_Settings.SavingFolder, "/old");
    EXPECT_TRUE(StoredKeys().isEmpty());
}

// Escape closes the browser without a result, so the text typed before stays in the edit. OK then
// stores "typed" as it stands, although it names no full path.
TEST_F(SavingModeTest, CancelInTheBrowserKeepsTheFolder)
{
    WhenModal<CSavingModeDlg>([](CSavingModeDlg& dlg) {
        Click(Child<QRadioButton>(dlg, "IDC_AUTOSAVE"));
        TypeInto(Child<QLineEdit>(dlg, "IDC_FOLDER"), QStringLiteral("typed"));
        WhenModal<CBrowseDlg>([](CBrowseDlg& browse) { QTest::keyClick(&browse, Qt::Key_Escape); });
        Click(Child<QPushButton>(dlg, "IDC_BROWSE"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_FOLDER")->text(), QStringLiteral("typed"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    OnSettingsSavingmodeCommand(nullptr, *m_pProfile);
    EXPECT_EQ(g_Settings.SavingFolder, "typed");
}

} // namespace

namespace {

TEST_F(SavingModeTest, KeyboardWalksFoldersAndEnterWithoutSelectionIsOk)
{
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    dlg.m_strPath = m_strTree;
    dlg.ListFolders(dlg.m_strPath);
    WhenModal<CBrowseDlg>([this](CBrowseDlg& browse) {
        // Set again in here because the browser goes to the root of the first volume when its
        // modal run starts, which would undo a path given before DoModal.
        browse.m_strPath = m_strTree;
        browse.ListFolders(browse.m_strPath);
        browse.m_ctrlFolders->setFocus();
        Item(browse, QStringLiteral("beta"))->setSelected(true);
        // The same key does two things. With "beta" selected it enters the folder and the dialog
        // stays open; after that the new listing has no selection, and the next press closes the
        // dialog with OK.
        QTest::keyClick(browse.m_ctrlFolders, Qt::Key_Return);
        EXPECT_EQ(browse.m_strPath, m_strTree + QStringLiteral("/beta"));
        EXPECT_TRUE(browse.isVisible());
        // Nothing is selected in the new listing: Enter accepts it.
        QTest::keyClick(browse.m_ctrlFolders, Qt::Key_Return);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPath(), m_strTree + QStringLiteral("/beta"));
}

} // namespace

TEST_F(SavingModeTest, FolderListSortsAsAFileManagerDoes)
{
    const QString top = m_Dir.filePath(QStringLiteral("names"));
    const QStringList names = {"zeta", "Zulu", "beta", "Alpha", QString::fromUtf8("\xc3\x84rger"), " blank", "!bang",
        "-dash"};
    for (const QString& name : names)
        ASSERT_TRUE(QDir().mkpath(top + QLatin1Char('/') + name)) << name.toStdString();
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    dlg.m_strPath = top;
    dlg.ListFolders(dlg.m_strPath);
    const QStringList items = Items(dlg);
    // One more than the names, for the ".." row. The names starting with a blank or a sign are
    // checked by this count alone, as their place among the others is left open.
    ASSERT_EQ(items.size(), names.size() + 1);
    EXPECT_EQ(items.first(), QStringLiteral(".."));
    // Capitals and small letters alike, and an umlaut among its letter.
    const QStringList inOrder = {"Alpha", QString::fromUtf8("\xc3\x84rger"), "beta", "zeta", "Zulu"};
    // Compares neighbours by their index in the list, so other rows may stand between them. Plain
    // comparison by character code would put "Zulu" before "beta" and fail here.
    for (qsizetype i = 1; i < inOrder.size(); ++i)
        EXPECT_LT(items.indexOf(inOrder[i - 1]), items.indexOf(inOrder[i])) << items.join(u'|').toStdString();
}

TEST_F(SavingModeTest, EnteredFolderIsShownFromItsTopWithItsPath)
{
    const QString many = m_Dir.filePath(QStringLiteral("many"));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(QDir().mkpath(many + QStringLiteral("/a%1").arg(i, 2, 10, QLatin1Char('0'))));
        // Both folders need enough rows to scroll. If "zz" were short, its scroll bar would be at
        // 0 in any case and the check below would prove nothing. "zz" sorts behind "a00" to "a39",
        // so it is at the bottom, where the list is scrolled to.
        ASSERT_TRUE(QDir().mkpath(many + QStringLiteral("/zz/b%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.m_strPath = many;
    dlg.ListFolders(dlg.m_strPath);
    CElidedLabel* path = Child<CElidedLabel>(dlg, "IDC_FOLDERPATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Text(), many);

    dlg.m_ctrlFolders->scrollToBottom();
    QApplication::processEvents();
    // Makes sure that the list really has left its top before the folder is entered.
    ASSERT_GT(dlg.m_ctrlFolders->verticalScrollBar()->value(), 0);
    DoubleClick(dlg, QStringLiteral("zz"));
    ASSERT_EQ(dlg.m_strPath, many + QStringLiteral("/zz"));
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_ctrlFolders->verticalScrollBar()->value(), 0);
    const QRect first = dlg.m_ctrlFolders->visualItemRect(dlg.m_ctrlFolders->item(0));
    EXPECT_EQ(dlg.m_ctrlFolders->item(0)->text(), QStringLiteral(".."));
    EXPECT_TRUE(dlg.m_ctrlFolders->viewport()->rect().contains(first)) << first.y();
    EXPECT_EQ(path->Text(), dlg.m_strPath);
}

TEST_F(SavingModeTest, LongPathLosesItsMiddleBesideTheFolderLabel)
{
    // Long enough in sum that it can't fit beside the label, with a short last folder that has to
    // remain readable whole.
    QString deep = m_Dir.filePath(QStringLiteral("first-folder-of-a-long-path"));
    for (int i = 0; i < 6; ++i)
        deep += QStringLiteral("/a-rather-long-folder-name-%1").arg(i);
    deep += QStringLiteral("/last");
    ASSERT_TRUE(QDir().mkpath(deep));
    CBrowseDlg dlg(nullptr);
    dlg.OnInitDialog();
    dlg.m_strPath = deep;
    dlg.ListFolders(dlg.m_strPath);
    CElidedLabel* path = Child<CElidedLabel>(dlg, "IDC_FOLDERPATH");
    ASSERT_NE(path, nullptr);
    const QString shown = path->DisplayText();
    EXPECT_LE(path->fontMetrics().horizontalAdvance(shown), path->width());
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Just the first four characters are compared, because the place of the temporary directory
    // depends on the machine and the cut may come soon after them.
    EXPECT_TRUE(shown.startsWith(m_Dir.path().left(4))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/last"))) << shown.toStdString();
    // The full path remains available as the tool tip, since the shown text has lost its middle.
    EXPECT_EQ(path->toolTip(), deep);

    // On the line of the "Folder" label, right of it, no wider than the list.
    QLabel* label = nullptr;
    // The label is found by its text, and the assertion below stops the test before a null pointer
    // is used if no label has it.
    for (QLabel* candidate : dlg.findChildren<QLabel*>())
        if (candidate->text() == QStringLiteral("Folder"))
            label = candidate;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(path->geometry().top(), label->geometry().top());
    EXPECT_GT(path->geometry().left(), label->geometry().right());
    EXPECT_EQ(path->geometry().right(), dlg.m_ctrlFolders->geometry().right());
    // The template's controls stay where they are.
    EXPECT_EQ(dlg.m_ctrlFolders->geometry(), dlg.MapDialogRect(7, 19, 160, 126));
}
