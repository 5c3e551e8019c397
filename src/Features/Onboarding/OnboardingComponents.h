#pragma once

#include "Features/Shared/Palette.h"

#include <QLabel>
#include <QUrl>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace Corvelle {

namespace DS {
class DSButton;
}

// Opens an address (tests pass a recorder); false when nothing could open it. A null opener is the
// desktop's (DS::openOnDesktop), whose failure a link learns when the desktop answers.
using UrlOpener = std::function<bool(const QUrl&)>;

// The footer every onboarding step ends with: "Plus tard" (ghost, regular size) when the step offers
// it, a flexible space, then the step's primary control at the trailing edge; 16 px above.
class StepFooter final : public QWidget
{
    Q_OBJECT

public:
    explicit StepFooter(QWidget* parent = nullptr);

    void setShowsSkip(bool shows);
    // Adds a primary control at the trailing edge (a step may hold several and show one).
    void addPrimary(QWidget* control);

Q_SIGNALS:
    void skipped();

private:
    QHBoxLayout* m_row;
    DS::DSButton* m_skip;
};

// A symbol followed by wrapping text, both in one token colour, the symbol on the first line.
QWidget* symbolLabel(const QString& symbol, const QString& text, DS::Palette::Token token, const QFont& font,
                     QWidget* parent = nullptr);

// The step number drawn as a filled disc in the accent colour with the figure knocked out.
class NumberBadge final : public QWidget
{
    Q_OBJECT

public:
    explicit NumberBadge(int number, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
};

} // namespace Corvelle
