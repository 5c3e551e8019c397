/*
 * Steps an integer through a range by mouse or keyboard. Clicks and keys both end in setValue(),
 * which clamps, stores, refreshes the display and only then emits the change. refresh() is the one
 * place that derives the text, the accessible name and the enabled state of the buttons from the
 * value and range, so code that changes any of these must call it.
 */
#include "Features/Shared/Stepper.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace Corvelle::DS {

Stepper::Stepper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepper"));
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    m_label = DS::label(QString(), Palette::Token::text, Font::secondary(), {}, this);
    m_label->setObjectName(QStringLiteral("stepperValue"));
    row->addWidget(m_label);
    // A nested layout without spacing, so the two segments touch while the label keeps its gap
    // from them.
    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    DSButtonStyle leading{DSButtonKind::secondary, true};
    leading.segment = DSSegment::leading;
    DSButtonStyle trailing{DSButtonKind::secondary, true};
    trailing.segment = DSSegment::trailing;
    m_decrease = new DSButton(QStringLiteral("−"), leading, this);
    m_increase = new DSButton(QStringLiteral("+"), trailing, this);
    m_decrease->setObjectName(QStringLiteral("stepperDecrease"));
    m_increase->setObjectName(QStringLiteral("stepperIncrease"));
    for (DSButton* button : {m_decrease, m_increase}) {
        // The stepper itself takes the keys; its buttons are for the pointer.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(24);
        pair->addWidget(button);
    }
    row->addLayout(pair);
    // The step is read at the click, so a later setStep() applies without reconnecting.
    // Overshooting is fine, as setValue() clamps: 98 plus a step of 5 gives 100 in the default
    // range.
    connect(m_decrease, &QAbstractButton::clicked, this, [this] { setValue(m_value - m_step); });
    connect(m_increase, &QAbstractButton::clicked, this, [this] { setValue(m_value + m_step); });
    // Must come last, since it uses the label and both buttons. The initial value 0 is also the
    // minimum, so the decrease button starts disabled.
    refresh();
}

void Stepper::setFormat(std::function<QString(int)> format)
{
    // An empty function brings back the plain number. Changing the format emits nothing, as the
    // value stays the same.
    m_format = std::move(format);
    refresh();
}

void Stepper::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds:
    // setRange(5, 2) allows only 5 and disables both buttons.
    m_maximum = std::max(minimum, maximum);
    const int clamped = std::clamp(m_value, m_minimum, m_maximum);
    if (clamped != m_value) {
        m_value = clamped;
        refresh();
        // Narrowing the range can move the value and so notify listeners: setRange(10, 20) on a
        // value of 0 emits 10.
        Q_EMIT valueChanged(m_value);
    } else {
        // The buttons may change even when the value does not: a value of 5 disables the increase
        // button once the maximum drops from 10 to 5.
        refresh();
    }
}

void Stepper::setValue(int value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    // Refreshed before the signal, so a slot that reads the stepper finds the value, text and
    // buttons in agreement.
    refresh();
    Q_EMIT valueChanged(value);
}

void Stepper::refresh()
{
    m_label->setText(m_format ? m_format(m_value) : QString::number(m_value));
    setAccessibleName(m_label->text()); // the value is what the stepper says
    m_decrease->setEnabled(m_value > m_minimum);
    m_increase->setEnabled(m_value < m_maximum);
}

void Stepper::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
    case Qt::Key_PageUp:
        setValue(m_value + m_step);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
    case Qt::Key_PageDown:
        setValue(m_value - m_step);
        break;
    case Qt::Key_Home:
        setValue(m_minimum);
        break;
    case Qt::Key_End:
        setValue(m_maximum);
        break;
    default:
        // The base class ignores keys it does not use, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    // Handled keys are accepted even at an end of the range, so a further Up at the maximum does
    // not reach a parent that might scroll.
    event->accept();
}

void Stepper::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void Stepper::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void Stepper::paintEvent(QPaintEvent*)
{
    // The keyboard focus is shown around the pair of buttons, as on a button.
    if (!showsFocusRing(this))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Both buttons are direct children of the stepper, so their geometries are already in its
    // coordinates. Children paint over their parent, hence the ring is drawn outside the pair.
    const QRectF pair = QRectF(m_decrease->geometry().united(m_increase->geometry()));
    p.setPen(QPen(Palette::accent(), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pair.adjusted(-1.5, -1.5, 1.5, 1.5), 7, 7);
}

} // namespace Corvelle::DS
