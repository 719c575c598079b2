/*
 * Parses the program's command line and runs its start-up, then ties menu commands, dropped files
 * and the document to the window. The parsed options go to InitInstance, which builds the
 * document, then the frame on the app's profile, and connects signals only once the frame has been
 * created. New, Open, a dropped file and the command line's file act on the document alone; its
 * DocumentChanged signal then brings the new title and a repaint to the frame. The parsing
 * functions need no QApplication and can run before one exists.
 */
#include "app/ZentavoApp.h"

#include <new>

#include <QAction>
#include <QDir>
#include <QFileDialog>

#include "app/Artwork.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "app/ZentavoDoc.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/MessageBox.h"
#include "profile/QSettingsProfile.h"
#include "render/ScreenSize.h"
#include "view/ZentavoView.h"

namespace {

QString DocTemplatePart(int index)
{
    // An index past the last part gives an empty text here, because value() checks the range.
    return QString::fromLatin1(IDS_DOCTEMPLATE).split(QLatin1Char('\n')).value(index);
}

} // namespace

QString AppUsageText()
{
    return QStringLiteral(
        "Usage: zentavo [--screen WIDTHxHEIGHT] [FILE]\n"
        "Starts the Zentavo fractal explorer.\n"
        "\n"
        "  --screen WIDTHxHEIGHT  draw pictures for a screen of this size in pixels\n"
        "                         (1 to %1 each) instead of the primary screen\n"
        "  FILE                   open this file as an empty document\n"
        "  --help                 show this text\n"
        "  --version              show the version\n")
        .arg(MAX_SCREEN_SIDE);
}

// Collects into a local `result`, so *options changes only when the whole line is good and *error
// only when it is not. Asking for help does not end the loop: "--help --bad" is still an error.
bool ParseAppArguments(const QStringList& args, AppOptions* options, QString* error)
{
    AppOptions result;
    bool bOptionsEnd = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!bOptionsEnd && arg == QLatin1String("--")) {
            // From here on every argument is a file name, so "-- -a" opens a file called "-a", and
            // a second "--" would itself be taken as a name.
            bOptionsEnd = true;
        } else if (!bOptionsEnd && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            result.bHelp = true;
        } else if (!bOptionsEnd && arg == QLatin1String("--version")) {
            result.bVersion = true;
        } else if (!bOptionsEnd && (arg == QLatin1String("--screen") || arg.startsWith(QLatin1String("--screen=")))) {
            QString value;
            if (arg.contains(QLatin1Char('='))) {
                // For "--screen=800x600" the sign is at index 8 and the value starts at 9.
                value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is consumed whatever it looks like, and the increment keeps it
                // from being read again as the file: with "--screen 800x600 a", i goes from 1 to 2
                // here and the loop goes on at 3.
                value = args[++i];
            } else {
                *error = QStringLiteral("--screen needs a value such as 1024x740");
                return false;
            }
            ScreenMetrics metrics;
            if (!ParseScreenSize(value.toStdString(), &metrics)) {
                *error = QString::fromStdString(ScreenSizeRule()) + QStringLiteral(", not \"%1\"").arg(value);
                return false;
            }
            // A repeated --screen replaces the earlier one.
            result.screen = metrics;
        } else if (!bOptionsEnd && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            *error = QStringLiteral("unknown option \"%1\" (see --help)").arg(arg);
            return false;
        } else if (result.file.isEmpty()) {
            // A lone "-" also ends up here, since the option test above wants more than one
            // character.
            result.file = arg;
        } else {
            *error = QStringLiteral("only one file can be opened at a time");
            return false;
        }
    }
    *options = result;
    return true;
}

namespace {

QString ProfileProblemText(const CQSettingsProfile::Problem& problem)
{
    const QString text = problem.bReading
        ? QStringLiteral("The settings cannot be read from \"%1\": %2. Zentavo starts with the defaults. "
                         "Changes last until the program is closed.")
        : QStringLiteral("The settings cannot be saved to \"%1\": %2. Changes last until the program is closed.");
    // Both texts go in with one call, so a "%2" that happens to be part of the path is not
    // replaced by the reason.
    return text.arg(QDir::toNativeSeparators(problem.path), problem.reason);
}

} // namespace

CZentavoApp::CZentavoApp(std::unique_ptr<IProfile> profile, QObject* parent)
    : QObject(parent)
    , m_pProfile(profile ? std::move(profile) : std::make_unique<CQSettingsProfile>())
{
}

CZentavoApp::~CZentavoApp()
{
    // The frame and its view hold on to the profile: they go first.
    m_pMainFrame.reset();
    m_pDocument.reset();
}

bool CZentavoApp::InitInstance(const AppOptions& options)
{
    // Memory can run out in any step of the start, the settings load or
    // the window's first picture: told in a box, and the start given up.
    try {
        return StartInstance(options);
    } catch (const std::bad_alloc&) {
        // Whatever was built before memory ran out is released before the box is put up, the frame
        // ahead of the document as in the destructor.
        m_pMainFrame.reset();
        m_pDocument.reset();
        AfxMessageBox(QStringLiteral("Not enough memory to start Zentavo."));
        return false;
    }
}

bool CZentavoApp::StartInstance(const AppOptions& options)
{
    m_pDocument = std::make_unique<CZentavoDoc>();
    m_pDocument->OnNewDocument();
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pProfile, options.screen);
    if (!m_pMainFrame->OnCreate()) {
        // Only the frame is dropped: after this failure GetMainFrame() is null while GetDocument()
        // still returns the untitled document.
        m_pMainFrame.reset();
        AfxMessageBox(QStringLiteral("Failed to create empty document."));
        return false;
    }

    connect(m_pMainFrame->GetAction(ID_APP_ABOUT), &QAction::triggered, this, &CZentavoApp::OnAppAbout);
    connect(m_pMainFrame->GetAction(ID_FILE_NEW), &QAction::triggered, this, &CZentavoApp::OnFileNew);
    connect(m_pMainFrame->GetAction(ID_FILE_OPEN), &QAction::triggered, this, &CZentavoApp::OnFileOpen);
    connect(m_pMainFrame.get(), &CMainFrame::FileDropped, this, &CZentavoApp::OpenDocumentFile);
    connect(m_pDocument.get(), &CZentavoDoc::DocumentChanged, this, &CZentavoApp::OnDocumentChanged);
    // The signal from OnNewDocument above was sent before anything was connected, so the first
    // title is set by this direct call.
    OnDocumentChanged();

    m_pMainFrame->showMaximized();
    // A profile that cannot be read or saved is told once, over the window;
    // a problem of the start-up load comes out here.
    if (auto* profile = dynamic_cast<CQSettingsProfile*>(m_pProfile.get()))
        profile->SetProblemHandler([](const CQSettingsProfile::Problem& problem) {
            AfxMessageBox(ProfileProblemText(problem));
        });
    // The result is not looked at: a file that cannot be opened gets its own box, and the program
    // goes on with the untitled document.
    if (!options.file.isEmpty())
        OpenDocumentFile(options.file);
    return true;
}

void CZentavoApp::OnDocumentChanged()
{
    if (!m_pMainFrame)
        return;
    m_pMainFrame->SetDocumentTitle(m_pDocument->GetTitle());
    // As after any change of the document, the view is repainted; it shows
    // the picture it holds.
    if (CZentavoView* view = m_pMainFrame->GetView())
        view->update();
}

void CZentavoApp::OnAppAbout()
{
    CAboutDlg about(DrawAppIcon, m_pMainFrame.get());
    about.DoModal();
}

void CZentavoApp::OnFileNew()
{
    // The title and the repaint follow through DocumentChanged, so nothing more is done here.
    m_pDocument->OnNewDocument();
}

void CZentavoApp::OnFileOpen()
{
    QFileDialog dialog(m_pMainFrame.get(), QStringLiteral("Open"), QDir::currentPath());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Parts count from zero, so 3 is the fourth; the first filter in the list is the one selected
    // when the dialog opens.
    dialog.setNameFilters({DocTemplatePart(3), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenDocumentFile(dialog.selectedFiles().constFirst());
}

bool CZentavoApp::OpenDocumentFile(const QString& path)
{
    if (!m_pDocument->OnOpenDocument(path)) {
        AfxMessageBox(QStringLiteral("Failed to open document."));
        return false;
    }
    // The signal was handled inside OnOpenDocument, so the frame already shows the new title when
    // this returns.
    return true;
}
