#include "Features/Shared/ConfirmationSheet.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle::DS {

ConfirmationSheet::ConfirmationSheet(const QString& title, const QString& message, const QString& actionTitle,
                                     Action action, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmationSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::sheet);
    layout->setSpacing(Space::m);
    m_title = new TokenLabel(title, Palette::Token::text, Font::strong(), this);
    m_title->setObjectName(QStringLiteral("confirmationTitle"));
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_message = new TokenLabel(message, Palette::Token::textSecondary, Font::body(), this);
    m_message->setObjectName(QStringLiteral("confirmationMessage"));
    m_message->setWordWrap(true);
    m_message->setVisible(!message.isEmpty());
    layout->addWidget(m_message);
    layout->addSpacing(Space::m);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::m);
    buttons->addStretch(1);
    m_cancel = new DSButton(tr("Annuler"), DSButtonStyle{DSButtonKind::secondary}, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    DSButtonStyle actionStyle{DSButtonKind::primary};
    actionStyle.isDestructive = action == Action::destructive;
    m_confirm = new DSButton(actionTitle, actionStyle, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    setFixedWidth(sheetWidth);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, &QDialog::accept);
}

void ConfirmationSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_cancel->setFocus(Qt::OtherFocusReason);
}

} // namespace Corvelle::DS
