#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QWindow>

#include "app/Artwork.h"
#include "app/Commands.h"
#include "app/Resource.h"
#include "app/UserManual.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

CMainFrame::CMainFrame(IProfile& profile, std::optional<ScreenMetrics> screen, QWidget* parent)
    : QMainWindow(parent)
    , m_Profile(profile)
    , m_Screen(screen)
{
    // The frame starts maximised, and a file dropped on it is opened.
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    resize(800, 600);
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
}

QAction* CMainFrame::GetAction(int id) const
{
    const auto it = m_Actions.find(id);
    return it == m_Actions.end() ? nullptr : it->second;
}

QAction* CMainFrame::AddCommand(const CommandInfo& command)
{
    auto* action = new QAction(CommandText(command), this);
    action->setObjectName(QString::fromLatin1(command.name));
    action->setData(command.id);
    if (command.prompt != nullptr) {
        action->setStatusTip(QString::fromLatin1(command.prompt));
        action->setToolTip(QString::fromLatin1(command.tooltip));
    }
    QList<QKeySequence> keys;
    for (int key : command.keys)
        if (key != 0)
            keys << QKeySequence(QKeyCombination::fromCombined(key));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    if (command.viewHandler != nullptr)
        connect(action, &QAction::triggered, m_pView, command.viewHandler);
    // Keys work wherever the focus is inside the frame, even for commands
    // without a menu item.
    addAction(action);
    m_Actions[command.id] = action;
    return action;
}

bool CMainFrame::OnCreate()
{
    // The view comes first: the status texts go to the pane that follows it.
    m_pView = new CZentavoView(m_Profile, this);
    m_pView->setObjectName(QStringLiteral("view"));
    if (m_Screen)
        m_pView->SetFixedScreenMetrics(m_Screen);
    setCentralWidget(m_pView);
    m_pView->setFocus();

    CreateCommands();
    if (!CreateToolBar() || !CreateStatusBar())
        return false;

    m_pView->SetStatusTextHandler([this](const QString& text) {
        // Hidden or not, the pane keeps the text. A long command (saving)
        // holds the event loop, so the text is painted at once; inside the
        // view's own paint, the window's next flush shows it.
        m_strMessage = text;
        if (m_bPrompting)
            return;
        m_pMessagePane->setText(text);
        if (m_pMessagePane->isVisible() && !m_pView->testAttribute(Qt::WA_WState_InPaintEvent))
            m_pMessagePane->repaint();
    });

    m_pView->SetPointerTextHandler([this](const QString& text) { m_pPointerPane->setText(text); });
    // Back and Forward are there only where there is somewhere to go.
    const auto history = [this] {
        GetAction(ID_FRACTAL_BACK)->setEnabled(m_pView->CanGoBack());
        GetAction(ID_FRACTAL_FORWARD)->setEnabled(m_pView->CanGoForward());
    };
    connect(m_pView, &CZentavoView::HistoryChanged, this, history);
    // Cycling stops by itself on a move or a drawing.
    connect(m_pView, &CZentavoView::CyclingChanged, this,
            [this](bool bCycling) { GetAction(ID_SETTINGS_CYCLECOLOURS)->setChecked(bCycling); });
    history();

    // The stored formula is compiled where it is first drawn: Draw, Reset
    // Zoom and the Settings command hand the fractal its kind and formula
    // together, and before any of them the view draws no pixel.
    LoadSettings(g_Settings, m_Profile);
    GetAction(ID_FRACTAL_DEEPZOOM)->setChecked(g_Settings.DeepZoom);
    return true;
}

void CMainFrame::CreateCommands()
{
    for (const CommandInfo& command : CommandTable())
        AddCommand(command);
    for (const MenuInfo& info : MenuTable()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(info.title));
        for (const CommandInfo& command : CommandTable()) {
            if (command.menu != info.menu)
                continue;
            if (command.bSeparatorBefore)
                menu->addSeparator();
            menu->addAction(GetAction(command.id));
        }
    }

    connect(GetAction(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        GetAction(id)->setCheckable(true);
        GetAction(id)->setChecked(true);
    }
    // The check mark shows the setting as the view's command left it.
    QAction* deepZoom = GetAction(ID_FRACTAL_DEEPZOOM);
    deepZoom->setCheckable(true);
    connect(deepZoom, &QAction::triggered, this, [deepZoom] { deepZoom->setChecked(g_Settings.DeepZoom); });
    QAction* cycle = GetAction(ID_SETTINGS_CYCLECOLOURS);
    cycle->setCheckable(true);
    connect(cycle, &QAction::triggered, this, [this, cycle] { cycle->setChecked(m_pView->IsCycling()); });
    connect(GetAction(ID_HELP_USERMANUAL), &QAction::triggered, this, &CMainFrame::OnHelpUserManual);
    connect(GetAction(ID_HELP_INSTALLEDMANUAL), &QAction::triggered, this, &CMainFrame::OnHelpInstalledManual);
    // The application answers About, New and Open.
}

bool CMainFrame::CreateToolBar()
{
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("IDR_MAINFRAME"));
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);

    QAction* save = GetAction(ID_FILE_SAVE);
    save->setIcon(QIcon(QPixmap::fromImage(DrawSaveImage())));
    m_pToolBar->addAction(save);
    m_pToolBar->addSeparator();
    // Nothing prints: the button is there and stays disabled, without a
    // tooltip.
    QAction* print = GetAction(ID_FILE_PRINT);
    print->setIcon(QIcon(QPixmap::fromImage(DrawPrintImage())));
    print->setEnabled(false);
    m_pToolBar->addAction(print);
    m_pToolBar->addSeparator();
    QAction* about = GetAction(ID_APP_ABOUT);
    about->setIcon(QIcon(QPixmap::fromImage(DrawAboutImage())));
    m_pToolBar->addAction(about);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    QAction* toggle = GetAction(ID_VIEW_TOOLBAR);
    connect(toggle, &QAction::toggled, m_pToolBar, &QWidget::setVisible);
    // Closing a floating toolbar by hand clears the check mark too.
    connect(m_pToolBar, &QToolBar::visibilityChanged, toggle, [this, toggle](bool) {
        if (!isMinimized() && isVisible())
            toggle->setChecked(!m_pToolBar->isHidden());
    });
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("AFX_IDW_STATUS_BAR"));
    m_strMessage = QString::fromLatin1(IDS_IDLEMESSAGE);
    m_pMessagePane = new QLabel(m_strMessage, bar);
    m_pMessagePane->setObjectName(QStringLiteral("ID_SEPARATOR"));
    bar->addWidget(m_pMessagePane, 1);

    // Room for a usual text; a longer one takes it from the message pane.
    m_pPointerPane = new QLabel(bar);
    m_pPointerPane->setObjectName(QStringLiteral("ID_INDICATOR_POINTER"));
    m_pPointerPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pPointerPane->setMinimumWidth(
        m_pPointerPane->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000000 + 0.0000000i  size 0.000000")) + 12);
    bar->addPermanentWidget(m_pPointerPane);

    auto indicator = [bar](const char* text, const char* name) {
        auto* label = new QLabel(QString::fromLatin1(text), bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setProperty("indicator", QString::fromLatin1(text));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        bar->addPermanentWidget(label);
        return label;
    };
    m_pCapsIndicator = indicator(IDS_INDICATOR_CAPS, "ID_INDICATOR_CAPS");
    m_pNumIndicator = indicator(IDS_INDICATOR_NUM, "ID_INDICATOR_NUM");
    m_pScrollIndicator = indicator(IDS_INDICATOR_SCRL, "ID_INDICATOR_SCRL");
    m_pLockKeys = CreateLockKeyReader();
    RefreshLockKeys();

    QAction* toggle = GetAction(ID_VIEW_STATUS_BAR);
    connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
    return true;
}

void CMainFrame::SetIndicator(QLabel* label, bool bOn)
{
    // A lock that is off shows its pane empty.
    label->setText(bOn ? label->property("indicator").toString() : QString());
}

void CMainFrame::RefreshLockKeys()
{
    if (m_pCapsIndicator == nullptr)
        return;
    if (m_pLockKeys)
        m_pLockKeys->Read(&m_LockKeys);
    SetIndicator(m_pCapsIndicator, m_LockKeys.bCaps);
    SetIndicator(m_pNumIndicator, m_LockKeys.bNum);
    SetIndicator(m_pScrollIndicator, m_LockKeys.bScroll);
}

void CMainFrame::CountLockKey(int key)
{
    switch (key) {
    case Qt::Key_CapsLock: m_LockKeys.bCaps = !m_LockKeys.bCaps; break;
    case Qt::Key_NumLock: m_LockKeys.bNum = !m_LockKeys.bNum; break;
    case Qt::Key_ScrollLock: m_LockKeys.bScroll = !m_LockKeys.bScroll; break;
    default: return;
    }
    RefreshLockKeys();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nullptr)
        return QMainWindow::eventFilter(watched, event);
    // The locks may have changed while another program had the keyboard.
    const bool bActive = event->type() == QEvent::ApplicationStateChange
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (bActive || (event->type() == QEvent::FocusIn && watched->isWindowType())) {
        RefreshLockKeys();
        return QMainWindow::eventFilter(watched, event);
    }
    // Keys are looked at once, where a window of the program receives them,
    // before they go to (and may climb up through) the widgets.
    const bool bKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!bKey || !watched->isWindowType())
        return QMainWindow::eventFilter(watched, event);

    const auto* key = static_cast<QKeyEvent*>(event);
    // Any key of any window of the program may have changed a lock, and a
    // lock key pressed in a dialog counts as much as one in the frame.
    if (m_pLockKeys)
        RefreshLockKeys();
    else if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        CountLockKey(key->key());

    // Ctrl with a key of the keypad, and nothing else: the main keyboard's
    // plus and minus stay without effect.
    if (event->type() == QEvent::KeyPress && watched == static_cast<QObject*>(windowHandle())
        && key->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)) {
        for (const CommandInfo& command : CommandTable()) {
            if (command.keypad.key != 0 && command.keypad.key == key->key()) {
                GetAction(command.id)->trigger();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::event(QEvent* event)
{
    // A menu item's prompt goes to the message pane itself, so that it
    // starts where "Ready" does; the status bar's own message is drawn
    // further in and hides the pane. The pane's text comes back after.
    if (event->type() == QEvent::StatusTip && m_pMessagePane != nullptr) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_bPrompting = !tip.isEmpty();
        m_pMessagePane->setText(m_bPrompting ? tip : m_strMessage);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::SetDocumentTitle(const QString& title)
{
    setWindowTitle(QString::fromLatin1(IDS_APP_TITLE) + QStringLiteral(" - ") + title);
}

void CMainFrame::OnHelpUserManual()
{
    OpenUserManual();
}

void CMainFrame::OnHelpInstalledManual()
{
    OpenInstalledManual();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The document never holds anything to save.
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr)
        return;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            // One document at a time: the first file dropped is opened.
            emit FileDropped(url.toLocalFile());
            return;
        }
    }
}
