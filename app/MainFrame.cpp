#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include "app/Artwork.h"
#include "app/Resource.h"
#include "app/UserManual.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

namespace {

QString Prompt(const char* text)
{
    const QString s = QString::fromLatin1(text);
    const qsizetype lineBreak = s.indexOf(QLatin1Char('\n'));
    return lineBreak < 0 ? s : s.left(lineBreak);
}

QString Tooltip(const char* text)
{
    const QString s = QString::fromLatin1(text);
    const qsizetype lineBreak = s.indexOf(QLatin1Char('\n'));
    return lineBreak < 0 ? QString() : s.mid(lineBreak + 1);
}

QString CommandName(int id)
{
    switch (id) {
    case ID_FRACTAL_SETTINGS: return QStringLiteral("ID_FRACTAL_SETTINGS");
    case ID_FRACTAL_DRAW: return QStringLiteral("ID_FRACTAL_DRAW");
    case ID_FRACTAL_ZOOMIN: return QStringLiteral("ID_FRACTAL_ZOOMIN");
    case ID_FRACTAL_ZOOMOUT: return QStringLiteral("ID_FRACTAL_ZOOMOUT");
    case ID_FRACTAL_RESETZOOM: return QStringLiteral("ID_FRACTAL_RESETZOOM");
    case ID_FRACTAL_REDRAW: return QStringLiteral("ID_FRACTAL_REDRAW");
    case ID_FRACTAL_ACQUIREPOINT: return QStringLiteral("ID_FRACTAL_ACQUIREPOINT");
    case ID_HELP_USERMANUAL: return QStringLiteral("ID_HELP_USERMANUAL");
    case ID_SETTINGS_SAVINGMODE: return QStringLiteral("ID_SETTINGS_SAVINGMODE");
    case ID_FILE_NEW: return QStringLiteral("ID_FILE_NEW");
    case ID_FILE_OPEN: return QStringLiteral("ID_FILE_OPEN");
    case ID_FILE_SAVE: return QStringLiteral("ID_FILE_SAVE");
    case ID_FILE_PRINT: return QStringLiteral("ID_FILE_PRINT");
    case ID_EDIT_COPY: return QStringLiteral("ID_EDIT_COPY");
    case ID_EDIT_CUT: return QStringLiteral("ID_EDIT_CUT");
    case ID_EDIT_PASTE: return QStringLiteral("ID_EDIT_PASTE");
    case ID_EDIT_UNDO: return QStringLiteral("ID_EDIT_UNDO");
    case ID_APP_ABOUT: return QStringLiteral("ID_APP_ABOUT");
    case ID_APP_EXIT: return QStringLiteral("ID_APP_EXIT");
    case ID_NEXT_PANE: return QStringLiteral("ID_NEXT_PANE");
    case ID_PREV_PANE: return QStringLiteral("ID_PREV_PANE");
    case ID_VIEW_TOOLBAR: return QStringLiteral("ID_VIEW_TOOLBAR");
    case ID_VIEW_STATUS_BAR: return QStringLiteral("ID_VIEW_STATUS_BAR");
    default: return QString::number(id);
    }
}

} // namespace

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

QAction* CMainFrame::AddCommand(int id, const QString& text, const char* prompt)
{
    auto* action = new QAction(text, this);
    action->setObjectName(CommandName(id));
    action->setData(id);
    if (prompt != nullptr) {
        action->setStatusTip(Prompt(prompt));
        action->setToolTip(Tooltip(prompt));
    }
    // Keys work wherever the focus is inside the frame, even for commands
    // without a menu item.
    addAction(action);
    m_Actions[id] = action;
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

    CreateMenus();
    CreateAccelerators();
    if (!CreateToolBar() || !CreateStatusBar())
        return false;

    m_pView->SetStatusTextHandler([this](const QString& text) {
        // Hidden or not, the pane keeps the text. A long command (saving)
        // holds the event loop, so the text is painted at once; inside the
        // view's own paint, the window's next flush shows it.
        m_pMessagePane->setText(text);
        if (m_pMessagePane->isVisible() && !m_pView->testAttribute(Qt::WA_WState_InPaintEvent))
            m_pMessagePane->repaint();
    });

    LoadSettings(g_Settings, m_Profile);
    // A generic kind taken over from the profile draws its formula at once;
    // a formula that does not compile stays silent here, as the engine then
    // gives no picture until the Settings dialog is accepted.
    m_pView->CompileStoredFunction();
    return true;
}

void CMainFrame::CreateMenus()
{
    CZentavoView* view = m_pView;

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* save = AddCommand(ID_FILE_SAVE, QStringLiteral("&Save\tCtrl+S"), IDS_FILE_SAVE);
    connect(save, &QAction::triggered, view, &CZentavoView::OnFileSave);
    file->addAction(save);
    file->addSeparator();
    QAction* exitAction = AddCommand(ID_APP_EXIT, QStringLiteral("E&xit"), IDS_APP_EXIT);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    file->addAction(exitAction);

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* toolbar = AddCommand(ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"), IDS_VIEW_TOOLBAR);
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    viewMenu->addAction(toolbar);
    QAction* statusBarAction = AddCommand(ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"), IDS_VIEW_STATUS_BAR);
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    viewMenu->addAction(statusBarAction);

    QMenu* fractal = menuBar()->addMenu(QStringLiteral("F&ractal"));
    struct Item {
        int id;
        const char* text;
        void (CZentavoView::*handler)();
        bool bSeparatorBefore;
    };
    const Item items[] = {
        {ID_FRACTAL_SETTINGS, "Settin&gs\tCtrl+G", &CZentavoView::OnFractalSettings, false},
        {ID_FRACTAL_DRAW, "&Draw\tCtrl+F1", &CZentavoView::OnFractalDraw, true},
        {ID_FRACTAL_REDRAW, "&Redraw\tCtrl+F2", &CZentavoView::OnFractalRedraw, false},
        {ID_FRACTAL_ZOOMIN, "Zoom &In\tCtrl +", &CZentavoView::OnFractalZoomin, true},
        {ID_FRACTAL_ZOOMOUT, "Zoom &Out\tCtrl -", &CZentavoView::OnFractalZoomout, false},
        {ID_FRACTAL_RESETZOOM, "Reset &Zoom\tCtrl+Z", &CZentavoView::OnFractalResetzoom, false},
        {ID_FRACTAL_ACQUIREPOINT, "&Acquire Point\tCtrl+A", &CZentavoView::OnFractalAcquirepoint, true},
    };
    for (const Item& item : items) {
        if (item.bSeparatorBefore)
            fractal->addSeparator();
        QAction* action = AddCommand(item.id, QString::fromLatin1(item.text));
        connect(action, &QAction::triggered, view, item.handler);
        fractal->addAction(action);
    }

    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    QAction* savingMode = AddCommand(ID_SETTINGS_SAVINGMODE, QStringLiteral("Saving &Mode"));
    connect(savingMode, &QAction::triggered, view, &CZentavoView::OnSettingsSavingmode);
    settings->addAction(savingMode);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* manual = AddCommand(ID_HELP_USERMANUAL, QStringLiteral("&User Manual"));
    connect(manual, &QAction::triggered, this, &CMainFrame::OnHelpUserManual);
    help->addAction(manual);
    // The application answers About.
    help->addAction(AddCommand(ID_APP_ABOUT, QStringLiteral("&About Zentavo..."), IDS_APP_ABOUT));
}

void CMainFrame::CreateAccelerators()
{
    // Commands that only have keys; the application answers New and Open.
    AddCommand(ID_FILE_NEW, QStringLiteral("New"), IDS_FILE_NEW);
    AddCommand(ID_FILE_OPEN, QStringLiteral("Open"), IDS_FILE_OPEN);
    // Keys that are taken but do nothing: nothing here copies, pastes, cuts
    // or undoes, and there are no panes to move between.
    for (int id : {ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE})
        AddCommand(id, QString());

    const struct {
        int id;
        QList<QKeySequence> keys;
    } table[] = {
        {ID_FRACTAL_ACQUIREPOINT, {QKeySequence(Qt::CTRL | Qt::Key_A)}},
        {ID_EDIT_COPY, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_FRACTAL_SETTINGS, {QKeySequence(Qt::CTRL | Qt::Key_G)}},
        {ID_FILE_NEW, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {ID_FILE_OPEN, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {ID_EDIT_PASTE, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        // Zoom In and Out take Ctrl with the keypad's plus and minus only.
        // Qt's shortcuts cannot tell the keypad apart on every platform (on
        // X11 such a shortcut never fires), so eventFilter serves them.
        {ID_FRACTAL_ZOOMIN, {}},
        {ID_EDIT_UNDO, {QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, {QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_FRACTAL_DRAW, {QKeySequence(Qt::CTRL | Qt::Key_F1)}},
        {ID_FRACTAL_REDRAW, {QKeySequence(Qt::CTRL | Qt::Key_F2)}},
        {ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
        {ID_FRACTAL_ZOOMOUT, {}},
        {ID_FRACTAL_RESETZOOM, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
    };
    for (const auto& entry : table) {
        QAction* action = GetAction(entry.id);
        action->setShortcuts(entry.keys);
        action->setShortcutContext(Qt::WindowShortcut);
    }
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
    QAction* print = AddCommand(ID_FILE_PRINT, QString());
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
    m_pMessagePane = new QLabel(QString::fromLatin1(IDS_IDLEMESSAGE), bar);
    m_pMessagePane->setObjectName(QStringLiteral("ID_SEPARATOR"));
    bar->addWidget(m_pMessagePane, 1);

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
    SetIndicator(m_pCapsIndicator, m_bCapsLock);
    SetIndicator(m_pNumIndicator, m_bNumLock);
    SetIndicator(m_pScrollIndicator, m_bScrollLock);

    QAction* toggle = GetAction(ID_VIEW_STATUS_BAR);
    connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
    return true;
}

void CMainFrame::SetIndicator(QLabel* label, bool bOn)
{
    // A lock that is off shows its pane empty.
    label->setText(bOn ? label->property("indicator").toString() : QString());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are looked at once, where the window receives them, before they
    // go to (and may climb up through) the widgets.
    if (event->type() != QEvent::KeyPress || watched == nullptr
        || watched != static_cast<QObject*>(windowHandle()))
        return QMainWindow::eventFilter(watched, event);

    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl with the keypad's plus or minus, and nothing else: the main
    // keyboard's plus and minus stay without effect.
    if (key->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)
        && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus)) {
        GetAction(key->key() == Qt::Key_Plus ? ID_FRACTAL_ZOOMIN : ID_FRACTAL_ZOOMOUT)->trigger();
        return true;
    }
    // Qt cannot ask for the state of the lock keys, so the indicators follow
    // the lock keys pressed while the program runs.
    if (m_pCapsIndicator != nullptr && !key->isAutoRepeat()) {
        switch (key->key()) {
        case Qt::Key_CapsLock: SetIndicator(m_pCapsIndicator, m_bCapsLock = !m_bCapsLock); break;
        case Qt::Key_NumLock: SetIndicator(m_pNumIndicator, m_bNumLock = !m_bNumLock); break;
        case Qt::Key_ScrollLock: SetIndicator(m_pScrollIndicator, m_bScrollLock = !m_bScrollLock); break;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::SetDocumentTitle(const QString& title)
{
    setWindowTitle(QString::fromLatin1(IDS_APP_TITLE) + QStringLiteral(" - ") + title);
}

void CMainFrame::OnHelpUserManual()
{
    OpenUserManual();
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
