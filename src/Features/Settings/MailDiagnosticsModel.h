#pragma once

#include "Core/Mail/MailTypes.h"
#include "Core/Support/OperationSlot.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace Corvelle {

class AppleScriptCleanupService;
class MailCleanupService;

// The Mail automation test tool: each button runs one operation of the Mail integration service
// against the real Mail and adds its outcome to a journal, newest first; one section times the
// clean-up service's three folder listings.
//
// Main thread only. The four Mail actions are synchronous in-process exchanges with Mail (the caller
// waits; a move waits for Mail's confirmation), so two of them never overlap. The timing is a task of
// its own over child processes: the window stays responsive, the Mail actions stay usable meanwhile,
// and it goes on when the model is destroyed (its result is then shown nowhere: it reaches the model
// through its ticket, whose token it never hands down). Both services must outlive the model; the
// timing keeps its own copy of the script-based service.
class MailDiagnosticsModel final : public QObject
{
    Q_OBJECT

public:
    struct LogLine
    {
        QUuid id; // new for every entry
        bool ok = false;
        QString text; // the title, " : ", the action's text or the error's description
    };

    MailDiagnosticsModel(MailIntegrationService& mail, MailCleanupService& cleanup,
                         QObject* parent = nullptr);

    const QList<MailAccountInfo>& accounts() const { return m_accounts; }
    const std::optional<MailMessageSnapshot>& message() const { return m_message; }
    const std::optional<QString>& destination() const { return m_destination; }
    void setDestination(const std::optional<QString>& destination);
    const QString& replyText() const { return m_replyText; }
    void setReplyText(const QString& text);
    // Whether the draft replies to all (read by createDraft()); false at first.
    bool replyAll() const { return m_replyAll; }
    void setReplyAll(bool replyAll);
    const QList<LogLine>& log() const { return m_log; }
    const std::optional<QString>& benchmark() const { return m_benchmark; }
    bool isMeasuring() const { return m_measuring; }

    // The folders the read message may be moved to (see destinations(accounts, message)).
    QStringList destinations() const { return destinations(m_accounts, m_message); }
    bool canMove() const { return m_message && m_destination; }
    bool canDraft() const { return m_message.has_value(); }

    // The buttons: "Comptes", "Lecture", "Déplacement" and "Brouillon" in the journal.
    void loadAccounts();
    void readSelection();
    void move();
    void createDraft();
    // Starts a timing of the three folder listings (Measure button); nothing while one runs.
    void measureFolders();

    // The folders of the message's own account, in the account's order, without the folder it is in
    // and without trash, junk and system folders (by the last path component, in any case).
    static QStringList destinations(const QList<MailAccountInfo>& accounts,
                                    const std::optional<MailMessageSnapshot>& message);
    // The texts of the pane's rows: an account's label ("Sur mon Mac" for the local folders) and value
    // (type, folder count, disabled), the "Compte / dossier" and "Corps lu" values of a message.
    static QString accountLabel(const QString& name);
    static QString accountValue(const MailAccountInfo& account);
    static QString placeValue(const MailMessageSnapshot& message);
    static QString bodyValue(const MailMessageSnapshot& message);
    static constexpr int maxBodyCharacters = 8000;

Q_SIGNALS:
    void accountsChanged();
    void messageChanged();
    void destinationChanged();
    void replyTextChanged();
    void logInserted();
    void benchmarkChanged();
    void measuringChanged();

private:
    // The reply editor's text at first: "Bonjour,\n\nCeci est un brouillon de test créé par
    // Brivane.\n\nCordialement,"
    static QString defaultReplyText();
    using Action = std::function<QString()>;
    void run(const QString& title, const Action& action);
    void setMessage(const std::optional<MailMessageSnapshot>& message);
    void setAccounts(const QList<MailAccountInfo>& accounts);
    void setBenchmark(const QString& text);
    void setMeasuring(bool measuring);
    // `model` is reached only while `ticket` is current.
    static QCoro::Task<void> measure(MailDiagnosticsModel* model, OperationSlot::Ticket ticket,
                                     AppleScriptCleanupService service);

    MailIntegrationService& m_mail;
    MailCleanupService& m_cleanup;
    QList<MailAccountInfo> m_accounts;
    std::optional<MailMessageSnapshot> m_message;
    std::optional<QString> m_destination;
    QString m_replyText = defaultReplyText();
    bool m_replyAll = false;
    QList<LogLine> m_log;
    std::optional<QString> m_benchmark;
    bool m_measuring = false;
    OperationSlot m_timing;
};

} // namespace Corvelle
