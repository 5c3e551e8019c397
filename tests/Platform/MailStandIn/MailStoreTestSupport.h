/*
 * Builds the raw messages, Maildir directories and ready-made store that the mail store tests work
 * on. message() writes the bytes, newMessage() wraps them with an arrival time for the store to
 * add, and writeFile() and makeMaildir() lay out trees without going through the store. A test
 * class derives from MailStoreTestCase and calls makeStore() before it uses m_store.
 */
#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// What the mail store tests share: the messages and files they write, and the store each test
// starts from.
namespace MailStoreTests {

using namespace Corvelle::MailStandIn;

inline QByteArray message(const QByteArray& id, const QByteArray& subject)
{
    QByteArray raw = "From: Alice <alice@example.org>\r\nSubject: " + subject + "\r\n";
    // An empty id leaves the header out, which gives a message without a Message-ID.
    if (!id.isEmpty())
        raw += "Message-ID: <" + id + ">\r\n";
    return raw + "\r\nBody of " + subject + "\r\n";
}

inline NewMessage newMessage(const QByteArray& id, const QByteArray& subject, qint64 secs = 1700000000)
{
    NewMessage m;
    m.raw = message(id, subject);
    m.dateReceived = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    return m;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed check returns from this helper only; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QList<qint64> ids(const QList<MessageRecord>& records)
{
    QList<qint64> out;
    for (const MessageRecord& r : records)
        out.append(r.id);
    return out;
}

inline void makeMaildir(const QString& dir)
{
    for (const char* sub : {"/cur", "/new", "/tmp"})
        QVERIFY(QDir().mkpath(dir + QLatin1String(sub)));
}

// A store with two accounts (one of them local) and a few folders, made afresh before each test.
class MailStoreTestCase : public QObject
{
protected:
    // Declared before the store, so it is destroyed after it and the directory outlasts its user.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;

    void makeStore()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_store = std::make_unique<MailStore>(m_dir->path() + QStringLiteral("/store"));
        AccountRecord work;
        work.name = QStringLiteral("Travail / Pro");
        work.addresses = {QStringLiteral("me@work.example")};
        work.trashFolder = QStringLiteral("Corbeille");
        work.draftsFolder = QStringLiteral("Brouillons");
        AccountRecord local;
        local.name = QString();
        local.type = QStringLiteral("local");
        // The accounts must exist before folders can be created in them by name.
        m_store->create({work, local});
        m_store->createFolder(work.name, QStringLiteral("INBOX"));
        m_store->createFolder(work.name, QStringLiteral("Projets/2024/Clients"));
    }
};

} // namespace MailStoreTests
