#pragma once

#include "Core/Models/PriorityLevel.h"
#include "Features/Shared/Palette.h"

#include <QWidget>

namespace Corvelle::DS {

// The colour of a priority level: critical, medium, low, and textTertiary for unknown.
Palette::Token priorityToken(PriorityLevel level);
// "Priorité " followed by the level's label in lower case.
QString priorityAccessibilityLabel(PriorityLevel level);

// An 8-px rounded square in the level's colour, optionally followed by the level's label. One
// accessibility element labelled priorityAccessibilityLabel() whether or not the label shows.
class PriorityMark : public QWidget
{
    Q_OBJECT
public:
    PriorityMark(PriorityLevel level, bool showsLabel, QWidget* parent = nullptr);
    PriorityLevel level() const { return m_level; }
    void setLevel(PriorityLevel level);
    bool showsLabel() const { return m_showsLabel; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PriorityLevel m_level;
    bool m_showsLabel;
};

// The small tag on demonstration data: the title in demo colours; accessibility adds
// ", données de démonstration".
class SimulatedBadge : public QWidget
{
    Q_OBJECT
public:
    explicit SimulatedBadge(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

// A 1-px line in the line colour across the full width offered.
class DSDivider : public QWidget
{
    Q_OBJECT
public:
    explicit DSDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Corvelle::DS
