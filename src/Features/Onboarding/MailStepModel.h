#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvelle {

class Error;
class MailIntegrationService;

// The onboarding's Mail step: one harmless request to Mail (the account list) at the user's click,
// through which the system asks for the Automation permission the first time, and what came of it.
//
// Main thread only. requestAccess() is synchronous, as every in-process exchange with Mail is: it
// sets `checking`, waits for Mail's answer and replaces the status before it returns. The service
// must outlive the model (the application state keeps it for the life of the process).
class MailStepModel final : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        enum class Kind
        {
            idle,
            checking,
            granted,
            failed,
        };
        Kind kind = Kind::idle;
        int accounts = 0;             // granted: the number of accounts Mail returned
        QString message;              // failed: the text shown
        bool canOpenSettings = false; // failed: the system settings can lift the refusal

        static Status granted(int n) { return {Kind::granted, n, {}, false}; }
        static Status failed(QString message, bool canOpenSettings)
        {
            return {Kind::failed, 0, std::move(message), canOpenSettings};
        }
        bool operator==(const Status&) const = default;
    };

    explicit MailStepModel(MailIntegrationService& mail, QObject* parent = nullptr);

    const Status& status() const { return m_status; }
    // Lists Mail's accounts and sets the status from the outcome.
    void requestAccess();

    // The footer: "Plus tard" in every status but granted; the primary button is "Continuer" once
    // granted, else "Autoriser l'accès à Mail", disabled while checking.
    bool showsSkip() const { return m_status.kind != Status::Kind::granted; }
    bool primaryContinues() const { return m_status.kind == Status::Kind::granted; }
    bool primaryEnabled() const { return m_status.kind != Status::Kind::checking; }

    // The failed status an error of the request gives.
    static Status statusFor(const Error& error);
    // "Accès autorisé · n compte(s) trouvé(s)": plural endings from 2 on.
    static QString grantedText(int accounts);
    // The Automation pane of the system's privacy settings.
    static QUrl automationSettingsURL();

Q_SIGNALS:
    void statusChanged();

private:
    void setStatus(Status status);

    MailIntegrationService& m_mail;
    Status m_status;
};

} // namespace Corvelle
