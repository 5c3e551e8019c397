#pragma once

#include "Core/Mail/CleanupAccount.h"
#include "Core/Persistence/FolderChoice.h"
#include "Core/Support/OperationSlot.h"
#include "Features/Flow/FlowContext.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvelle {

// The model behind reading a Mail folder into the flow: Mail's accounts and folders for the reading
// sheet (the list remembered from the last launch first, refreshed in the background), their filtering
// and the favourites for the sheet's search field, and the read itself: the newest messages of the
// chosen folder, merged into the flow, cached analyses applied, the folder remembered for next time.
//
// Threading: main thread only. Operations that need services or other models take a FlowContext,
// which the application state builds; the model keeps no reference to it between operations.
//
// Lifetime and cancellation: one read runs at a time. Every start of a read and every cancel moves the
// read's generation on; its progress reports and its result are dropped silently once that generation
// is no longer current. cancel() stops the running read's child process (through its stop token) and
// shows `cancelled` at once, never an error. The running read copies its context and, after every
// suspension, checks both the context's owner and its ticket (which tells whether this model still
// runs it) before touching anything: either may be destroyed mid-read. Destroying the model stops its
// running read. A folder listing cannot be cancelled and is not tied to the generation.
//
// Notifications: every observed member has a change signal emitted only when its value changed.
class MailReadModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(bool isLoadingAccounts READ isLoadingAccounts NOTIFY isLoadingAccountsChanged)
    Q_PROPERTY(bool isRefreshingAccounts READ isRefreshingAccounts NOTIFY isRefreshingAccountsChanged)

public:
    // The state of reading. Two phases are equal when they are the same case with equal values.
    class Phase
    {
    public:
        enum class Kind
        {
            idle,      // nothing read yet in this process
            reading,   // a read is under way; progress() is the service's percentage
            done,      // the last read succeeded: at(), count()
            failed,    // the last read failed or was refused: message()
            cancelled, // the user stopped the last read
        };

        Phase() = default; // idle
        static Phase reading(int progress);
        static Phase done(QDateTime at, int count);
        static Phase failed(QString message);
        static Phase cancelled();

        Kind kind() const { return m_kind; }
        bool isReading() const { return m_kind == Kind::reading; }
        int progress() const { return m_progress; }
        const QDateTime& at() const { return m_at; }
        // How many messages the reading service returned.
        int count() const { return m_count; }
        const QString& message() const { return m_message; }

        bool operator==(const Phase&) const = default;

    private:
        Kind m_kind = Kind::idle;
        int m_progress = 0;
        QDateTime m_at;
        int m_count = 0;
        QString m_message;
    };

    // Why the listing behind accountsError() failed: the sheet offers the way to the Automation
    // settings for a refusal and a new try for everything else.
    enum class ListingFailure
    {
        automationDenied, // Mail refused to be driven (MailError::automationDenied)
        other,
    };
    Q_ENUM(ListingFailure)

    // One account of the sheet's folder list with the folders it shows.
    struct FolderGroup
    {
        CleanupAccount account;
        QStringList mailboxes;
        bool operator==(const FolderGroup&) const = default;
    };

    static constexpr int minimumLimit = 5;
    static constexpr int maximumLimit = 50;
    static constexpr int defaultLimit = 30;
    static constexpr int maxBodyCharacters = 8000;

    explicit MailReadModel(QObject* parent = nullptr);
    // Stops a running read; its result is then dropped.
    ~MailReadModel() override;

    // --- observed
    const Phase& phase() const { return m_phase; }
    const QList<CleanupAccount>& accounts() const { return m_accounts; }
    // The failure of a listing made while no list was shown.
    const std::optional<QString>& accountsError() const { return m_accountsError; }
    // The reason of that failure, set and cleared with it (announced by accountsErrorChanged).
    const std::optional<ListingFailure>& accountsFailure() const { return m_accountsFailure; }
    bool isLoadingAccounts() const { return m_isLoadingAccounts; }
    bool isRefreshingAccounts() const { return m_isRefreshingAccounts; }
    // Seconds the last successful listing took.
    std::optional<double> lastAccountsDuration() const { return m_lastAccountsDuration; }
    // The failure of a listing made over a shown list (the list stays).
    const std::optional<QString>& refreshError() const { return m_refreshError; }

    // The folder to read (account empty for the local folders) and how many of its newest messages;
    // written by the reading sheet. The limit is stored as given and clamped to 5...50 when read.
    const std::optional<QString>& account() const { return m_account; }
    void setAccount(const std::optional<QString>& account);
    const std::optional<QString>& mailbox() const { return m_mailbox; }
    void setMailbox(const std::optional<QString>& mailbox);
    int limit() const { return m_limit; }
    void setLimit(int limit);
    // The read's generation: 0 at first, moved on by each start of a read and by each cancel.
    quint64 generation() const { return m_read.generation(); }

    // --- operations
    // Reads the chosen folder. Does nothing while a read runs or without a chosen folder; fails at
    // once with "Fermez la revue des réponses avant de relire le dossier." while the flow's reply
    // review is open. Returns at once.
    void read(FlowContext context);
    // Reads again the folder the flow shows: takes account and folder from the flow's source when it
    // is a Mail folder (the limit stays), then read(). On the demonstration it reads the chosen folder.
    void reread(FlowContext context);
    // Stops a running read; nothing otherwise.
    void cancel();
    // "Revenir à la démo": from a Mail folder with the review closed, stops a read under way (its
    // result would take the flow back to the folder and remember it again), shows the demonstration
    // items and forgets the remembered folder, so the next launch stays on the demonstration.
    void useDemo(const FlowContext& context);
    // Lists Mail's accounts and folders through the clean-up service, showing the cached list at once
    // when none is shown yet. One listing at a time.
    void loadAccounts(FlowContext context);
    // At launch: reads the remembered folder while the flow shows the demonstration.
    void resumeLastFolder(FlowContext context);

    // The sheet's folder list for a search query: an account whose shown name contains the query
    // keeps all its folders, otherwise only its folders whose path contains it; accounts left without
    // a folder are dropped. Case- and accent-insensitive; the query is trimmed.
    QList<FolderGroup> folders(const QString& query) const;
    // The favourites, in their order, that Mail still lists and that match the query (folder path or
    // shown account name).
    QList<FolderChoice> favorites(const QList<FolderChoice>& favorites, const QString& query) const;

    // The account's name, or "Sur mon Mac" for the local folders (empty name).
    static QString shownAccountName(const QString& account);
    static int clampedLimit(int limit);

Q_SIGNALS:
    void phaseChanged();
    void accountsChanged();
    void accountsErrorChanged();
    void isLoadingAccountsChanged();
    void isRefreshingAccountsChanged();
    void lastAccountsDurationChanged();
    void refreshErrorChanged();
    void accountChanged();
    void mailboxChanged();
    void limitChanged();

private:
    // "Fermez la revue des réponses avant de relire le dossier."
    static QString reviewOpenMessage();

    QCoro::Task<void> runRead(FlowContext context, QString account, QString mailbox, int limit,
                              OperationSlot::Ticket ticket);
    QCoro::Task<void> runListing(FlowContext context, OperationSlot::Ticket ticket);
    void reportProgress(int percent);

    void setPhase(Phase phase);
    void setAccounts(QList<CleanupAccount> accounts);
    void setAccountsError(std::optional<QString> error, std::optional<ListingFailure> reason);
    void setLoadingAccounts(bool loading);
    void setRefreshingAccounts(bool refreshing);
    void setLastAccountsDuration(std::optional<double> seconds);
    void setRefreshError(std::optional<QString> error);

    Phase m_phase;
    QList<CleanupAccount> m_accounts;
    std::optional<QString> m_accountsError;
    std::optional<ListingFailure> m_accountsFailure;
    bool m_isLoadingAccounts = false;
    bool m_isRefreshingAccounts = false;
    std::optional<double> m_lastAccountsDuration;
    std::optional<QString> m_refreshError;
    std::optional<QString> m_account;
    std::optional<QString> m_mailbox;
    int m_limit = defaultLimit;

    // The running read: each read and each cancel() moves its generation on.
    OperationSlot m_read;
    // Stopped only when the model goes: a listing cannot be cancelled by the user.
    OperationSlot m_listing;
};

} // namespace Corvelle
