#include "Features/Cleanup/CleanupConfirmDialog.h"

#include "Features/Cleanup/CleanupPresentation.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

CleanupConfirmDialog::CleanupConfirmDialog(qint64 count, qint64 selectedBytes, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("cleanupConfirmDialog"));
    setWindowModality(Qt::WindowModal);
    const QString title = CleanupPresentation::confirmationTitle(count);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);
    m_title = new DS::TokenLabel(title, Token::text, DS::Font::strong(), this);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_message = new DS::TokenLabel(CleanupPresentation::confirmationMessage(selectedBytes),
                                   Token::textSecondary, DS::Font::body(), this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    DS::DSButtonStyle cancelStyle;
    cancelStyle.kind = DS::DSButtonKind::secondary;
    m_cancel = new DS::DSButton(tr("Annuler"), cancelStyle, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    DS::DSButtonStyle confirmStyle;
    confirmStyle.kind = DS::DSButtonKind::primary;
    m_confirm = new DS::DSButton(tr("Mettre à la corbeille"), confirmStyle, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setFixedWidth(420);

    connect(m_confirm, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CleanupConfirmDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_cancel->setFocus(Qt::OtherFocusReason);
}

} // namespace Corvelle
