/*
 * Paints three small widgets: a priority square with an optional label, a tag for demonstration
 * data and a hairline. For the first two, sizeHint() measures with the same fonts and paddings
 * that paintEvent() draws with, so a change to one side must be made to the other or the text is
 * cut. Colours are asked of the palette at every paint and never stored, so a change of appearance
 * needs only the repaint that each constructor connects.
 */
#include "Features/Shared/Marks.h"

#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Localized.h"
#include "Features/Shared/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace Corvelle::DS {

namespace {
constexpr qreal markSide = 8;
constexpr qreal markSpacing = 6;
} // namespace

Palette::Token priorityToken(PriorityLevel level)
{
    switch (level) {
    case PriorityLevel::critical:
        return Palette::Token::critical;
    case PriorityLevel::medium:
        return Palette::Token::medium;
    case PriorityLevel::low:
        return Palette::Token::low;
    case PriorityLevel::unknown:
        // Leaves the switch for the neutral colour below, which a value outside the enumeration
        // would get too.
        break;
    }
    return Palette::Token::textTertiary;
}

QString priorityAccessibilityLabel(PriorityLevel level)
{
    return QCoreApplication::translate("Localizable", "Priorité %1")
        .arg(PriorityLevels::label(level).toLower());
}

PriorityMark::PriorityMark(PriorityLevel level, bool showsLabel, QWidget* parent)
    : QWidget(parent), m_level(level), m_showsLabel(showsLabel)
{
    setFont(Font::strong());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(priorityAccessibilityLabel(level));
    // qOverload<>() picks the update() without arguments among its overloads.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void PriorityMark::setLevel(PriorityLevel level)
{
    m_level = level;
    setAccessibleName(priorityAccessibilityLabel(level));
    // The label's width depends on the level, so the layout has to ask for the size again; a
    // repaint alone would draw the new label in the old width.
    updateGeometry();
    update();
}

QSize PriorityMark::sizeHint() const
{
    if (!m_showsLabel)
        return QSize(qRound(markSide), qRound(markSide));
    const QFontMetricsF fm(Font::strong());
    // Rounded up below so the label keeps its last fraction of a pixel: a 40.3 px label gives 8 +
    // 6 + 40.3 = 54.3, hence 55.
    const qreal w = markSide + markSpacing + fm.horizontalAdvance(PriorityLevels::label(m_level));
    return QSize(qCeil(w), qCeil(qMax(markSide, fm.height())));
}

void PriorityMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred on the height actually given: 18 px high puts the top at 5.
    const QRectF square(0, (height() - markSide) / 2, markSide, markSide);
    p.fillPath(roundedPath(square, 2, allCorners), Palette::color(priorityToken(m_level)));
    if (!m_showsLabel)
        return;
    p.setFont(Font::strong());
    p.setPen(Palette::text());
    p.drawText(QRectF(markSide + markSpacing, 0, width() - markSide - markSpacing, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, PriorityLevels::label(m_level));
}

// The title is looked up once, here; sizing, painting and the accessible name all use that result.
SimulatedBadge::SimulatedBadge(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(localized(title))
{
    setFont(Font::caption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(
        QCoreApplication::translate("Localizable", "%1, données de démonstration").arg(m_title));
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize SimulatedBadge::sizeHint() const
{
    // The 10 and 2 added are the insets paintEvent() takes off, 5 px at each side and 1 px above
    // and below.
    const QFontMetricsF fm(Font::caption());
    return QSize(qCeil(fm.horizontalAdvance(m_title) + 10), qCeil(fm.height() + 2));
}

void SimulatedBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), 4, allCorners), Palette::demoSoft());
    p.setFont(Font::caption());
    p.setPen(Palette::demo());
    p.drawText(QRectF(rect()).adjusted(5, 1, -5, -1), Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

DSDivider::DSDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void DSDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::line());
}

} // namespace Corvelle::DS
