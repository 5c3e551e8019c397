#pragma once

#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"

#include <QWidget>

class QHBoxLayout;

namespace Corvelle::DS {

// A row saying that something is under way: the activity indicator, its text beside it, then the
// row's remaining room, and optionally a control at its end. The screens differ only in the indicator's
// size, the gap, the text's look and that control. The indicator is named busyIndicator, the text busyText.
class BusyRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultIndicatorSize = 14;

    BusyRow(const QString& text, Palette::Token token, const QFont& font, QWidget* parent = nullptr,
            int indicatorSize = defaultIndicatorSize, int gap = Space::m);

    // Puts `control` (a cancel button) at the row's end, after its remaining room, centred on the row.
    void addControl(QWidget* control);

private:
    QHBoxLayout* m_row;
};

} // namespace Corvelle::DS
