#pragma once

#include "Core/Mail/CleanupAnalyzer.h"
#include "Core/Mail/MailCleanupService.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Support/Errors.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorosignal.h>

// What the clean-up view tests and the view benchmark share: a generated folder whose messages fall
// into every kind of group, and an in-memory clean-up service whose scan and trash batches a test can
// hold and release one step at a time.
namespace CleanupViewFixtures {

using namespace Corvelle;

// `count` messages with senders and subjects of a long-lived inbox: shops, notifications, big
// attachments, exact duplicates (every 50th repeats its predecessor) and old messages. Ids start at
// 1000.
inline QList<MailboxMessage> generatedMessages(int count)
{
    const QStringList senders{
        QStringLiteral("Jean Dupont <jean.dupont@ami.fr>"),
        QStringLiteral("Boutique Élégance <newsletter@email.elegance-shop.fr>"),
        QStringLiteral("GitHub <notifications@github.com>"),
        QStringLiteral("Banque <no-reply@alerts.banque.fr>"),
        QStringLiteral("hello@news.startup.io"),
        QStringLiteral("Claire Martin <claire.martin@bureau.example>"),
        QStringLiteral("Team Club <team.club@mail.sport.fr>"),
    };
    const QStringList subjects{
        QStringLiteral("Re: Réunion de jeudi — ordre du jour"),
        QStringLiteral("Soldes d'hiver : jusqu'à -50 % sur tout le site"),
        QStringLiteral("[corvelle/core] Pull request #%1 merged"),
        QStringLiteral("Nouvelle connexion à votre compte"),
        QStringLiteral("Our latest product update, exclusively for you"),
        QStringLiteral("Photos des vacances"),
        QString(),
    };
    QList<MailboxMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int k = (i % 50 == 49) ? i - 1 : i;
        MailboxMessage m;
        m.id = 1000 + i;
        m.sender = senders.at(k % senders.size());
        const QString& pattern = subjects.at((k / 3) % subjects.size());
        m.subject = pattern.contains(QLatin1String("%1")) ? pattern.arg(k % 997) : pattern;
        m.sizeBytes = (qint64(k) * 7919) % 6'000'000 + 800;
        m.ageDays = k % 211 == 0 ? -1 : (qint64(k) * 37) % 1600;
        m.isFlagged = k % 37 == 0;
        const qint64 seconds = m.ageDays < 0 ? -1 : m.ageDays * 86400 + k % 7;
        m.duplicateKey =
            QStringList{m.sender, m.subject, QString::number(seconds), QString::number(m.sizeBytes)}.join(
                QChar(0x1F));
        messages.append(m);
    }
    return messages;
}

class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Mail as a list in memory. Accounts: "Travail" (INBOX, Archives, Corbeille) and the local folders.
// Held accounts wait for releaseAccounts(); a held scan waits at 40 % (at 0 % without `reportsProgress`;
// `scanProgress` then reports later progress) for releaseScan(); held batches wait,
// after their go-on question, for releaseBatch(). `missing` ids are submitted but not found; `failAtBatch`
// (1-based) fails that batch.
class FakeCleanupService final : public MailCleanupService
{
public:
    QList<CleanupAccount> accountList{
        CleanupAccount{QStringLiteral("Travail"),
                       {QStringLiteral("Archives"), QStringLiteral("Corbeille"), QStringLiteral("INBOX")}},
        CleanupAccount{QString(), {QStringLiteral("Brouillons locaux"), QStringLiteral("Projets/2024")}},
    };
    QList<MailboxMessage> folder;
    bool holdAccounts = false;
    bool holdScan = false;
    bool reportsProgress = true;
    ScanProgress scanProgress;
    bool holdBatches = false;
    QSet<qint64> missing;
    int failAtBatch = 0;
    int batches = 0;
    QList<qint64> trashed;
    Gate accountsGate;
    Gate scanGate;
    Gate batchGate;

    void releaseAccounts() { Q_EMIT accountsGate.opened(); }
    void releaseScan() { Q_EMIT scanGate.opened(); }
    void releaseBatch() { Q_EMIT batchGate.opened(); }

    QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token) override
    {
        if (holdAccounts)
            co_await qCoro(&accountsGate, &Gate::opened);
        // A copy: the task's promise takes what it is given by move.
        QList<CleanupAccount> list = accountList;
        co_return list;
    }

    QCoro::Task<QList<MailboxMessage>> scan(QString, QString, ScanProgress progress,
                                            std::stop_token stop) override
    {
        scanProgress = progress;
        if (progress && reportsProgress)
            progress(40);
        if (holdScan)
            co_await qCoro(&scanGate, &Gate::opened);
        if (stop.stop_requested())
            throw Cancelled{};
        QList<MailboxMessage> messages = folder;
        co_return messages;
    }

    QCoro::Task<TrashOutcome> trash(QString, QString, QList<qint64> ids, TrashShouldContinue shouldContinue,
                                    TrashProgress progress, std::stop_token) override
    {
        TrashOutcome outcome;
        for (qsizetype start = 0; start < ids.size(); start += 20) {
            if (!co_await shouldContinue())
                co_return outcome;
            ++batches;
            if (holdBatches)
                co_await qCoro(&batchGate, &Gate::opened);
            if (batches == failAtBatch)
                throw MailError::script(-1712, QStringLiteral("Mail got an error: AppleEvent timed out."));
            const QList<qint64> batch = ids.mid(start, 20);
            for (qint64 id : batch) {
                if (!missing.contains(id)) {
                    trashed.append(id);
                    ++outcome.deleted;
                }
            }
            outcome.submitted += batch.size();
            co_await progress(outcome.submitted);
        }
        co_return outcome;
    }
};

} // namespace CleanupViewFixtures
