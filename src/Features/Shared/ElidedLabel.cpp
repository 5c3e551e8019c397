/*
 * Paints a label's text shortened to the width it has at that moment: text() keeps the whole
 * string and each paint cuts it afresh, so a resize leaves nothing to update.
 */
#include "Features/Shared/ElidedLabel.h"

#include <QPainter>

namespace Corvelle::DS {

using Palette::Token;

ElidedLabel::ElidedLabel(const QString& text, Token token, const QFont& font, QWidget* parent)
    : TokenLabel(text, token, font, parent)
{
    setToolTip(text);
    // Ignored keeps a layout from reserving the text's full width, which would leave nothing to
    // cut.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height());
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shownText());
}

} // namespace Corvelle::DS
