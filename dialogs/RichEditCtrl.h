// CRichEditCtrl: the formula editor's text control, a QTextEdit whose link
// runs (consecutive characters whose format is an anchor) report the mouse.
//
// Every mouse message over a link run is handed to the link handler first,
// with the run's character range; the handler's answer decides whether the
// control then handles the message as usual. Links are shown in the
// palette's link colour and underlined, without touching the characters'
// own formats, which stay exactly what the program set. Text typed or
// pasted next to a link run stays plain; only text typed inside a run
// joins it.
#pragma once

#include <QTextEdit>

#include <functional>

// The mouse messages a link notification carries.
enum {
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
};

struct ENLINK {
    int msg = 0;
    int cpMin = 0;  // first character of the link run
    int cpMax = 0;  // one past its last character
};

class CRichEditCtrl : public QTextEdit {
public:
    // Returns the notification result: nonzero when the message was handled
    // and the control must not process it.
    using LinkHandler = std::function<long(const ENLINK&)>;

    explicit CRichEditCtrl(QWidget* parent);

    void SetLinkHandler(LinkHandler handler) { m_LinkHandler = std::move(handler); }

    // Whether the character at `pos` carries the link effect.
    bool IsLinkAt(int pos) const;
    // The link run that holds the character at `pos`; false when there is none.
    bool LinkRunAt(int pos, int* cpMin, int* cpMax) const;
    // The character under a point of the viewport, -1 when there is none.
    int CharAt(const QPoint& viewportPos) const;

    // Selects characters cpMin up to cpMax and scrolls them into view.
    void SetSel(int cpMin, int cpMax);
    // The selection's text, plain.
    QString GetSelText() const;
    // Replaces the selection by `text` in the default format. Not undoable.
    void ReplaceSel(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether text put in at the cursor would border a link run without
    // lying inside one.
    bool TypesBesideLink() const;
    // Puts `text` in at the cursor, replacing the selection, without link.
    void InsertPlain(const QString& text);
    // True when the link handler took the message.
    bool NotifyLink(int msg, QMouseEvent* event);
    void UpdateLinkLook();

    LinkHandler m_LinkHandler;
};
