#include "dialogs/DialogControls.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

CGroupBox::CGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

QRect CGroupBox::TitleRect() const
{
    if (title().isEmpty())
        return QRect();
    const QFontMetrics metrics(font());
    // The title sits one average character in from the frame's left edge,
    // with two pixels of cleared background on either side of the text.
    return QRect(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
}

int CGroupBox::FrameTop() const
{
    return std::max(0, QFontMetrics(font()).height() / 2 - 1);
}

void CGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int top = FrameTop();
    const int w = width();
    const int h = height() - top;
    // Lines as one-pixel fills, so that on a scaled screen they cover whole
    // device pixels.
    const auto frame = [&painter](const QRect& r, const QColor& color) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
    };
    frame(QRect(1, top + 1, w - 1, h - 1), palette().color(QPalette::Light));
    frame(QRect(0, top, w - 1, h - 1), palette().color(QPalette::Dark));
    const QRect title = TitleRect();
    if (title.isEmpty())
        return;
    painter.fillRect(title, palette().window());
    style()->drawItemText(&painter, title.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop, palette(),
        isEnabled(), this->title(), QPalette::WindowText);
}

CComboBox::CComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // A list that drops below the box, as the templates' lists do, rather
    // than a menu laid over it.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    view()->setTextElideMode(Qt::ElideMiddle);
}

bool CComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        setToolTip(currentText());
    return QComboBox::event(event);
}

QRect CComboBox::TextRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the label a pixel in from either side of the field.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

QString CComboBox::DisplayText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, TextRect().width());
}

void CComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = DisplayText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CComboBox::showPopup()
{
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (popup == window() || popup == nullptr)
        return;
    // Qt widens the list to its longest text and lets it run down as far as
    // the screen allows; the template's list is the box's width and ends at
    // its dropped height.
    const QPoint boxTop = mapToGlobal(QPoint(0, 0));
    QRect area = popup->geometry();
    area.setLeft(boxTop.x());
    area.setWidth(width());
    if (m_nDroppedHeight > 0) {
        const int rows = std::min(area.height(), std::max(m_nDroppedHeight - height(), fontMetrics().height() * 2));
        // Below the box when the screen has room for it, else above it.
        const int below = boxTop.y() + height();
        if (below + rows <= screen()->availableGeometry().bottom() + 1)
            area = QRect(area.left(), below, area.width(), rows);
        else
            area = QRect(area.left(), boxTop.y() - rows, area.width(), rows);
    }
    popup->setGeometry(area);
}

CElidedLabel::CElidedLabel(QWidget* parent) : QWidget(parent) {}

void CElidedLabel::SetText(const QString& text)
{
    m_strText = text;
    setToolTip(text);
    update();
}

QString CElidedLabel::DisplayText() const
{
    return fontMetrics().elidedText(m_strText, Qt::ElideMiddle, width());
}

void CElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
        DisplayText(), QPalette::WindowText);
}
