#pragma once

#include <QDialog>

namespace Corvelle::DS {

class DSButton;
class TokenLabel;

// The one confirmation of the application: a title, a message, then the button row "Annuler" and the
// action, at the right in that order (the way back first, the action last, the desktop's order for a
// question). An action the caller marks destructive (deleting a key, trashing messages) is drawn in the
// critical colour. No button is a default button, so Return confirms nothing; the focus starts on
// "Annuler", so a question starts on the harmless answer. Escape and "Annuler" reject; the action
// accepts. Present it like every sheet, with SheetHost::present() or a SheetBinding; accepted() means
// the user confirmed.
//
// 420 px wide; the title wraps in DS::Font::strong(), the message in DS::Font::body() and textSecondary.
class ConfirmationSheet : public QDialog
{
    Q_OBJECT

public:
    enum class Action
    {
        regular,
        destructive
    };

    ConfirmationSheet(const QString& title, const QString& message, const QString& actionTitle,
                      Action action = Action::regular, QWidget* parent = nullptr);

    static constexpr int sheetWidth = 420;

    TokenLabel* titleLabel() const { return m_title; }
    TokenLabel* messageLabel() const { return m_message; }
    DSButton* confirmButton() const { return m_confirm; }
    DSButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TokenLabel* m_title;
    TokenLabel* m_message;
    DSButton* m_cancel;
    DSButton* m_confirm;
};

} // namespace Corvelle::DS
