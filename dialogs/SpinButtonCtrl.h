// CSpinButtonCtrl: a pair of arrows that step the integer in a buddy edit.
//
// Each click on an arrow, and each Up or Down key pressed in the buddy,
// reads the buddy's integer, moves it by one, keeps it within the range and
// writes it back as plain digits. Only the steps keep to the range: what the
// user types into the buddy is left as typed.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget {
public:
    explicit CSpinButtonCtrl(QWidget* parent);

    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_pBuddy; }
    void SetRange(int lower, int upper);

    // One step, +1 up or -1 down. A buddy text that holds no integer steps
    // from the lower end of the range.
    void Step(int delta);

    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    QLineEdit* m_pBuddy = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
};
