#pragma once

#include <QWidget>

class QVBoxLayout;

namespace Corvelle::DS {

class TokenLabel;

// The grouped form of the settings pages: titled sections, each a rounded box (radius 8) filled with the
// hover tint and edged in `line`, whose rows are separated by thin `lineFaint` lines, then an optional
// footer in meta type. The title (formSectionTitle) is DS::Font::strong() in `text`, marked as a heading;
// a section without a title shows only its box. The section keeps 20 px free below it.
class FormSection final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal boxRadius = 8;

    explicit FormSection(const QString& title, QWidget* parent = nullptr);

    void setFooter(const QString& footer);
    // Rows are added at the end of the box, or at `index`; each row brings its own vertical padding.
    void addRow(QWidget* row, int index = -1);
    // Adds a row for free content (buttons, notes, a list) and returns its vertical layout, with the
    // padding and spacing of a block of the form, for the caller to fill.
    QVBoxLayout* addBlock();
    void removeRows(); // deletes every row

private:
    // The rows in their order, from the layout of the box (formSectionBox).
    QList<QWidget*> rows() const;

    TokenLabel* m_footer = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// A row of the grouped form: a label (formRowLabel) on the left and a value (formRowValue) on the right
// (body font), the value right-aligned, wrapped when long and selectable. An empty label or value is
// hidden.
class FormValueRow final : public QWidget
{
    Q_OBJECT
public:
    FormValueRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    // A row with only a line of text, in the secondary colour.
    static FormValueRow* line(const QString& text, QWidget* parent = nullptr);

    void setValue(const QString& value);

private:
    TokenLabel* m_label = nullptr;
    TokenLabel* m_value = nullptr;
};

} // namespace Corvelle::DS
