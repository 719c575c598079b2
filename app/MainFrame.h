// CMainFrame: the main window. It holds the view, the menu, the
// accelerators, a dockable toolbar and the status bar with its message
// pane and the CAP, NUM and SCRL indicators, and it loads the settings
// when it is created.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>

#include "app/LockKeys.h"
#include "render/PictureGrid.h"

class CZentavoView;
struct CommandInfo;
class IProfile;
class QAction;
class QLabel;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // `profile` is where the settings come from and go to; it must outlive
    // the frame. `screen` fixes the metrics the view's grid is derived from.
    CMainFrame(IProfile& profile, std::optional<ScreenMetrics> screen, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the view, the toolbar and the status bar, then loads the
    // settings and compiles the stored formula. False when the frame cannot
    // be created.
    bool OnCreate();

    CZentavoView* GetView() const { return m_pView; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    // The pane left of CAP with the point under the pointer.
    QLabel* GetPointerPane() const { return m_pPointerPane; }
    // The action that carries a command's menu item, keys and toolbar
    // button; null for an unknown id.
    QAction* GetAction(int id) const;

    // The caption for a document title.
    void SetDocumentTitle(const QString& title);

    // Help > User Manual, and Help > Installed Manual.
    void OnHelpUserManual();
    void OnHelpInstalledManual();

signals:
    // A file was dropped on the window; the application opens it.
    void FileDropped(const QString& path);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddCommand(const CommandInfo& command);
    // Every command's action, keys and prompt, and the menus (Commands.h).
    void CreateCommands();
    bool CreateToolBar();
    bool CreateStatusBar();
    void SetIndicator(QLabel* label, bool bOn);
    // Shows the locks as the platform holds them now.
    void RefreshLockKeys();
    // Where the platform tells nothing, the panes follow the lock keys
    // pressed in the program's windows.
    void CountLockKey(int key);

    IProfile& m_Profile;
    std::optional<ScreenMetrics> m_Screen;
    CZentavoView* m_pView = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QString m_strMessage;        // the pane's own text, behind a prompt
    bool m_bPrompting = false;   // a menu item's prompt is shown
    QLabel* m_pPointerPane = nullptr;
    QLabel* m_pCapsIndicator = nullptr;
    QLabel* m_pNumIndicator = nullptr;
    QLabel* m_pScrollIndicator = nullptr;
    std::unique_ptr<ILockKeyReader> m_pLockKeys;
    LockKeyState m_LockKeys;
    std::map<int, QAction*> m_Actions;
};
