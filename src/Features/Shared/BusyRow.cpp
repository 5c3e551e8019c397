/*
 * Lays out an activity indicator, a text and a stretch in one row, to which controls can be added
 * later.
 */
#include "Features/Shared/BusyRow.h"

#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>

namespace Corvelle::DS {

BusyRow::BusyRow(const QString& text, Palette::Token token, const QFont& font, QWidget* parent,
                 int indicatorSize, int gap)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    auto* indicator = new ActivityIndicator(indicatorSize, this);
    indicator->setObjectName(QStringLiteral("busyIndicator"));
    TokenLabel* label = DS::label(text, token, font, {}, this);
    label->setObjectName(QStringLiteral("busyText"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(gap);
    m_row->addWidget(indicator);
    m_row->addWidget(label);
    // The stretch takes the spare width, so whatever addControl() appends after it is pushed to
    // the far end, several controls standing in call order.
    m_row->addStretch(1);
}

void BusyRow::addControl(QWidget* control)
{
    m_row->addWidget(control, 0, Qt::AlignVCenter);
}

} // namespace Corvelle::DS
