#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QString>

// A small mail store for the clean-up tests: one account "Travail" whose trash folder is "Corbeille",
// with an inbox of numbered messages and a second folder "Archives".
namespace CleanupFixture {

using namespace Corvelle::MailStandIn;

inline QByteArray rawMessage(int n, const QByteArray& subject = {}, const QByteArray& from = {})
{
    const QByteArray s = subject.isEmpty() ? QByteArray("Message ") + QByteArray::number(n) : subject;
    const QByteArray f = from.isEmpty() ? QByteArray("Expéditeur ") + QByteArray::number(n % 7) +
                                              QByteArray(" <contact") + QByteArray::number(n % 7) +
                                              QByteArray("@exemple.fr>")
                                        : from;
    return QByteArray("From: ") + f + "\r\nTo: moi@exemple.fr\r\nSubject: " + s + "\r\nMessage-ID: <m" +
           QByteArray::number(n) + "@exemple.fr>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nCorps " +
           QByteArray(n % 13 * 40, 'x') + "\r\n";
}

// Creates the store and fills INBOX with `count` messages, received one day apart (message i is i days
// old; every 10th has no date; every 9th is flagged). Returns the inbox ids in position order.
inline QList<qint64> createStore(MailStore& store, int count)
{
    AccountRecord account;
    account.name = QStringLiteral("Travail");
    account.addresses = {QStringLiteral("moi@exemple.fr")};
    account.trashFolder = QStringLiteral("Corbeille");
    account.draftsFolder = QStringLiteral("Brouillons");
    AccountRecord other;
    other.name = QStringLiteral("Perso");
    other.trashFolder = QStringLiteral("Trash");
    store.create({account, other});
    store.createFolder(account.name, QStringLiteral("INBOX"));
    store.createFolder(account.name, QStringLiteral("Archives"));
    store.createFolder(account.name, QStringLiteral("Corbeille"));
    store.createFolder(other.name, QStringLiteral("INBOX"));
    store.createFolder(other.name, QStringLiteral("Trash"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<NewMessage> messages;
    for (int i = 0; i < count; ++i) {
        NewMessage m;
        m.raw = rawMessage(i);
        if (i % 10 != 9)
            m.dateReceived = now.addDays(-i).addSecs(-60);
        m.flagged = i % 9 == 4;
        messages.append(m);
    }
    store.addMessages(account.name, QStringLiteral("INBOX"), messages, false);
    store.addMessage(other.name, QStringLiteral("INBOX"), NewMessage{rawMessage(1000), now, false, true});
    QList<qint64> ids;
    for (const MessageRecord& r : store.messages(account.name, QStringLiteral("INBOX")))
        ids.append(r.id);
    return ids;
}

// The folder's message count and a checksum over every message's id, position and bytes.
inline QPair<qsizetype, QByteArray> folderState(const MailStore& store, const QString& account,
                                                const QString& folder, const QSet<qint64>& leaveOut = {})
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qsizetype count = 0;
    for (const MessageRecord& r : store.messages(account, folder)) {
        if (leaveOut.contains(r.id))
            continue;
        ++count;
        hash.addData(QByteArray(QByteArray::number(r.id) + ' ' + QByteArray(r.flagged ? "F" : "-") + ' '));
        hash.addData(store.rawMessage(account, folder, r));
    }
    return {count, hash.result().toHex()};
}

} // namespace CleanupFixture
