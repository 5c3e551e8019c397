#include "Features/Settings/AdminFormComponents.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace Corvelle::AdminForm {

using AdminPresentation::Tone;
using DS::Palette::Token;

QFont headline()
{
    return DS::Font::dmSans(13, QFont::Medium);
}

QFont caption()
{
    return DS::Font::dmSans(11, QFont::Normal);
}

QFont smallest()
{
    return DS::Font::dmSans(10, QFont::Normal);
}

QFont footnote()
{
    return DS::Font::dmSans(11, QFont::Normal);
}

Token token(Tone tone)
{
    switch (tone) {
    case Tone::primary:
        return Token::text;
    case Tone::secondary:
        return Token::textSecondary;
    case Tone::positive:
        return Token::ready;
    case Tone::warning:
        return Token::medium;
    case Tone::error:
        return Token::critical;
    }
    return Token::text;
}

// --- ElidedLabel

ElidedLabel::ElidedLabel(const QString& text, Token token, const QFont& font, QWidget* parent)
    : DS::TokenLabel(text, token, font, parent)
{
    setToolTip(text);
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

// --- DestructiveButton

DestructiveButton::DestructiveButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(DS::Font::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize DestructiveButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 8);
}

void DestructiveButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = DS::Palette::critical(this);
    if (isDown())
        color.setAlphaF(0.6);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), text());
    if (hasFocus()) {
        painter.setPen(QPen(DS::Palette::critical(this), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace Corvelle::AdminForm
