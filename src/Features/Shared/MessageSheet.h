#pragma once

#include <QDialog>

class QHBoxLayout;

namespace Corvelle::DS {

class DSButton;
class TokenLabel;

// What the confirmation and the alert share: a sheet 420 px wide with a headline that wraps in
// DS::Font::strong() and `text`, a text under it that wraps in DS::Font::body() and `textSecondary`
// (hidden when empty), then a row of buttons at the right. The window title is the headline. No button
// is a default button; the focus starts on the button the sheet names with setFirstFocus().
class MessageSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 420;

protected:
    MessageSheet(const QString& headline, const QString& text, QWidget* parent);

    TokenLabel* headlineLabel() const { return m_headline; }
    TokenLabel* textLabel() const { return m_text; }
    // Adds `button` at the end of the button row.
    void addButton(DSButton* button);
    void setFirstFocus(DSButton* button) { m_firstFocus = button; }

    void showEvent(QShowEvent* event) override;

private:
    TokenLabel* m_headline;
    TokenLabel* m_text;
    QHBoxLayout* m_buttons;
    DSButton* m_firstFocus = nullptr;
};

} // namespace Corvelle::DS
