#pragma once

#include <QWidget>
#include <functional>

namespace Corvelle::DS {

class DSButton;
class TokenLabel;

// The one stepper: the value's text, then a joined pair of small secondary buttons "−" and "+" (the two
// segments of one rounded piece, 24 px high). Each button moves the value one step within the range;
// the button that would leave the range is disabled. From the keyboard (the stepper takes Tab focus):
// Up, Right, Page Up and "+" add a step, Down, Left, Page Down and "−" take one away, Home and End go
// to the ends. Its accessible name is the text shown.
//
// The text is `format(value)` (by default the number itself); callers pass a translated format such as
// [](int n) { return tr("%1 plus récents").arg(n); }. valueChanged is emitted only on a real change.
class Stepper : public QWidget
{
    Q_OBJECT

public:
    explicit Stepper(QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    void setRange(int minimum, int maximum);
    void setStep(int step) { m_step = std::max(1, step); }
    void setFormat(std::function<QString(int)> format);

    DSButton* decreaseButton() const { return m_decrease; }
    DSButton* increaseButton() const { return m_increase; }

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_step = 1;
    std::function<QString(int)> m_format;
    TokenLabel* m_label = nullptr;
    DSButton* m_decrease = nullptr;
    DSButton* m_increase = nullptr;
};

} // namespace Corvelle::DS
