// CAboutDlg: "About Zentavo", the program's name and version with two
// credit lines and a contact text. No fields, no data exchange.
#pragma once

#include <QImage>

#include <functional>

#include "dialogs/Dialog.h"

// On the common dialog base, so that its dialog units are those of every
// other dialog.
class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    // drawIcon: the program's icon, square, of the given side in pixels;
    // the shell owns the artwork.
    explicit CAboutDlg(const std::function<QImage(int side)>& drawIcon, QWidget* parent = nullptr);
};
