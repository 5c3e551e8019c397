/*
 * Builds the frame a derived message sheet fills in. The constructor stacks the headline, the text
 * and a button row that starts empty; addButton() then appends to that row. The button given to
 * setFirstFocus() is only stored, and showEvent() hands it the focus.
 */
#include "Features/Shared/MessageSheet.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle::DS {

MessageSheet::MessageSheet(const QString& headline, const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(headline);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::sheet);
    layout->setSpacing(Space::m);
    m_headline = label(headline, Palette::Token::text, Font::strong(), LabelTrait::wraps, this);
    layout->addWidget(m_headline);
    m_text = label(text, Palette::Token::textSecondary, Font::body(), LabelTrait::wraps, this);
    m_text->setVisible(!text.isEmpty());
    layout->addWidget(m_text);
    layout->addSpacing(Space::m);

    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(Space::m);
    // The stretch goes in first, so the buttons appended after it are pushed to the row's end, in
    // the order they are added.
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
    setFixedWidth(sheetWidth);
}

void MessageSheet::addButton(DSButton* button)
{
    m_buttons->addWidget(button);
}

void MessageSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_firstFocus)
        m_firstFocus->setFocus(Qt::OtherFocusReason);
}

} // namespace Corvelle::DS
