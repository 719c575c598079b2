// The mouse cursor hidden for the length of a long operation (a drawing, a
// save); whatever way the operation ends, the cursor comes back exactly
// once.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class CHiddenCursor {
public:
    void Hide()
    {
        if (!m_bHidden) {
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
            m_bHidden = true;
        }
    }
    void Show()
    {
        if (m_bHidden) {
            QGuiApplication::restoreOverrideCursor();
            m_bHidden = false;
        }
    }
    ~CHiddenCursor() { Show(); }

private:
    bool m_bHidden = false;
};
