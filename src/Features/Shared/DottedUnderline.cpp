/*
 * Lays text out line by line and draws a dotted line under each. The renderer holds the geometry
 * and the pen; the label adds wrapping or eliding, an optional symbol and the size hints.
 * Measuring and painting both go through layOut with the width left beside the symbol, so the
 * height reported matches what is drawn.
 */
#include "Features/Shared/DottedUnderline.h"

#include "Features/Shared/Icons.h"
#include "Features/Shared/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace Corvelle::DS {

namespace {
constexpr qreal symbolGap = 6;
constexpr qreal penWidth = 1.5;
} // namespace

// Starts half a pen width in, so that the first dot's round cap begins at the text's edge, and
// ends at the natural width of the text, not at that of the line's box.
QLineF DottedUnderlineRenderer::segment(const QTextLine& line, const QPointF& position)
{
    const qreal x = position.x() + line.x();
    const qreal baseline = position.y() + line.y() + line.ascent();
    return QLineF(x + 0.75, baseline + baselineOffset, x + line.naturalTextWidth(),
                  baseline + baselineOffset);
}

QList<QLineF> DottedUnderlineRenderer::segments(const QTextLayout& layout, const QPointF& position)
{
    QList<QLineF> result;
    for (int i = 0; i < layout.lineCount(); ++i)
        result.append(segment(layout.lineAt(i), position));
    return result;
}

QPen DottedUnderlineRenderer::pen(const QColor& color)
{
    QPen pen(color, penWidth);
    // The round caps make the dots: each nearly empty dash swells to a 1.5 px circle, leaving
    // about 1.9 px clear of the 3.4 px gap.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    // QPen measures dashes in pen widths: a 0.01-px dash and a 3.4-px gap.
    pen.setDashPattern({0.01 / penWidth, 3.4 / penWidth});
    pen.setDashOffset(0);
    return pen;
}

// The text takes the pen already set on the painter, so the caller sets the text colour first. The
// inner save and restore give that pen back after each underline; without them the second line of
// text would be drawn with the dotted pen.
void DottedUnderlineRenderer::draw(QPainter& painter, const QTextLayout& layout,
                                   const QPointF& position) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        line.draw(&painter, position);
        painter.save();
        painter.setPen(pen(color));
        painter.drawLine(segment(line, position));
        painter.restore();
    }
    painter.restore();
}

DottedUnderlineLabel::DottedUnderlineLabel(const QString& text, const QFont& font, Palette::Token color,
                                           Palette::Token underline, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_underline(underline)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth(), since wrapped text grows taller as it gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void DottedUnderlineLabel::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void DottedUnderlineLabel::setSymbol(const std::optional<QString>& symbol, Palette::Token symbolColor)
{
    m_symbol = symbol;
    m_symbolColor = symbolColor;
    updateGeometry();
    update();
}

void DottedUnderlineLabel::setLineSpacing(qreal extra)
{
    m_lineSpacing = extra;
    updateGeometry();
    update();
}

void DottedUnderlineLabel::setElides(bool elides)
{
    m_elides = elides;
    updateGeometry();
    update();
}

QString DottedUnderlineLabel::elidedAt(qreal width) const
{
    // One line: a line break would start a second one.
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(m_font).elidedText(line, Qt::ElideRight, qMax<qreal>(0, width));
}

qreal DottedUnderlineLabel::symbolSize() const
{
    // pixelSize() is -1 for a font set in points; the font's height stands in then.
    return m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontMetricsF(m_font).height();
}

qreal DottedUnderlineLabel::textLeft() const
{
    return m_symbol ? symbolSize() + symbolGap : 0;
}

// Fills `layout` for the given text width and returns the text's height. Extra spacing counts
// between lines only: two lines of 16 px with 4 extra reach y = 40, and taking the last 4 off
// gives 36. With no line at all, the height is that of the font.
qreal DottedUnderlineLabel::layOut(QTextLayout& layout, qreal width) const
{
    layout.setText(m_elides ? elidedAt(width) : m_text);
    layout.setFont(m_font);
    QTextOption option;
    option.setWrapMode(m_elides ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF fm(m_font);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A label narrower than its symbol would pass a negative width; 1 px still gives a valid
        // line.
        line.setLineWidth(qMax<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += fm.lineSpacing() + m_lineSpacing;
    }
    layout.endLayout();
    return layout.lineCount() > 0 ? y - m_lineSpacing : fm.height();
}

int DottedUnderlineLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    return qCeil(layOut(layout, width - textLeft()) + DottedUnderlineRenderer::bottomPadding);
}

QSize DottedUnderlineLabel::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    qreal natural = 0;
    if (m_elides)
        natural = fm.horizontalAdvance(QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    else
        for (const QString& para : m_text.split(QLatin1Char('\n')))
            natural = qMax(natural, fm.horizontalAdvance(para));
    // The spare pixel keeps rounding from wrapping or eliding text that just fits.
    const int width = qCeil(textLeft() + natural + 1);
    return QSize(width, heightForWidth(width));
}

QSize DottedUnderlineLabel::minimumSizeHint() const
{
    // Room for about eight average characters beside the symbol. The height is taken at that
    // width, so wrapped text asks for more lines here than in sizeHint().
    const int width = qCeil(textLeft() + QFontMetricsF(m_font).averageCharWidth() * 8);
    return QSize(width, heightForWidth(width));
}

void DottedUnderlineLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QTextLayout layout;
    layOut(layout, width() - textLeft());
    if (m_symbol && layout.lineCount() > 0) {
        // The symbol sits on the first line's baseline.
        const qreal s = symbolSize();
        const QTextLine first = layout.lineAt(0);
        const qreal baseline = first.y() + first.ascent();
        // The symbol's box ends 1 px below the baseline: with a baseline at 14 and a size of 13 it
        // runs from 2 to 15.
        Icons::paint(p, QRectF(0, baseline - s + 1, s, s), *m_symbol, Palette::color(m_symbolColor));
    }
    p.setPen(Palette::color(m_color));
    // All lines start at textLeft(), so wrapped ones align with the first instead of running under
    // the symbol.
    DottedUnderlineRenderer{Palette::color(m_underline)}.draw(p, layout, QPointF(textLeft(), 0));
}

// Text and dots share the secondary colour; only the symbol is critical. Without a symbol the
// label has no critical colour at all.
DottedUnderlineLabel* dsWarning(const QString& text, const std::optional<QString>& symbol, const QFont& font,
                                QWidget* parent)
{
    auto* label = new DottedUnderlineLabel(text, font, Palette::Token::textSecondary,
                                           Palette::Token::textSecondary, parent);
    label->setSymbol(symbol, Palette::Token::critical);
    return label;
}

} // namespace Corvelle::DS
