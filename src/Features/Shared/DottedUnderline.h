#pragma once

#include "Features/Shared/Palette.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QWidget>
#include <optional>

class QPainter;
class QTextLayout;
class QTextLine;

namespace Corvelle::DS {

// Draws laid-out text line by line, each followed by a row of round dots 4.5 px under its baseline:
// a 1.5-px round-capped stroke with dashes of 0.01 px every 3.41 px, the first dot's edge on the
// line's origin.
struct DottedUnderlineRenderer
{
    QColor color;

    // Room the dots need under the text's own bounds.
    static constexpr qreal bottomPadding = 6;
    static constexpr qreal baselineOffset = 4.5;

    // The segment under one line, in the coordinates the layout is drawn at `position`.
    static QLineF segment(const QTextLine& line, const QPointF& position);
    static QList<QLineF> segments(const QTextLayout& layout, const QPointF& position);
    static QPen pen(const QColor& color);

    void draw(QPainter& painter, const QTextLayout& layout, const QPointF& position) const;
};

// A wrapping plain text with a dotted underline, optionally preceded by a symbol aligned on the
// first line's baseline (6 px before the text). Colours are tokens, re-read when painting. With
// setElides(true) it is one line instead, cut at its own edge with "…" when narrower than its text;
// the dots run under the text drawn.
class DottedUnderlineLabel : public QWidget
{
    Q_OBJECT
public:
    DottedUnderlineLabel(const QString& text, const QFont& font, Palette::Token color,
                         Palette::Token underline, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setSymbol(const std::optional<QString>& symbol,
                   Palette::Token symbolColor = Palette::Token::critical);
    std::optional<QString> symbol() const { return m_symbol; }
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal extra);
    void setElides(bool elides);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolSize() const;
    // The text on one line, cut with "…" to fit `width`.
    QString elidedAt(qreal width) const;
    // Where the text starts (widget coordinates): after the symbol and its gap.
    qreal textLeft() const;
    // Lays the text out at `width`; returns the text's height.
    qreal layOut(QTextLayout& layout, qreal width) const;

    QString m_text;
    QFont m_font;
    Palette::Token m_color;
    Palette::Token m_underline;
    std::optional<QString> m_symbol;
    Palette::Token m_symbolColor = Palette::Token::critical;
    qreal m_lineSpacing = 0;
    bool m_elides = false;
};

// The warning look of notes and hints: text in textSecondary with a dotted underline of the same
// colour, at the font's own line spacing; a symbol, when given, in critical on the first baseline.
DottedUnderlineLabel* dsWarning(const QString& text, const std::optional<QString>& symbol, const QFont& font,
                                QWidget* parent = nullptr);

} // namespace Corvelle::DS
