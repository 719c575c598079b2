// CZentavoDoc: the document of the single-document model. It holds no
// data: the picture lives in the view and the settings in g_Settings. New
// and Open only give it a new title, and it is never modified, so closing
// the program never asks to save it.
#pragma once

#include <QObject>
#include <QString>

class CZentavoDoc : public QObject {
    Q_OBJECT
public:
    explicit CZentavoDoc(QObject* parent = nullptr);

    // A new, untitled document. Returns true.
    bool OnNewDocument();
    // Opens `path` as an empty document titled by the file's name. The file
    // is only checked for being a regular file that can be read (a link to
    // one counts); its content is not used. Returns false (and changes
    // nothing) otherwise, at once: a FIFO or a device is never waited on.
    bool OnOpenDocument(const QString& path);

    // Storing and loading both do nothing: there is nothing to keep.
    void Serialize(bool bStoring) { (void)bStoring; }

    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetPathName() const { return m_strPathName; }
    bool IsModified() const { return false; }

signals:
    // After New or Open: the title may have changed and the views are to be
    // updated as after any change of the document.
    void DocumentChanged();

private:
    QString m_strTitle;
    QString m_strPathName;
};
