// CAboutDlg: "About Zentavo", the program's name and version with two
// credit lines and a contact text. No fields, no data exchange.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // drawIcon: the program's icon, square, of the given side in pixels;
    // the shell owns the artwork.
    explicit CAboutDlg(const std::function<QImage(int side)>& drawIcon, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
};
