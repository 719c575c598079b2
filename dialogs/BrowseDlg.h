// CBrowseDlg "Zentavo - Browse": a small folder browser. The drive list
// holds the mounted volumes that can be read, the root first; the folder
// list shows the subfolders of one folder at a time, entered by a
// double-click, with ".." to go back up (never above the volume's root).
// OK returns the folder being listed, not an item selected in the list;
// that folder is shown beside the "Folder" label.
//
// Paths use "/" between folders, with none at the end; the root is "/".
#pragma once

#include <QListWidget>
#include <QString>

#include <functional>

#include "dialogs/Dialog.h"

class CElidedLabel;
class QComboBox;

// The folder list: several items may be selected, kept sorted, and a
// double-click anywhere in it is reported, on an item or not. Enter with an
// item selected counts as a double-click, so that the keyboard can walk
// folders too; with nothing selected Enter is the dialog's OK.
class CListCtrl : public QListWidget {
public:
    explicit CListCtrl(QWidget* parent);
    void SetDblclkHandler(std::function<void()> handler) { m_DblclkHandler = std::move(handler); }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_DblclkHandler;
};

class CBrowseDlg : public CDialog {
public:
    explicit CBrowseDlg(QWidget* parent);

    CListCtrl* m_ctrlFolders;
    QComboBox* m_ctrlDrives;
    QString m_strPath;  // the folder whose subfolders are listed

    bool OnInitDialog() override;
    void FillDrives();
    void OnSelchangeDrive();
    // Shows the subfolders of `path`; a folder that cannot be read shows none.
    void ListFolders(QString path);
    void OnDblclkFolderList(long* pResult);
    QString GetPath() const { return m_strPath; }

    // The mounted volumes that can be read, sorted, the root first.
    static QStringList ReadableVolumes();

private:
    QString m_strRoot;  // root of the selected volume
    CElidedLabel* m_pPathText;
};
