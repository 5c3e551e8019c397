#include "Features/Shared/BusyRow.h"

#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>

namespace Corvelle::DS {

BusyRow::BusyRow(const QString& text, Palette::Token token, const QFont& font, QWidget* parent,
                 int indicatorSize, int gap)
    : QWidget(parent), m_indicator(new ActivityIndicator(indicatorSize, this)),
      m_label(DS::label(text, token, font, {}, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addWidget(m_indicator);
    row->addWidget(m_label);
    row->addStretch(1);
}

} // namespace Corvelle::DS
