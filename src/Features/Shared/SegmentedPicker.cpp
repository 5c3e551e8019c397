/*
 * Draws a row of labelled segments and turns clicks and arrow keys into a choice. Size hint,
 * painting and hit testing take their geometry from segmentRect(), so they agree. User input goes
 * through userChoose(), which checks the index and signals; choose() stores it unchecked and
 * silently.
 */
#include "Features/Shared/SegmentedPicker.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace Corvelle::DS {

using Palette::Token;

namespace {
constexpr int segmentHeight = 24;
constexpr int segmentPadding = 12;
} // namespace

SegmentedPicker::SegmentedPicker(const QStringList& labels, QWidget* parent)
    : QWidget(parent), m_labels(labels)
{
    setFont(Font::body());
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedPicker::choose(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    update();
}

void SegmentedPicker::userChoose(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    // The choice is stored before the signal, so a slot that calls choose() has the last word.
    choose(index);
    Q_EMIT activated(index);
}

QRect SegmentedPicker::segmentRect(int index) const
{
    // Each segment is its label's advance plus 24 px: with advances of 30 and 40, segment 1 starts
    // at 54 and is 64 wide. value() gives an empty label for an index out of range.
    const QFontMetrics metrics(font());
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += metrics.horizontalAdvance(m_labels.at(i)) + 2 * segmentPadding;
    return QRect(x, 0, metrics.horizontalAdvance(m_labels.value(index)) + 2 * segmentPadding, segmentHeight);
}

QSize SegmentedPicker::sizeHint() const
{
    // QRect::right() is left + width - 1, hence the + 1.
    return QSize(segmentRect(int(m_labels.size()) - 1).right() + 1, segmentHeight);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Palette::color(Token::lineStrong), 1));
    painter.setBrush(Palette::color(Token::hover));
    painter.drawRoundedRect(frame, 6, 6);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF segment = segmentRect(i);
        if (i == m_current) {
            painter.setPen(QPen(Palette::color(Token::lineStrong), 1));
            painter.setBrush(Palette::color(Token::raised));
            painter.drawRoundedRect(segment.adjusted(2, 2, -2, -2), 4, 4);
        } else if (i > 0 && i - 1 != m_current) {
            // Dividers beside the raised segment are left out: with segment 1 of four chosen, only
            // segment 3 draws one.
            painter.fillRect(QRectF(segment.left(), 6, 1, segmentHeight - 12), Palette::color(Token::line));
        }
        painter.setPen(Palette::color(i == m_current ? Token::text : Token::textSecondary));
        painter.drawText(segment, Qt::AlignCenter, m_labels.at(i));
    }
    if (hasFocus() && showsFocusRing(this))
        paintFocusRing(painter, frame, 6, allCorners, Palette::color(Token::text));
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_labels.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint()))
            userChoose(i);
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With nothing chosen, either arrow picks the first segment. At an end the clamp yields
        // the current index, which userChoose() ignores, so the choice doesn't wrap.
        userChoose(m_current < 0 ? 0 : std::clamp(m_current + step, 0, int(m_labels.size()) - 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Corvelle::DS
