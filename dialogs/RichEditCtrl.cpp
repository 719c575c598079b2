/*
 * Extends a text edit so that runs of anchor characters act as clickable links. A mouse event
 * becomes a message number, its point a character position and that a run, which goes to the
 * handler; an event the handler takes does not reach QTextEdit. Keys, pasted text and input-method
 * commits pass a check of their own, so that text entered at the edge of a run goes in without the
 * anchor format. The link colouring is rebuilt from the document whenever its contents change.
 */
#include "dialogs/RichEditCtrl.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The three messages of a button are consecutive, so the event kind is an offset from the press: a
// right release gives 0x0204 + 1 = 0x0205, WM_RBUTTONUP. 0 means there is no message for this
// button or event, and NotifyLink passes it by.
int MessageFor(QEvent::Type type, Qt::MouseButton button)
{
    int base = 0;
    switch (button) {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        return 0;
    }
    switch (type) {
    case QEvent::MouseButtonPress:
        return base;
    case QEvent::MouseButtonRelease:
        return base + 1;
    case QEvent::MouseButtonDblClick:
        return base + 2;
    default:
        return 0;
    }
}

} // namespace

CRichEditCtrl::CRichEditCtrl(QWidget* parent) : QTextEdit(parent)
{
    // Pasted text comes in plain: links are made only by the program.
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setTabChangesFocus(true);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setMouseTracking(true);
    // The signal also fires for pure format changes, so marking a word as a link refreshes its
    // look; extra selections do not change the document and cannot trigger it again.
    connect(document(), &QTextDocument::contentsChanged, this, &CRichEditCtrl::UpdateLinkLook);
}

bool CRichEditCtrl::IsLinkAt(int pos) const
{
    // The last position of a document is its closing paragraph mark.
    if (pos < 0 || pos >= document()->characterCount() - 1)
        return false;
    QTextCursor cursor(document());
    cursor.setPosition(pos);
    cursor.setPosition(pos + 1, QTextCursor::KeepAnchor);
    // charFormat() reports the character before the cursor, here the one at pos, but at the start
    // of a non-empty paragraph it reports the one after. A paragraph mark would thus show its
    // successor's format, so it is turned down and a run ends with its line.
    if (cursor.selectedText() == QChar(QChar::ParagraphSeparator))
        return false;
    return cursor.charFormat().isAnchor();
}

bool CRichEditCtrl::LinkRunAt(int pos, int* cpMin, int* cpMax) const
{
    if (!IsLinkAt(pos))
        return false;
    // Grows the run one character at a time both ways; IsLinkAt turns down -1 and the closing
    // mark, which ends the loops. With "Expression" marked in "z = Expression" and pos 8, the
    // result is cpMin 4 and cpMax 14.
    int first = pos;
    while (IsLinkAt(first - 1))
        --first;
    int last = pos + 1;
    while (IsLinkAt(last))
        ++last;
    *cpMin = first;
    *cpMax = last;
    return true;
}

int CRichEditCtrl::CharAt(const QPoint& viewportPos) const
{
    // The layout counts from the document's top left, so the scroll offsets are added; without
    // them a scrolled view would hit the wrong character.
    const QPointF contentsPos(viewportPos.x() + horizontalScrollBar()->value(),
        viewportPos.y() + verticalScrollBar()->value());
    return document()->documentLayout()->hitTest(contentsPos, Qt::ExactHit);
}

void CRichEditCtrl::SetSel(int cpMin, int cpMax)
{
    QTextCursor cursor(document());
    const int end = document()->characterCount() - 1;
    cursor.setPosition(std::clamp(cpMin, 0, end));
    cursor.setPosition(std::clamp(cpMax, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString CRichEditCtrl::GetSelText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

void CRichEditCtrl::ReplaceSel(const QString& text)
{
    QTextCursor cursor = textCursor();
    const bool undo = document()->isUndoRedoEnabled();
    // Turning undo off also clears the history, so Undo cannot bring the replaced text back. The
    // empty format below keeps the new text from inheriting the anchor of the link it replaces.
    document()->setUndoRedoEnabled(false);
    cursor.insertText(text, QTextCharFormat());
    document()->setUndoRedoEnabled(undo);
    setTextCursor(cursor);
}

bool CRichEditCtrl::NotifyLink(int msg, QMouseEvent* event)
{
    if (!m_LinkHandler || msg == 0)
        return false;
    ENLINK link;
    link.msg = msg;
    if (!LinkRunAt(CharAt(event->position().toPoint()), &link.cpMin, &link.cpMax))
        return false;
    return m_LinkHandler(link) != 0;
}

void CRichEditCtrl::mousePressEvent(QMouseEvent* event)
{
    if (NotifyLink(MessageFor(event->type(), event->button()), event)) {
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void CRichEditCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (NotifyLink(MessageFor(event->type(), event->button()), event)) {
        event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void CRichEditCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (NotifyLink(MessageFor(event->type(), event->button()), event)) {
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void CRichEditCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const bool overLink = IsLinkAt(CharAt(event->position().toPoint()));
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (NotifyLink(WM_MOUSEMOVE, event)) {
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

bool CRichEditCtrl::TypesBesideLink() const
{
    const QTextCursor cursor = textCursor();
    // Looks at the character before the selection and the one after it. With "Expression" at 4 to
    // 14, a caret at 14 has a link only on its left and gives true; at 8 both sides are links and
    // the result is false.
    const bool before = IsLinkAt(cursor.selectionStart() - 1);
    const bool after = IsLinkAt(cursor.selectionEnd());
    // Strictly inside a run the text joins it: that is the user editing
    // the marked word itself.
    return (before || after) && !(before && after);
}

void CRichEditCtrl::InsertPlain(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text, QTextCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CRichEditCtrl::insertFromMimeData(const QMimeData* source)
{
    if (!isReadOnly() && source->hasText() && TypesBesideLink()) {
        InsertPlain(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void CRichEditCtrl::inputMethodEvent(QInputMethodEvent* event)
{
    // Only a finished commit is handled here; a running composition, or one that replaces earlier
    // text, needs QTextEdit's own processing.
    if (!isReadOnly() && event->preeditString().isEmpty() && event->replacementLength() == 0
        && !event->commitString().isEmpty() && TypesBesideLink()) {
        InsertPlain(event->commitString());
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void CRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // A character typed at the edge of a link would take on the link
    // effect of its neighbour, and a later click would replace it with the
    // placeholder. Typed text is plain; only the program makes links.
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl or Meta marks a shortcut, but Ctrl together with Alt can be AltGr producing a
    // character, which counts as text.
    const bool command = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    const bool printable
        = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isPrint(); });
    if (!isReadOnly() && printable && !command && TypesBesideLink()) {
        InsertPlain(text);
        event->accept();
        return;
    }
    // As in any dialog edit that does not ask for Return: Enter is the
    // dialog's (its default button), not a line break in the formula.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CRichEditCtrl::UpdateLinkLook()
{
    QList<QTextEdit::ExtraSelection> looks;
    // A fragment is a stretch of one format within a block, so a run of mixed formats gets several
    // selections.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            QTextEdit::ExtraSelection look;
            look.cursor = QTextCursor(document());
            look.cursor.setPosition(fragment.position());
            look.cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            look.format.setForeground(palette().link());
            look.format.setFontUnderline(true);
            looks.append(look);
        }
    }
    setExtraSelections(looks);
}
