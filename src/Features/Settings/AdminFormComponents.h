#pragma once

#include "Features/Settings/AdminPresentation.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/TokenLabel.h"

#include <QAbstractButton>
#include <QFont>
#include <QWidget>

class QVBoxLayout;

namespace Corvelle::AdminForm {

// The pieces of the administration page's grouped form: titled sections holding a rounded box of
// rows (label on the left, value on the right) with an optional footer, in the design system's
// fonts and colours.

QFont headline(); // 13, medium
QFont caption();  // 11, regular
QFont smallest(); // 10, regular
QFont footnote(); // 11, regular

DS::Palette::Token token(AdminPresentation::Tone tone);
// A plain-text label in the tone's colour; `selectable` lets the user select and copy it.
DS::TokenLabel* label(const QString& text, AdminPresentation::Tone tone, const QFont& font,
                      bool selectable = false);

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

// A titled section: the title, a rounded box whose rows are separated by thin lines, then the
// footer when there is one.
class Section final : public QWidget
{
    Q_OBJECT
public:
    explicit Section(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setFooter(const QString& footer);
    // Rows are added at the end of the box, or at `index`.
    void addRow(QWidget* row, int index = -1);
    void removeRows(); // deletes every row
    QList<QWidget*> rows() const;

private:
    DS::TokenLabel* m_title = nullptr;
    DS::TokenLabel* m_footer = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// A label on the left and a value on the right (body font), the value right-aligned and wrapped
// when long.
class ValueRow final : public QWidget
{
    Q_OBJECT
public:
    ValueRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    // A row with only a line of text, in the secondary colour.
    static ValueRow* line(const QString& text, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

private:
    DS::TokenLabel* m_label = nullptr;
    DS::TokenLabel* m_value = nullptr;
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
