/*
 * Builds a two-button question on top of MessageSheet and turns the clicks into the dialog's
 * result: the cancel button rejects, the other accepts. Everything is wired once in the
 * constructor, and the only state kept here is the two button pointers.
 */
#include "Features/Shared/ConfirmationSheet.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/TokenLabel.h"

namespace Corvelle::DS {

ConfirmationSheet::ConfirmationSheet(const QString& title, const QString& message, const QString& actionTitle,
                                     Action action, QWidget* parent)
    : MessageSheet(title, message, parent)
{
    setObjectName(QStringLiteral("confirmationSheet"));
    setWindowModality(Qt::WindowModal);
    titleLabel()->setObjectName(QStringLiteral("confirmationTitle"));
    messageLabel()->setObjectName(QStringLiteral("confirmationMessage"));

    m_cancel = new DSButton(tr("Annuler"), DSButtonStyle{DSButtonKind::secondary}, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    DSButtonStyle actionStyle{DSButtonKind::primary};
    // Both kinds of action stay primary buttons; this flag alone tells them apart, and it has to
    // be set before the style is handed to the button.
    actionStyle.isDestructive = action == Action::destructive;
    m_confirm = new DSButton(actionTitle, actionStyle, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    addButton(m_cancel);
    addButton(m_confirm);
    setFirstFocus(m_cancel);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, &QDialog::accept);
}

} // namespace Corvelle::DS
