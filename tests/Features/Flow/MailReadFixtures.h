#pragma once

#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/FolderChoice.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowContext.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FolderListModel.h"
#include "Features/Flow/MailReadModel.h"
#include "support/HangBound.h"

#include <QAbstractItemModel>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

// Reading Mail folders over the real stand-in (corvelle-osascript over a throw-away store), for the
// reading model's, the folder list's and the reading sheet's tests.
namespace Corvelle::MailReadFixtures {

inline const QString travail = QStringLiteral("Travail");
constexpr int deadline = Testing::hangBoundMs;

inline QString tool()
{
    return QStringLiteral(CORVELLE_OSASCRIPT);
}

// Counts that outlive the services, so that a test can wait for a call that ends after the
// application state is gone.
struct Calls
{
    int started = 0;
    int finished = 0;
};

// The real reading service seen from outside: counts its calls and, when asked, reads on through a
// cancel so that a stale result really arrives at the model.
class WatchedReader final : public MailReadingService
{
public:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    bool readsThroughCancel = false;

    QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit, int maxBody,
                                                   Progress progress, std::stop_token stop) override
    {
        return run(AppleScriptReadingService(OsascriptRunner(tool())), calls, account, mailbox, limit,
                   maxBody, std::move(progress), readsThroughCancel ? std::stop_token{} : stop);
    }

private:
    static QCoro::Task<QList<ReadMessage>> run(AppleScriptReadingService reader, std::shared_ptr<Calls> calls,
                                               QString account, QString mailbox, int limit, int maxBody,
                                               Progress progress, std::stop_token stop)
    {
        ++calls->started;
        try {
            QList<ReadMessage> messages =
                co_await reader.recentMessages(account, mailbox, limit, maxBody, std::move(progress), stop);
            ++calls->finished;
            co_return messages;
        } catch (...) {
            ++calls->finished;
            throw;
        }
    }
};

// The real clean-up service's listing, counted the same way.
class WatchedCleanup final : public MailCleanupService
{
public:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();

    QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token stop) override
    {
        return list(AppleScriptCleanupService(OsascriptRunner(tool())), calls, std::move(stop));
    }
    QCoro::Task<QList<MailboxMessage>> scan(QString, QString, ScanProgress, std::stop_token) override
    {
        throw std::logic_error("not used");
    }
    QCoro::Task<TrashOutcome> trash(QString, QString, QList<qint64>, TrashShouldContinue, TrashProgress,
                                    std::stop_token) override
    {
        throw std::logic_error("not used");
    }

private:
    static QCoro::Task<QList<CleanupAccount>> list(AppleScriptCleanupService service,
                                                   std::shared_ptr<Calls> calls, std::stop_token stop)
    {
        ++calls->started;
        try {
            QList<CleanupAccount> accounts = co_await service.accounts(std::move(stop));
            ++calls->finished;
            co_return accounts;
        } catch (...) {
            ++calls->finished;
            throw;
        }
    }
};

// What the application state holds, as far as reading a folder goes. Destroying it mid-read is what
// quitting the application does.
struct State : QObject
{
    InMemoryDefaults defaults;
    PreferencesStore preferences{defaults};
    QTemporaryDir cacheDir;
    AnalysisCache cache{cacheDir.path(), SecretWorker::make(std::make_shared<InMemorySecretStore>())};
    WatchedReader reader;
    WatchedCleanup cleanup;
    FlowModel flow{DemoMailbox::items()};
    MailReadModel model;

    FlowContext context()
    {
        FlowContext c;
        c.owner = this;
        c.cleanup = &cleanup;
        c.reader = &reader;
        c.preferences = &preferences;
        c.analysisCache = &cache;
        c.flowModel = &flow;
        c.mailReadModel = &model;
        return c;
    }

    void choose(const QString& mailbox, int limit)
    {
        model.setAccount(travail);
        model.setMailbox(mailbox);
        model.setLimit(limit);
    }
};

// Adds `count` messages to a folder of "Travail", the first one the newest (ages 100, 200, ...
// seconds).
inline void fill(Fixture::Store& mail, const QString& folder, int count)
{
    mail.store().createFolder(travail, folder);
    QList<Fixture::NewMessage> batch;
    for (int i = 0; i < count; ++i)
        batch.append(Fixture::received(Fixture::message(QStringLiteral("%1 %2").arg(folder).arg(i),
                                                        QStringLiteral("%1-%2@x").arg(folder).arg(i),
                                                        QStringLiteral("Bonjour,\nmessage %1.").arg(i)),
                                       qint64(i + 1) * 100));
    mail.store().addMessages(travail, folder, batch, false);
}

// Mail with the account "Travail" holding the given folders, each with its number of messages, and
// the ways its programs can misbehave.
struct Mail : Fixture::Store
{
    explicit Mail(std::initializer_list<std::pair<QString, int>> folders = {})
    {
        for (const auto& [folder, count] : folders)
            fill(*this, folder, count);
    }

    // Every program waits until it is stopped.
    void hang() { setProgramFaults(everyProgram(QJsonObject{{QStringLiteral("hang"), true}})); }
    // Every program answers `ms` milliseconds late.
    void delay(int ms) { setProgramFaults(everyProgram(QJsonObject{{QStringLiteral("delayMs"), ms}})); }
    // Every program fails with Mail's error number `error` (-1743: automation refused).
    void failWith(int error)
    {
        setProgramFaults(everyProgram(QJsonObject{{QStringLiteral("error"), error}}));
    }
    void behave() { setProgramFaults({}); }

private:
    static QJsonObject everyProgram(const QJsonObject& fault) { return {{QStringLiteral("*"), fault}}; }
};

// The folder list's rows as the sheet shows them, read through the item model's roles.
inline bool isHeader(const QAbstractItemModel& rows, int row)
{
    return rows.index(row, 0).data(FolderListModel::KindRole).toInt() ==
           int(FolderListModel::RowKind::header);
}

// The titles of the header rows, in order.
inline QStringList headerTitles(const QAbstractItemModel& rows)
{
    QStringList titles;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (isHeader(rows, row))
            titles << rows.index(row, 0).data(Qt::DisplayRole).toString();
    }
    return titles;
}

// The folder of a folder row; none for a header or an invalid row.
inline std::optional<FolderChoice> folderAt(const QAbstractItemModel& rows, int row)
{
    if (row < 0 || row >= rows.rowCount() || isHeader(rows, row))
        return std::nullopt;
    const QModelIndex index = rows.index(row, 0);
    return FolderChoice{index.data(FolderListModel::AccountRole).toString(),
                        index.data(FolderListModel::MailboxRole).toString()};
}

} // namespace Corvelle::MailReadFixtures
