// The Save command's file dialog: where a picture the user names goes,
// and in which format.
#pragma once

#include <QString>

#include <optional>
#include <string>

#include "picture/PictureFormat.h"

class QWidget;

// The dialog's file types, in its order.
inline constexpr const char* SAVE_FILTER_BITMAP = "Bitmap (*.bmp)";
inline constexpr const char* SAVE_FILTER_PNG = "PNG image (*.png)";

struct ChosenFile {
    std::string path;  // the file's name in the system's bytes
    PictureFormat format = PictureFormat::Bitmap;
};

// Asks for the file, starting in `folder` (the current folder when empty).
// Nothing when the dialog is cancelled, or when the name holds bytes the
// dialog cannot show (that is told in a message box).
std::optional<ChosenFile> AskFileToSave(QWidget* parent, const QString& folder);
