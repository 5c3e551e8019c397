#pragma once

#include "Features/Shared/ButtonStyle.h"

#include <QAbstractButton>

class QPainter;
class QVariantAnimation;

namespace Corvelle::DS {

// True while `widget` holds the focus and that focus came from the keyboard (Tab, a shortcut):
// a click never shows the ring.
bool showsFocusRing(const QWidget* widget);
// The keyboard-focus ring: a 1-px line in the content colour, 2 px inside the button's shape, so it
// stays visible on every fill (primary content contrasts with the accent fill).
void paintFocusRing(QPainter& painter, const QRectF& frame, qreal radius, int corners, const QColor& color);

// A push button drawn by DSButtonStyle: optional symbol before the title, optional activity
// indicator while loading, optional menu arrow after it. The title is shown as given (callers pass
// translated text). Hover changes fade over 0.12 s unless Theme::reduceMotion() is on.
class DSButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DSButton(const QString& title = {}, const DSButtonStyle& style = {}, QWidget* parent = nullptr);

    void setButtonStyle(const DSButtonStyle& style);
    void setSymbol(const QString& name);
    // The symbol's size: the style's own unless one is set (0 goes back to the style's).
    int symbolSize() const { return m_symbolSize > 0 ? m_symbolSize : m_style.symbolSize(); }
    void setSymbolSize(int size);
    void setShowsMenuIndicator(bool shows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DSButtonState currentState() const;
    void setHovered(bool hovered);
    void updateSpinner();
    qreal contentWidth() const;

    DSButtonStyle m_style;
    QString m_symbol;
    int m_symbolSize = 0;
    bool m_menuIndicator = false;
    bool m_hovered = false;
    qreal m_hoverProgress = 0; // 0 resting .. 1 hovered
    QVariantAnimation* m_hoverAnimation = nullptr;
    QVariantAnimation* m_spinner = nullptr;
    qreal m_spinAngle = 0;
};

} // namespace Corvelle::DS
