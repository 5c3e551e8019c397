#pragma once

#include "Core/Mail/CleanupAccount.h"
#include "Core/Mail/CleanupTypes.h"
#include "Core/Support/OperationSlot.h"
#include "Features/Cleanup/ByteCountFormatter.h"
#include "Features/Cleanup/CleanupContext.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvelle {

inline size_t qHash(CleanupKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

// The clean-up screen's state: Mail's accounts and folders, the chosen account and folder, the scan
// with its progress and totals, the candidate groups, the user's selection and unfolded groups, the
// banner, and the trash run that moves the selection to Mail's trash in batches.
//
// Threading: main thread only; every operation returns at once and its work reports back on the main
// thread. The operations take the CleanupContext the application state builds; the model keeps no
// reference to it.
//
// One operation at a time. The account list and the scan follow a generation number: each start and
// each cancel() moves it on, and a result, failure or progress report of an older generation is dropped
// without a word. cancel() during a scan stops its child process; a cancelled scan shows nothing. A
// trash run is not cancelled: cancel() asks it to stop after the batch under way, and it reports what
// was moved. The operations are the model's own tasks: they go on while no screen shows the model.
//
// The quit guard reads isTrashing(): true from the start of a trash run to its end.
//
// Lifetime: destroying the model stops a running load or scan (their child processes end) and asks a
// running trash run to stop after its batch; what those report afterwards goes nowhere.
//
// Notifications: each observed member has its own change signal, emitted only when the value changed
// (groupsChanged fires on every write of the groups).
class CleanupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTrashing READ isTrashing NOTIFY phaseChanged)
    Q_PROPERTY(int scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(
        bool confirmingClean READ confirmingClean WRITE setConfirmingClean NOTIFY confirmingCleanChanged)

public:
    // What the screen shows and which operations are allowed.
    class Phase
    {
    public:
        enum class Kind
        {
            setup,           // choice of account and folder
            loadingAccounts, // the account list is being read
            scanning,        // a folder scan is under way
            results,         // the groups of the last scan
            cleaning,        // a trash run: done() ids handed to Mail out of total()
            stopping,        // a trash run asked to stop after the batch under way
        };

        Phase() = default; // setup
        static Phase setup() { return {}; }
        static Phase loadingAccounts() { return Phase(Kind::loadingAccounts); }
        static Phase scanning() { return Phase(Kind::scanning); }
        static Phase results() { return Phase(Kind::results); }
        static Phase cleaning(qint64 done, qint64 total) { return Phase(Kind::cleaning, done, total); }
        static Phase stopping(qint64 done, qint64 total) { return Phase(Kind::stopping, done, total); }

        Kind kind() const { return m_kind; }
        qint64 done() const { return m_done; }
        qint64 total() const { return m_total; }
        // Messages are being moved to the trash (cleaning or stopping).
        bool isTrashing() const { return m_kind == Kind::cleaning || m_kind == Kind::stopping; }

        bool operator==(const Phase&) const = default;

    private:
        explicit Phase(Kind kind, qint64 done = 0, qint64 total = 0)
            : m_kind(kind), m_done(done), m_total(total)
        {
        }
        Kind m_kind = Kind::setup;
        qint64 m_done = 0;
        qint64 m_total = 0;
    };

    // The banner at the bottom of the screen, already worded.
    struct Notice
    {
        bool isError = false;
        QString text;
        bool operator==(const Notice&) const = default;
    };

    // The trash run under way, shared with the service's batch loop through the two hooks.
    struct CleanRun
    {
        explicit CleanRun(qint64 total) : total(total) {}
        qint64 total = 0;           // ids of the run
        qint64 submitted = 0;       // ids handed to Mail so far
        bool stopRequested = false; // read before each batch
    };

    // A message is heavy from 3,000,000 bytes and old from 730 days.
    static CleanupSettings settings() { return CleanupSettings{3'000'000, 730}; }
    // The one formatter of every byte figure of the clean-up.
    static const ByteCountFormatter& byteFormatter();

    // `clock` gives the scan's start and elapsed time; the system clock without one.
    explicit CleanupModel(std::function<QDateTime()> clock = {}, QObject* parent = nullptr);
    ~CleanupModel() override;

    // --- observed
    const Phase& phase() const { return m_phase; }
    bool isTrashing() const { return m_phase.isTrashing(); }
    const QList<CleanupAccount>& accounts() const { return m_accounts; }
    // The chosen account (empty for the local folders) and folder; written by the set-up page.
    const std::optional<QString>& accountName() const { return m_accountName; }
    void setAccountName(const std::optional<QString>& name);
    const std::optional<QString>& mailbox() const { return m_mailbox; }
    void setMailbox(const std::optional<QString>& mailbox);
    int scanProgress() const { return m_scanProgress; }
    // Whole seconds since the scan under way started, by the model's clock; 0 outside a scan.
    qint64 scanElapsedSeconds() const;
    qint64 protectedCount() const { return m_protectedCount; }
    qint64 scannedCount() const { return m_scannedCount; }
    qint64 scannedBytes() const { return m_scannedBytes; }
    const QList<CleanupGroup>& groups() const { return m_groups; }
    const QSet<qint64>& selection() const { return m_selection; }
    // The groups unfolded on screen; the group sections write them.
    const QSet<CleanupKind>& expanded() const { return m_expanded; }
    void setExpanded(const QSet<CleanupKind>& expanded);
    void toggleExpanded(CleanupKind kind);
    const std::optional<Notice>& notice() const { return m_notice; }
    // The banner's close button clears it.
    void setNotice(const std::optional<Notice>& notice);
    // The trash confirmation is shown; set by the results page, cleared when the dialog closes.
    bool confirmingClean() const { return m_confirmingClean; }
    void setConfirmingClean(bool confirming);

    // --- derived
    // The chosen account's folders in its order, without trash and junk folders.
    QStringList mailboxes() const;
    // The size of the selected messages (an id the last scan did not see counts 0).
    qint64 selectedBytes() const;
    // The size of every message of the groups, each counted once.
    qint64 reclaimableBytes() const;
    // False for a group without messages; else whether all its ids are selected.
    bool isFullySelected(const CleanupGroup& group) const;

    // --- operations (each does nothing in a phase where it is not allowed)
    // Reads Mail's accounts once: only while no account was read and the phase is setup.
    void loadAccounts(CleanupContext context);
    // The chosen account's inbox (a folder whose whole path upper-cases to INBOX), else its first
    // folder, else none.
    void pickDefaultMailbox();
    // Scans the chosen folder (phase setup or results) and builds the groups.
    void scan(CleanupContext context);
    // During a trash run: stop after the batch under way. Otherwise abandons the load or scan and
    // returns to setup.
    void cancel();
    // Back to the set-up page, from setup or results: groups, selection and notice are cleared.
    void restart();
    void toggle(const MailboxMessage& message);
    void toggle(const CleanupGroup& group);
    // Moves the selection to Mail's trash (phase results, a selection, no run under way), from the
    // account and folder of the scan. Refused with an error banner when the chosen account or folder is
    // no longer the scanned one.
    void clean(CleanupContext context);

Q_SIGNALS:
    void phaseChanged();
    void accountsChanged();
    void accountNameChanged();
    void mailboxChanged();
    void scanProgressChanged();
    void protectedCountChanged();
    void scannedCountChanged();
    void scannedBytesChanged();
    void groupsChanged();
    void selectionChanged();
    void expandedChanged();
    void noticeChanged();
    void confirmingCleanChanged();

private:
    QCoro::Task<void> runLoad(CleanupContext context, OperationSlot::Ticket ticket);
    QCoro::Task<void> runScan(CleanupContext context, QString account, QString mailbox,
                              OperationSlot::Ticket ticket);
    QCoro::Task<void> runTrash(CleanupContext context, QString account, QString mailbox, QList<qint64> ids,
                               qint64 selectedBytes, std::shared_ptr<CleanRun> run,
                               OperationSlot::Ticket ticket);
    void reportScanProgress(int percent);
    void applyScan(const QString& account, const QString& mailbox, const QList<MailboxMessage>& messages);
    void reportRunProgress(const std::shared_ptr<CleanRun>& run);
    void remove(const QSet<qint64>& ids);
    void finishRun(const std::shared_ptr<CleanRun>& run, bool invalidate);
    void abandon();

    void setPhase(const Phase& phase);
    void setAccounts(QList<CleanupAccount> accounts);
    void setScanProgress(int progress);
    void setProtectedCount(qint64 count);
    void setScannedCount(qint64 count);
    void setScannedBytes(qint64 bytes);
    void setGroups(QList<CleanupGroup> groups);
    void setSelection(QSet<qint64> selection);

    Phase m_phase;
    QList<CleanupAccount> m_accounts;
    std::optional<QString> m_accountName;
    std::optional<QString> m_mailbox;
    int m_scanProgress = 0;
    std::function<QDateTime()> m_clock;
    QDateTime m_scanStart;
    qint64 m_protectedCount = 0;
    qint64 m_scannedCount = 0;
    qint64 m_scannedBytes = 0;
    QList<CleanupGroup> m_groups;
    QSet<qint64> m_selection;
    QSet<CleanupKind> m_expanded;
    std::optional<Notice> m_notice;
    bool m_confirmingClean = false;

    std::optional<QString> m_scannedAccount;
    std::optional<QString> m_scannedMailbox;
    QHash<qint64, qint64> m_sizes; // id -> size of every message of the last scan
    // The running load or scan: each start and each cancel() moves its generation on.
    OperationSlot m_work;
    // The trash run's record and its ticket; the run is never stopped through the slot (its token is
    // not handed down): the ticket only tells the run whether the model still exists.
    std::shared_ptr<CleanRun> m_currentRun;
    OperationSlot m_trash;
};

} // namespace Corvelle
