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
    const QString ending = accounts >= 2 ? QStringLiteral("s") : QString();
    //: %1 the number of accounts, %2 and %3 the plural endings ("s" from two on).
    return tr("Accès autorisé · %1 compte%2 trouvé%3").arg(QString::number(accounts), ending, ending);
}

QUrl MailStepModel::automationSettingsURL()
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
}

} // namespace Corvelle
