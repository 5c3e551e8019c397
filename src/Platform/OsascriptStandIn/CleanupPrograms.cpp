#include "Platform/OsascriptStandIn/CleanupPrograms.h"

#include "Core/Mail/MailScriptSupport.h"
#include "Platform/MailStandIn/MaildirIndex.h"
#include "Platform/MailStandIn/MessageText.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <cmath>
#include <utility>

namespace Corvelle::OsascriptStandIn::CleanupPrograms {

namespace {

using MailStandIn::MailStore;
using MailStandIn::MessageRecord;
using MailStandIn::NewMessage;
using MailStandIn::StoreError;
using OsascriptStandIn::ProgramContext;
using OsascriptStandIn::ScriptFailure;

constexpr int errNoSuchObject = -1728;
constexpr int errCantCoerce = -1700;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

const QString& argument(const QStringList& argv, int index)
{
    if (index >= argv.size()) {
        QStringList items;
        for (const QString& a : argv)
            items.append(quoted(a));
        throw ScriptFailure(errNoSuchObject, QStringLiteral("Can\u2019t get item ") +
                                                 QString::number(index + 1) + QStringLiteral(" of {") +
                                                 items.join(QStringLiteral(", ")) + QStringLiteral("}."));
    }
    return argv.at(index);
}

// Addresses the folder as `mailbox boxPath [of account acctName]` does; Mail's error when it cannot.
void requireFolder(const MailStore& store, const QString& account, const QString& folder)
{
    try {
        if (!account.isEmpty() && !store.account(account))
            throw ScriptFailure(errNoSuchObject,
                                QStringLiteral("Mail got an error: Can\u2019t get account ") +
                                    quoted(account) + QStringLiteral("."));
        if (!store.hasFolder(account, folder)) {
            QString where = QStringLiteral("mailbox ") + quoted(folder);
            if (!account.isEmpty())
                where += QStringLiteral(" of account ") + quoted(account);
            throw ScriptFailure(errNoSuchObject, QStringLiteral("Mail got an error: Can\u2019t get ") +
                                                     where + QStringLiteral("."));
        }
    } catch (const StoreError& e) {
        throw ScriptFailure(errNoSuchObject, QStringLiteral("Mail got an error: ") + e.message());
    }
}

QList<MessageRecord> folderMessages(const MailStore& store, const QString& account, const QString& folder)
{
    try {
        return store.messages(account, folder);
    } catch (const StoreError& e) {
        // a container-only node holds no messages of its own
        if (e.kind() == StoreError::Kind::folderNotFound)
            return {};
        throw storeFailure(e, -10000);
    }
}

QList<qint64> idsOf(const QList<MessageRecord>& records)
{
    QList<qint64> ids;
    ids.reserve(records.size());
    for (const MessageRecord& r : records)
        ids.append(r.id);
    return ids;
}

// The folder's directory, resolved once per scan (the store's per-message calls resolve it again for
// every message, which a 20,000-message scan cannot afford); empty when the store cannot resolve it.
QString folderDirectory(const MailStore& store, const QString& account, const QString& folder)
{
    try {
        return store.folderDirectory(account, folder);
    } catch (const StoreError&) {
        return {};
    }
}

// The header block and the size of a message file, without reading the body.
bool readHeaders(const QString& folderDir, const QString& relativeFile, QByteArray& headers, qint64& size)
{
    QFile file;
    if (folderDir.isEmpty() || !MailStandIn::MaildirIndex::open(file, folderDir, relativeFile))
        return false;
    size = file.size();
    headers.clear();
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line == "\n" || line == "\r\n")
            break;
        headers += line;
    }
    return true;
}

void changeFolder(MailStore& store, const QString& account, const QString& folder, const QString& how)
{
    try {
        if (how == QLatin1String("add")) {
            NewMessage m;
            m.raw =
                QByteArrayLiteral("From: Arrivée <arrivee@example.org>\r\nSubject: Nouveau message\r\n"
                                  "Message-ID: <arrivee-pendant-analyse@example.org>\r\n\r\nBonjour.\r\n");
            m.dateReceived = QDateTime::currentDateTimeUtc();
            store.addMessage(account, folder, m);
        } else if (how == QLatin1String("remove")) {
            const QList<MessageRecord> records = store.messages(account, folder);
            if (!records.isEmpty())
                store.deleteMessages(account, folder, {records.last().id});
        }
    } catch (const StoreError&) {
        // the fault only disturbs; the scan goes on and reports what it sees
    }
}

// `(item i of argv) as integer`: an integer text, or a real rounded to the nearest integer.
qint64 integerArgument(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok && !text.contains(QLatin1Char(' ')))
        return value;
    const double real = text.toDouble(&ok);
    if (ok && std::isfinite(real) && std::fabs(real) < 9.0e18)
        return std::llround(real);
    throw ScriptFailure(errCantCoerce, QStringLiteral("Can\u2019t make ") + quoted(text) +
                                           QStringLiteral(" into type integer."));
}

} // namespace

QString scan(const MailStore& store, const QStringList& argv, const QJsonObject& faults,
             const Progress& progress)
{
    if (!store.exists())
        throw ScriptFailure(-600, QStringLiteral("Mail n'est pas ouvert."));
    const QString& account = argument(argv, 0);
    const QString& folder = argument(argv, 1);
    auto report = [&](int p) {
        if (progress)
            progress(p);
    };
    report(2);
    requireFolder(store, account, folder);

    const QList<MessageRecord> records = folderMessages(store, account, folder);
    report(16);
    // Senders, subjects and sizes come from the message files, one property request each in Mail.
    QStringList senders;
    QStringList subjects;
    QStringList sizes;
    senders.reserve(records.size());
    subjects.reserve(records.size());
    sizes.reserve(records.size());
    const QString folderDir = folderDirectory(store, account, folder);
    for (const MessageRecord& r : records) {
        QByteArray headers;
        qint64 size = 0;
        // A Maildir++ folder spelled two ways holds files in both directories: each record names its own.
        const QString& dir = r.directory.isEmpty() ? folderDir : r.directory;
        if (!readHeaders(dir, r.file, headers, size)) {
            // renamed since the listing (a flag change): the store finds it again by id
            try {
                const QByteArray raw = store.rawMessage(account, folder, r);
                headers = MailStandIn::MessageText::headerBlock(raw);
                size = raw.size();
            } catch (const StoreError&) {
                // gone under the scan: it answers as an empty message
            }
        }
        // Separators inside a sender or a subject would shift the scan's lists: they become spaces.
        senders.append(ProgramContext::cleanName(MailStandIn::MessageText::header(headers, "From")));
        subjects.append(ProgramContext::cleanName(MailStandIn::MessageText::header(headers, "Subject")));
        sizes.append(QString::number(size));
    }
    report(28);
    report(40);
    report(52);
    report(64);
    report(76);

    const QString change =
        faults.value(QStringLiteral("cleanup")).toObject().value(QStringLiteral("scanChange")).toString();
    if (!change.isEmpty())
        changeFolder(const_cast<MailStore&>(store), account, folder, change);
    const QList<qint64> idCheck = idsOf(folderMessages(store, account, folder));
    report(88);
    const QList<qint64> ids = idsOf(records);
    if (idCheck != ids)
        throw ScriptFailure(9010, QStringLiteral("MAILBOX_CHANGED"));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qsizetype total = records.size();
    QStringList ages;
    QStringList flags;
    QStringList idTexts;
    ages.reserve(total);
    flags.reserve(total);
    idTexts.reserve(total);
    for (qsizetype i = 0; i < total; ++i) {
        const MessageRecord& r = records.at(i);
        ages.append(r.dateReceived ? QString::number(r.dateReceived->secsTo(now)) : QStringLiteral("-1"));
        flags.append(r.flagged ? QStringLiteral("true") : QStringLiteral("false"));
        idTexts.append(QString::number(r.id));
        const qsizetype position = i + 1;
        if (position % 2500 == 0)
            report(int(88 + (position * 8 / total)));
    }
    report(97);
    const QChar us = MailScripts::unitSeparator;
    const QChar rs = MailScripts::recordSeparator;
    return idTexts.join(us) + rs + senders.join(us) + rs + subjects.join(us) + rs + sizes.join(us) + rs +
           ages.join(us) + rs + flags.join(us);
}

int trash(MailStore& store, const QStringList& argv, const QJsonObject& faults)
{
    const QString& account = argument(argv, 0);
    const QString& folder = argument(argv, 1);
    if (!store.exists())
        throw ScriptFailure(errNoSuchObject, QStringLiteral("Mail got an error: Can\u2019t get mailbox ") +
                                                 quoted(folder) + QStringLiteral("."));
    requireFolder(store, account, folder);

    const QJsonObject injected =
        faults.value(QStringLiteral("cleanup")).toObject().value(QStringLiteral("trashError")).toObject();
    QSet<qint64> present;
    for (const MessageRecord& r : folderMessages(store, account, folder))
        present.insert(r.id);
    int deleted = 0;
    // Mail deletes one message after the other. The store moves the messages found so far in one change
    // (one lock, one listing of the trash, one write of each index) instead of one change per message,
    // and always before whatever stops the batch, so the messages before a failure are in the trash.
    QList<qint64> pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        const QList<qint64> ids = std::exchange(pending, {});
        try {
            // `delete` moves a message to its own account's trash folder, never anywhere else. A
            // message that left the folder since the lookup is skipped (0), as Mail skips it; one that
            // cannot be moved stops the batch with Mail's error (the store throws).
            for (const qint64 moved : store.deleteMessages(account, folder, ids)) {
                if (moved != 0)
                    ++deleted;
            }
        } catch (const StoreError& e) {
            throw storeFailure(e, -10000);
        }
    };
    for (qsizetype i = 2; i < argv.size(); ++i) {
        qint64 id = 0;
        try {
            id = integerArgument(argv.at(i));
        } catch (const ScriptFailure&) {
            flush();
            throw;
        }
        if (!present.contains(id))
            continue; // no message whose id is that number: nothing to delete
        if (!injected.isEmpty() && injected.value(QStringLiteral("id")).toInteger() == id) {
            const int number =
                injected.value(QStringLiteral("number")).toInt(MailStandIn::appleEventTimedOutNumber);
            if (number == errNoSuchObject)
                continue; // vanished between the lookup and the delete: skipped
            flush();
            throw ScriptFailure(
                number,
                injected.value(QStringLiteral("message")).toString(MailStandIn::appleEventTimedOutMessage()));
        }
        pending.append(id);
        present.remove(id);
    }
    flush();
    return deleted;
}

} // namespace Corvelle::OsascriptStandIn::CleanupPrograms
