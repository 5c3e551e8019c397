#pragma once

#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"

#include <QWidget>

namespace Corvelle::DS {

class ActivityIndicator;
class TokenLabel;

// A row saying that something is under way: the activity indicator, its text beside it, then the
// row's remaining room. The screens differ only in the indicator's size, the gap and the text's look.
class BusyRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultIndicatorSize = 14;

    BusyRow(const QString& text, Palette::Token token, const QFont& font, QWidget* parent = nullptr,
            int indicatorSize = defaultIndicatorSize, int gap = Space::m);

    ActivityIndicator* indicator() const { return m_indicator; }
    TokenLabel* label() const { return m_label; }

private:
    ActivityIndicator* m_indicator;
    TokenLabel* m_label;
};

} // namespace Corvelle::DS
