#pragma once

#include "Features/Settings/AdminPresentation.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/TokenLabel.h"

#include <QAbstractButton>
#include <QFont>
#include <QWidget>

namespace Corvelle::AdminForm {

// The administration page's own pieces beside the design system's grouped form (DS::FormSection): its
// fonts, tone colours, an eliding label and the destructive button; its texts are DS::label()s.

QFont headline(); // 13, medium
QFont caption();  // 11, regular
QFont smallest(); // 10, regular
QFont footnote(); // 11, regular

// The colour a tone of the page's texts is drawn in.
DS::Palette::Token token(AdminPresentation::Tone tone);

// A one-line label that cuts its text with an ellipsis when too narrow (the full text as tool tip).
class ElidedLabel final : public DS::TokenLabel
{
    Q_OBJECT
public:
    ElidedLabel(const QString& text, DS::Palette::Token token, const QFont& font, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // What is drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A borderless button whose title is drawn in the critical colour: a destructive action of the form.
class DestructiveButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DestructiveButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Corvelle::AdminForm
