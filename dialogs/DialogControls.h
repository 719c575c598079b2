// Small controls of the dialog templates that Qt's own widgets draw or size
// differently from the layouts the templates were made for.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

// A group frame as the templates expect it: the title starts at the box's
// top edge and the frame's top line runs through the middle of the title,
// so everything placed below the title lies inside the frame. The frame is
// an etched line (a shadow line with a light line beside it), and the
// title is drawn in the disabled text colour while the box is disabled.
class CGroupBox : public QGroupBox {
public:
    CGroupBox(const QString& title, QWidget* parent);

    // Where the title is drawn, in the box's own coordinates; empty when
    // it has none.
    QRect TitleRect() const;
    // The row of the frame's top line (the shadow line; the light line lies
    // one below it).
    int FrameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A drop-down list whose list, when dropped, reaches no further down than
// the template's dropped height, and whose texts, too long for the box or
// the list, lose their middle rather than their end: a long mount point
// keeps its last folder in sight. The full text is the box's tool tip.
class CComboBox : public QComboBox {
public:
    explicit CComboBox(QWidget* parent);

    // The height in pixels from the box's top to the dropped list's bottom.
    void SetDroppedHeight(int height) { m_nDroppedHeight = height; }
    // What the closed box shows of its current text.
    QString DisplayText() const;
    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;

    int m_nDroppedHeight = 0;
};

// One line of text that loses its middle when it is too long for the
// control, with the whole text as tool tip.
class CElidedLabel : public QWidget {
public:
    explicit CElidedLabel(QWidget* parent);

    void SetText(const QString& text);
    QString Text() const { return m_strText; }
    // What the control shows.
    QString DisplayText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
};
