/*
 * Assembles form sections and their rows from nested layouts. The layout inside a section's box is
 * the one record of the rows and their order: adding, listing and removing all go through it. The
 * box stores nothing about separators but derives them from its children's positions at each
 * paint, so adding or removing rows ends with a repaint of the box.
 */
#include "Features/Shared/GroupedForm.h"

#include "Features/Shared/Box.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle::DS {

using Palette::Token;

namespace {

// Off the spacing scale: rows are 1 px apart, the room of the thin line drawn between them; a value row
// keeps 9 px above and below its text, the row height the settings forms are laid out with.
constexpr int rowSeparator = 1;
constexpr int valueRowPadding = 9;

// The rounded box of a section (the kit's box, filled with the hover tint and edged in `line`), with
// thin lines between its rows.
class FormBox final : public Box
{
public:
    FormBox() : Box(Token::hover, Token::line) { setRadius(FormSection::boxRadius); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Box::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Direct children only, or the labels nested inside a row would get lines of their own.
        const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::lineFaint());
        for (QWidget* child : children) {
            // A row ending in the box's last two pixels is the last one and gets no line: in a box
            // 80 px high a bottom of 79 is skipped, 39 is not.
            if (!child->isVisible() || child->geometry().bottom() >= height() - 2)
                continue;
            painter.drawRect(QRectF(Space::l, child->geometry().bottom() + 0.5, width() - Space::l, 1));
        }
    }
};

} // namespace

FormSection::FormSection(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, Space::xxl);
    layout->setSpacing(Space::s);
    TokenLabel* heading = DS::label(title, Token::text, Font::strong());
    heading->setObjectName(QStringLiteral("formSectionTitle"));
    heading->setAccessibleDescription(QStringLiteral("heading"));
    heading->setContentsMargins(Space::xs, 0, 0, 0);
    heading->setVisible(!title.isEmpty());
    layout->addWidget(heading);
    m_box = new FormBox;
    m_box->setObjectName(QStringLiteral("formSectionBox"));
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(Space::l, 0, Space::l, 0);
    m_rows->setSpacing(rowSeparator);
    layout->addWidget(m_box);
    setAccessibleName(title);
}

void FormSection::setFooter(const QString& footer)
{
    // The first call creates the footer below the box; later calls only replace its text.
    if (!m_footer) {
        m_footer = DS::label(footer, Token::textSecondary, Font::meta(), LabelTrait::wraps);
        m_footer->setContentsMargins(Space::xs, 0, Space::xs, 0);
        // The cast holds because the constructor installs a QVBoxLayout on the section.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_footer);
    }
    m_footer->setText(footer);
}

// A negative index appends. Inserting the row makes the box its parent, and so its owner.
void FormSection::addRow(QWidget* row, int index)
{
    m_rows->insertWidget(index, row);
    row->show(); // at once: a layout would show it only on a later turn of the event loop
    m_box->update();
}

// Goes through addRow(), so the block is separated and deleted like other rows. The returned
// layout belongs to the block and dies with it.
QVBoxLayout* FormSection::addBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, Space::l, 0, Space::l);
    column->setSpacing(Space::m);
    addRow(block);
    return column;
}

void FormSection::removeRows()
{
    // rows() returns a separate list, so taking items out of the layout does not disturb the loop.
    // Rows are deleted at once: pointers to them are dead afterwards.
    for (QWidget* row : rows()) {
        m_rows->removeWidget(row);
        delete row;
    }
    m_box->update();
}

QList<QWidget*> FormSection::rows() const
{
    QList<QWidget*> list;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget* w = m_rows->itemAt(i)->widget())
            list.append(w);
    }
    return list;
}

FormValueRow::FormValueRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, valueRowPadding, 0, valueRowPadding);
    layout->setSpacing(Space::xl);
    m_label = DS::label(label, Token::text, Font::body());
    m_label->setObjectName(QStringLiteral("formRowLabel"));
    layout->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignTop);
    m_value = DS::label(value, Token::text, Font::body(), LabelTrait::wraps | LabelTrait::selectable);
    m_value->setObjectName(QStringLiteral("formRowValue"));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(m_value, 1);
    if (label.isEmpty())
        m_label->hide();
    if (value.isEmpty())
        m_value->hide();
}

// An empty value hides the value label; a later setValue() with text would bring it back.
FormValueRow* FormValueRow::line(const QString& text, QWidget* parent)
{
    auto* row = new FormValueRow(text, QString(), parent);
    row->m_label->setToken(Token::textSecondary);
    return row;
}

void FormValueRow::setValue(const QString& value)
{
    m_value->setText(value);
    m_value->setVisible(!value.isEmpty());
}

} // namespace Corvelle::DS
