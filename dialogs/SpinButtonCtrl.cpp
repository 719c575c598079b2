/*
 * Arrow clicks and the buddy's Up and Down keys, caught by an event filter, all end in Step, which
 * rewrites the buddy's text. The current number lives only in that text, so each step starts from
 * what the edit shows.
 */
#include "dialogs/SpinButtonCtrl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "dialogs/Dialog.h"

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    m_pUp->setObjectName(QStringLiteral("Up"));
    m_pDown->setObjectName(QStringLiteral("Down"));
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {m_pUp, m_pDown}) {
        // The keyboard steps through the buddy; the arrows are for the mouse.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
    }
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
    setFocusPolicy(Qt::NoFocus);
}

void CSpinButtonCtrl::SetBuddy(QLineEdit* buddy)
{
    // A null buddy detaches the control: the filter comes off the old edit and Step returns at
    // once.
    if (m_pBuddy != nullptr)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = buddy;
    if (m_pBuddy != nullptr)
        m_pBuddy->installEventFilter(this);
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    // Reversed ends are swapped, (10, 1) giving 1 to 10, because std::clamp needs ordered bounds.
    m_nLower = std::min(lower, upper);
    m_nUpper = std::max(lower, upper);
}

void CSpinButtonCtrl::Step(int delta)
{
    if (m_pBuddy == nullptr)
        return;
    int value = m_nLower;
    // Unparsable text still takes the step: from 0 to 100, up gives 1 and down stays at 0.
    if (!ParseDialogInt(m_pBuddy->text(), &value))
        value = m_nLower;
    // Widened so that a typed value at the edge of int cannot overflow.
    const long long next = std::clamp(static_cast<long long>(value) + delta, static_cast<long long>(m_nLower),
        static_cast<long long>(m_nUpper));
    // A typed 250 with range 0 to 100 becomes 100 on either step.
    m_pBuddy->setText(QString::number(next));
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pBuddy && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? +1 : -1);
            // True stops the key before the edit handles it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CSpinButtonCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_pUp->setGeometry(0, 0, width(), half);
    // An odd height gives this arrow the spare pixel: 21 splits into 10 and 11.
    m_pDown->setGeometry(0, half, width(), height() - half);
}
