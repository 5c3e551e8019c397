#pragma once

#include "Features/Shared/MessageSheet.h"

namespace Corvelle::DS {

// The one confirmation of the application: a title, a message, then the button row "Annuler" and the
// action, at the right in that order (the way back first, the action last, the desktop's order for a
// question). An action the caller marks destructive (deleting a key, trashing messages) is drawn in the
// critical colour. No button is a default button, so Return confirms nothing; the focus starts on
// "Annuler", so a question starts on the harmless answer. Escape and "Annuler" reject; the action
// accepts. Present it like every sheet, with SheetHost::present() or a SheetBinding; accepted() means
// the user confirmed.
//
// Laid out as a MessageSheet: the title is its headline, the message the text under it.
class ConfirmationSheet : public MessageSheet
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

    TokenLabel* titleLabel() const { return headlineLabel(); }
    TokenLabel* messageLabel() const { return textLabel(); }
    DSButton* confirmButton() const { return m_confirm; }
    DSButton* cancelButton() const { return m_cancel; }

private:
    DSButton* m_cancel;
    DSButton* m_confirm;
};

} // namespace Corvelle::DS
