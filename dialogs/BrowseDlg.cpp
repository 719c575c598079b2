#include "dialogs/BrowseDlg.h"

#include <QCollator>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"

namespace {

const QString g_strUp = QStringLiteral("..");

std::filesystem::path NativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The order a file manager shows: ".." first, then by the user's
// language, capitals and small letters alike. The C locale orders by code
// points alone, which puts every capital before every small letter and
// accented letters last; there the Unicode default order stands in.
const QCollator& FolderCollator()
{
    static const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

class CFolderItem : public QListWidgetItem {
public:
    explicit CFolderItem(const QString& text) : QListWidgetItem(text) {}

    bool operator<(const QListWidgetItem& other) const override
    {
        const QString a = text();
        const QString b = other.text();
        if (a == b)
            return false;
        if (a == g_strUp || b == g_strUp)
            return a == g_strUp;
        const int order = FolderCollator().compare(a, b);
        // Names the collation holds equal still get one fixed order.
        return order != 0 ? order < 0 : a < b;
    }
};

bool CanList(const QString& path)
{
    std::error_code error;
    std::filesystem::directory_iterator it(NativePath(path), error);
    return !error;
}

} // namespace

CListCtrl::CListCtrl(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
    setFrameShape(QFrame::StyledPanel);
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && m_DblclkHandler)
        m_DblclkHandler();
}

void CListCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !selectedItems().isEmpty() && m_DblclkHandler) {
        m_DblclkHandler();
        event->accept();
        return;
    }
    if (enter) {
        event->ignore();
        return;
    }
    QListWidget::keyPressEvent(event);
}

CBrowseDlg::CBrowseDlg(QWidget* parent) : CDialog(parent, QStringLiteral("Zentavo - Browse"), 174, 201)
{
    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 7, 180, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 117, 180, 50, 14);
    QLabel* folderLabel = AddLabel(QStringLiteral("Folder"), 7, 7, 20, 8);
    // Where OK leads: the folder being listed, on the label's line up to
    // the list's right edge.
    m_pPathText = new CElidedLabel(this);
    Place(m_pPathText, CONTROL(IDC_FOLDERPATH), 7, 7, 160, 8);
    const int gap = MapDialogRect(0, 0, 3, 0).width();
    m_pPathText->setGeometry(QRect(QPoint(folderLabel->geometry().right() + 1 + gap, m_pPathText->y()),
        QPoint(m_pPathText->geometry().right(), m_pPathText->geometry().bottom())));
    m_ctrlFolders = new CListCtrl(this);
    Place(m_ctrlFolders, CONTROL(IDC_FOLDERLIST), 7, 19, 160, 126);
    AddLabel(QStringLiteral("Drive"), 8, 154, 18, 8);
    m_ctrlDrives = AddDropDown(CONTROL(IDC_DRIVE), 47, 152, 120, 49);

    ok->setDefault(true);
    QWidget* order[] = {ok, cancel, m_ctrlFolders, m_ctrlDrives};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ctrlDrives, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeDrive(); });
    m_ctrlFolders->SetDblclkHandler([this] {
        long result = 0;
        OnDblclkFolderList(&result);
    });
}

bool CBrowseDlg::OnInitDialog()
{
    FillDrives();
    OnSelchangeDrive();
    return true;
}

QStringList CBrowseDlg::ReadableVolumes()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        if (!roots.contains(root) && CanList(root))
            roots.append(root);
    }
    const QString fileSystemRoot = QDir::rootPath();
    if (!roots.contains(fileSystemRoot) && CanList(fileSystemRoot))
        roots.append(fileSystemRoot);
    // Every root path starts with "/", so the file system's root sorts first.
    roots.sort();
    return roots;
}

void CBrowseDlg::FillDrives()
{
    // Filling is not a choice of the user's: the caller lists the drive.
    const QSignalBlocker blocker(m_ctrlDrives);
    m_ctrlDrives->clear();
    m_ctrlDrives->addItems(ReadableVolumes());
    m_ctrlDrives->setCurrentIndex(0);
}

void CBrowseDlg::OnSelchangeDrive()
{
    m_strRoot = m_ctrlDrives->currentText();
    m_strPath = m_strRoot;
    ListFolders(m_strPath);
}

void CBrowseDlg::ListFolders(QString path)
{
    m_pPathText->SetText(path);
    m_ctrlFolders->clear();
    std::error_code error;
    std::filesystem::directory_iterator it(NativePath(path), error);
    if (error || path.isEmpty())
        return;
    if (path != m_strRoot && path != QDir::rootPath())
        m_ctrlFolders->addItem(new CFolderItem(g_strUp));
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        // A link to a folder is a folder here, as the shell shows it.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        m_ctrlFolders->addItem(
            new CFolderItem(QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()))));
    }
    // A new folder is read from its first entry, ".." included.
    m_ctrlFolders->doItemsLayout();
    m_ctrlFolders->scrollToTop();
}

void CBrowseDlg::OnDblclkFolderList(long* pResult)
{
    *pResult = 0;
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < m_ctrlFolders->count() && first == nullptr; ++row) {
        if (m_ctrlFolders->item(row)->isSelected())
            first = m_ctrlFolders->item(row);
    }
    if (first == nullptr)
        return;
    const QString name = first->text();
    if (name != g_strUp) {
        m_strPath = m_strPath.endsWith(QLatin1Char('/')) ? m_strPath + name : m_strPath + QLatin1Char('/') + name;
    } else if (m_strPath != m_strRoot) {
        QString parent = m_strPath.left(m_strPath.lastIndexOf(QLatin1Char('/')));
        if (parent.isEmpty())
            parent = QDir::rootPath();
        // Never above the root of the volume being browsed.
        if (!parent.startsWith(m_strRoot))
            parent = m_strRoot;
        m_strPath = parent;
    }
    ListFolders(m_strPath);
}
