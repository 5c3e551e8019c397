#pragma once

#include "Features/Shared/BusyRow.h"
#include "Features/Shared/Palette.h"

#include <QPlainTextEdit>
#include <QWidget>

class QAbstractButton;
class QCheckBox;

// Small pieces the assistant page's sections share: a text field that grows with its text, and the row
// shown while an operation runs.
namespace Corvelle::AssistantViews {

// A plain-text field without a frame or background of its own, whose height follows its text between
// `minLines` lines and `maxLines` lines (0: no upper bound) and a minimum height in pixels.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, int minimumHeight, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Replaces the text only when it differs, keeping the change out of textChanged-driven bindings.
    void showText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    int contentHeight() const;

    int m_minLines;
    int m_maxLines;
    int m_minimumHeight;
};

// A checkbox in the secondary font, its text drawn on one line.
QCheckBox* checkBox(const QString& text, QWidget* parent = nullptr);

// The kit's busy row, `text` in textSecondary, ending with a small ghost "Annuler" button (returned in
// `cancel`).
DS::BusyRow* busyRow(const QString& text, QAbstractButton** cancel, QWidget* parent = nullptr);

} // namespace Corvelle::AssistantViews
