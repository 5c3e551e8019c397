#pragma once

#include "Core/Mail/MailTypes.h"
#include "Core/Mail/ScriptHost.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Corvelle {

// Drives Mail from inside the application's process: one library of handlers
// (":/scripts/MailLibrary.applescript") is compiled once through the script host and each operation calls one
// handler of it.
//
// Lives on the main thread and runs every operation there synchronously: the caller waits for the
// handler's answer (a move waits up to 20 checks for the message to show up in its destination). One
// handler runs at a time. A failed compilation is retried by the next call. Errors are MailError.
class MailAutomationService final : public MailIntegrationService
{
public:
    explicit MailAutomationService(std::shared_ptr<ScriptHost> host);

    QList<MailAccountInfo> listAccounts() override;
    MailMessageSnapshot readSelectedMessage(int maxBodyCharacters) override;
    void moveMessage(const MailMessageSnapshot& message, const QString& toMailbox) override;
    void createReplyDraft(const MailMessageSnapshot& to, const QString& body, bool replyAll) override;

    // Calls one handler of the library with the arguments in order; returns its result.
    ScriptDescriptor call(const QString& handler, const QList<ScriptDescriptor>& arguments);

    // The single table from a script error number to a MailError.
    static MailError mapError(int code, const QString& message);
    // The same from the error dictionary a script host reports (none: -1, "erreur inconnue").
    static MailError mapError(const std::optional<QVariantMap>& errorInfo);

    // The library's program text, as the application sends it; empty when the resource is missing.
    static QString libraryText();

private:
    HostScript& script();

    std::shared_ptr<ScriptHost> m_host;
    std::unique_ptr<HostScript> m_compiled;
};

} // namespace Corvelle
