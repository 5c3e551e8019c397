/*
 * Builds the small pieces the onboarding steps are assembled from: a footer row, a symbol with
 * wrapping text, and a numbered disc. The footer keeps one horizontal layout of skip button,
 * stretch and the primary controls a step adds, and turns a click on the skip button into its own
 * skipped() signal. What that signal leads to is left to whoever connects to it.
 */
#include "Features/Onboarding/OnboardingComponents.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

StepFooter::StepFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepFooter"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, DS::Space::xl, 0, 0);
    m_skip = new DS::DSButton(tr("Plus tard"), DS::DSButtonStyle{DS::DSButtonKind::ghost});
    m_skip->setObjectName(QStringLiteral("laterButton"));
    m_skip->setVisible(false);
    connect(m_skip, &QAbstractButton::clicked, this, &StepFooter::skipped);
    m_row->addWidget(m_skip);
    // addPrimary() appends after this stretch, which is what pushes its controls to the trailing
    // edge.
    m_row->addStretch(1);
}

void StepFooter::setShowsSkip(bool shows)
{
    m_skip->setVisible(shows);
}

void StepFooter::addPrimary(QWidget* control)
{
    m_row->addWidget(control);
}

QWidget* symbolLabel(const QString& symbol, const QString& text, Token token, const QFont& font,
                     QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DS::Space::s);
    // pixelSize() is -1 for a font sized in points, hence the fallback of 15; a 13 px font gives
    // 13 + 2 = 15 as well.
    auto* icon = new DS::SymbolView(symbol, token, int(font.pixelSize() > 0 ? font.pixelSize() + 2 : 15));
    icon->setObjectName(QStringLiteral("symbol"));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* label = DS::label(text, token, font, DS::LabelTrait::wraps);
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label, 1);
    return row;
}

NumberBadge::NumberBadge(int number, QWidget* parent) : QWidget(parent), m_number(number)
{
    setFixedSize(sizeHint());
}

void NumberBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Palette::color(Token::accent));
    // The half-pixel inset turns the 16 by 16 rect into one from 0.5 to 15.5, which keeps the
    // antialiased edge inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(DS::Palette::color(Token::onAccent));
    painter.setFont(DS::Font::dmSans(10, QFont::Medium));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

} // namespace Corvelle
