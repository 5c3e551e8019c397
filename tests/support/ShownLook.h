#pragma once

// What a kit control shows, read the way a person sees it: the colour a label's text is drawn in, and
// whether a control draws exactly what a reference built with the expected symbol, colour or style
// draws.

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/TokenLabel.h"
#include "support/NamedChild.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

namespace Testing {

// The colour a label draws its text in: its palette's foreground role.
inline QColor shownColour(const QWidget* label)
{
    return label->palette().color(label->foregroundRole());
}

// What `widget` and its children draw, over nothing: no window background.
inline QImage drawing(QWidget* widget)
{
    // Rendering a widget never shown lays it out at its size hint first.
    widget->ensurePolished();
    if (!widget->isVisible() && widget->isWindow() && !widget->testAttribute(Qt::WA_Resized))
        widget->adjustSize();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether `shown` draws what `reference` draws, pixel by pixel. The reference takes `shown`'s size and
// waits, hidden, in `shown`'s window, so that both draw with that window's font and palette. The
// reference is deleted.
inline bool drawsAs(QWidget* shown, QWidget* reference)
{
    const std::unique_ptr<QWidget> owned(reference);
    const QImage image = drawing(shown);
    if (shown->window() != shown)
        reference->setParent(shown->window());
    reference->hide();
    reference->resize(shown->size());
    return image == drawing(reference);
}

// Whether a symbol view draws the symbol `name` in `token`'s colour.
inline bool showsSymbol(QWidget* view, const QString& name, Corvelle::DS::Palette::Token token)
{
    return drawsAs(view, new Corvelle::DS::SymbolView(name, token, view->width()));
}

// Whether a kit button draws as a button with its text, its enabled state, `style` and `symbol` does.
inline bool drawsAsButton(Corvelle::DS::DSButton* button, const Corvelle::DS::DSButtonStyle& style,
                          const QString& symbol = {})
{
    auto* reference = new Corvelle::DS::DSButton(button->text(), style);
    reference->setSymbol(symbol);
    reference->setEnabled(button->isEnabled());
    return drawsAs(button, reference);
}

// Whether a notice (DSNotice) shows the look of an error, its icon the warning triangle in critical, or
// of a success, the check mark in ready.
inline bool showsErrorIcon(const QWidget* notice)
{
    return showsSymbol(namedChild<QWidget>(notice, QStringLiteral("noticeIcon")),
                       QStringLiteral("exclamationmark.triangle.fill"),
                       Corvelle::DS::Palette::Token::critical);
}
inline bool showsSuccessIcon(const QWidget* notice)
{
    return showsSymbol(namedChild<QWidget>(notice, QStringLiteral("noticeIcon")),
                       QStringLiteral("checkmark.circle.fill"), Corvelle::DS::Palette::Token::ready);
}

} // namespace Testing
