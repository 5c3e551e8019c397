/*
 * Turns an attempt to list Mail's accounts into a status the step can show. requestAccess() sets
 * checking, makes the call, then sets granted with the number of accounts or the failure that
 * statusFor() words, and setStatus() announces each real change.
 */
#include "Features/Onboarding/MailStepModel.h"

#include "Core/Mail/MailTypes.h"

namespace Corvelle {

MailStepModel::MailStepModel(MailIntegrationService& mail, QObject* parent) : QObject(parent), m_mail(mail) {}

void MailStepModel::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void MailStepModel::requestAccess()
{
    // Besides announcing the wait, this makes a repeated failure differ from the status before it,
    // so a second identical refusal is announced too.
    setStatus({Status::Kind::checking, 0, {}, false});
    try {
        const QList<MailAccountInfo> accounts = m_mail.listAccounts();
        setStatus(Status::granted(int(accounts.size())));
    } catch (const Error& error) {
        setStatus(statusFor(error));
    }
}

MailStepModel::Status MailStepModel::statusFor(const Error& error)
{
    // The cast gives null for any other kind of error. Those, and the mail errors not named below,
    // fall through to the error's own description.
    if (const auto* mail = dynamic_cast<const MailError*>(&error)) {
        if (mail->kind() == MailError::Case::automationDenied)
            return Status::failed(tr("Accès refusé. Autorisez Brivane à piloter Mail dans Réglages Système › "
                                     "Confidentialité et sécurité › Automatisation."),
                                  true);
        if (mail->kind() == MailError::Case::mailNotRunning)
            return Status::failed(tr("Mail n'est pas ouvert. Ouvrez Mail, puis réessayez."), false);
    }
    return Status::failed(error.description(), false);
}

QString MailStepModel::grantedText(int accounts)
{
    // Two keys rather than one with the plural endings as values: the endings are French, and
    // another language words its plural differently.
    if (accounts >= 2)
        return tr("Accès autorisé · %1 comptes trouvés").arg(accounts);
    // Zero and one both take the singular, as French does: 0 gives "0 compte trouvé", 2 the plural
    // above.
    return tr("Accès autorisé · %1 compte trouvé").arg(accounts);
}

QUrl MailStepModel::automationSettingsURL()
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
}

} // namespace Corvelle
