// An X server of a test's own (Xvfb), on a display number nobody uses, for
// what only a real X server shows: the programs the test starts on it see
// the server's own keyboard locks, pointer and wheel.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

class CVirtualDisplay {
public:
    // A screen of `screen` pixels at 24 bits; no server when Xvfb is not
    // installed or none would start (Display() is then empty).
    explicit CVirtualDisplay(QSize screen = QSize(320, 240));
    ~CVirtualDisplay();
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    bool HasServer() const;
    const QString& Display() const { return m_strDisplay; }
    // This process's environment for a Qt program on the server: its
    // display, Qt's X11 platform, and no leak check of what Xlib and the
    // platform keep until exit.
    QProcessEnvironment ProgramEnvironment() const;

private:
    QProcess m_Server;
    QString m_strDisplay;
};
