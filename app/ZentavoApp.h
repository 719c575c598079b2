// CZentavoApp: start-up of the desktop program. It ties the document, the
// main frame and its view together, and answers About, New and Open.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "fractal/Profile.h"
#include "render/PictureGrid.h"

class CMainFrame;
class CZentavoDoc;

// The command line: zentavo [--screen WIDTHxHEIGHT] [FILE]
struct AppOptions {
    std::optional<ScreenMetrics> screen;  // fixed metrics for the view's grid
    QString file;                         // opened as an empty document
    bool bHelp = false;
    bool bVersion = false;
};

// Reads `args` (the program name first, Qt's own options already taken
// out). On a bad command line returns false with one line in *error.
bool ParseAppArguments(const QStringList& args, AppOptions* options, QString* error);
// What --help prints.
QString AppUsageText();

class CZentavoApp : public QObject {
    Q_OBJECT
public:
    // Without a profile the user's own QSettings profile is used.
    explicit CZentavoApp(std::unique_ptr<IProfile> profile = nullptr, QObject* parent = nullptr);
    ~CZentavoApp() override;

    // Creates the document and the frame (which loads the settings), shows
    // the frame maximised and opens the command line's file. False when the
    // frame could not be created or memory ran out (told in a box); the
    // program then ends.
    bool InitInstance(const AppOptions& options);

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CZentavoDoc* GetDocument() const { return m_pDocument.get(); }
    IProfile& GetProfile() const { return *m_pProfile; }

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    // Opens `path` as an empty document; tells the user when it cannot be
    // read and keeps the document as it was.
    bool OpenDocumentFile(const QString& path);

private:
    bool StartInstance(const AppOptions& options);
    void OnDocumentChanged();

    std::unique_ptr<IProfile> m_pProfile;
    std::unique_ptr<CZentavoDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
