// CAboutDlg: "About Zentavo", the program's name and version with two
// credit lines and a contact text. No fields, no data exchange.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
};
