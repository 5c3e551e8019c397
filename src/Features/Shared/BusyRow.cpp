#include "Features/Shared/BusyRow.h"

#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>

namespace Corvelle::DS {

BusyRow::BusyRow(const QString& text, Palette::Token token, const QFont& font, QWidget* parent,
                 int indicatorSize, int gap)
    : QWidget(parent), m_indicator(new ActivityIndicator(indicatorSize, this)),
      m_label(DS::label(text, token, font, {}, this)), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(gap);
    m_row->addWidget(m_indicator);
    m_row->addWidget(m_label);
    m_row->addStretch(1);
}

void BusyRow::addControl(QWidget* control)
{
    m_row->addWidget(control, 0, Qt::AlignVCenter);
}

} // namespace Corvelle::DS
