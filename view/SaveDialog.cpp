#include "view/SaveDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "dialogs/DialogPaths.h"
#include "dialogs/MessageBox.h"

std::optional<ChosenFile> AskFileToSave(QWidget* parent, const QString& folder)
{
    // Qt's own dialog, so that the replace question and the filter
    // behave alike everywhere.
    // It opens where the last picture went. Qt's dialog leaves the
    // process's current folder alone, so a later User Manual still
    // looks for "Help" where the program started. The bitmap filter
    // comes first and is the default; the filter chosen decides the
    // format, whatever the name's extension.
    const QString bitmapFilter = QString::fromLatin1(SAVE_FILTER_BITMAP);
    const QString pngFilter = QString::fromLatin1(SAVE_FILTER_PNG);
    QFileDialog dialog(parent, QString(), folder, bitmapFilter + QStringLiteral(";;") + pngFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ChosenFile file;
    file.format = dialog.selectedNameFilter() == pngFilter ? PictureFormat::Png : PictureFormat::Bitmap;
    QString chosen = dialog.selectedFiles().constFirst();
    if (NameLostItsBytes(chosen)) {
        AfxMessageBox(LostBytesMessage(chosen));
        return std::nullopt;
    }
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QString::fromLatin1(PictureExtension(file.format));
    file.path = QFile::encodeName(chosen).toStdString();
    return file;
}
