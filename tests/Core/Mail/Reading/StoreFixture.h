/*
 * Builds a temporary mail store and publishes its path through environment variables, so that
 * child processes started later find it. Tests create a Store, add folders through store(),
 * optionally inject faults or request logging, and then run the code under test. The environment
 * belongs to the whole process, so two Store objects must not be alive at once: the second would
 * redirect the first one's children, and either destructor clears the variables for both. A child
 * sees the values that were set when it started.
 */
#pragma once

#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/MailStandIn/MailStore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

// A throw-away mail store that corvelle-osascript children use (they inherit CORVELLE_MAIL_STORE).
namespace Fixture {

using Corvelle::MailStandIn::AccountRecord;
using Corvelle::MailStandIn::MailStore;
using Corvelle::MailStandIn::NewMessage;

inline QByteArray message(const QString& subject, const QString& messageId = {},
                          const QString& body = QStringLiteral("Bonjour"))
{
    QByteArray raw = "From: Alice <alice@example.org>\r\n";
    // Without an id the header is left out entirely, so a test can have a message with no
    // Message-ID rather than an empty one.
    if (!messageId.isEmpty())
        raw += "Message-ID: <" + messageId.toUtf8() + ">\r\n";
    raw += "Subject: " + subject.toUtf8() + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
           body.toUtf8() + "\r\n";
    return raw;
}

inline AccountRecord accountNamed(const QString& name, bool enabled = true)
{
    AccountRecord account;
    account.name = name;
    // The empty name stands for the local folders, which is why it gets the type "local".
    account.type = name.isEmpty() ? QStringLiteral("local") : QStringLiteral("imap");
    account.enabled = enabled;
    return account;
}

inline NewMessage received(const QByteArray& raw, std::optional<qint64> ageSeconds)
{
    NewMessage m;
    m.raw = raw;
    // The age counts back from now: 3600 gives a date one hour ago. With nullopt, dateReceived
    // keeps its default.
    if (ageSeconds)
        m.dateReceived = QDateTime::currentDateTimeUtc().addSecs(-*ageSeconds);
    return m;
}

class Store
{
public:
    explicit Store(const QList<AccountRecord>& accounts = {accountNamed(QStringLiteral("Travail"))})
        : m_store(m_dir.path() + QStringLiteral("/store"))
    {
        m_store.create(accounts);
        // The variables are set after create(), so a child that reads the path finds a store
        // already there.
        qputenv("CORVELLE_MAIL_STORE", m_store.root().toUtf8());
        qputenv("CORVELLE_STANDIN_FAULTS", "1");
    }
    ~Store()
    {
        qunsetenv("CORVELLE_MAIL_STORE");
        qunsetenv("CORVELLE_STANDIN_FAULTS");
        qunsetenv("CORVELLE_STANDIN_REQUEST_LOG");
    }

    MailStore& store() { return m_store; }

    // {"<resource name>" or "*": {...}}: see Platform/OsascriptStandIn/StandInFaults.h.
    void setProgramFaults(const QJsonObject& faults)
    {
        Corvelle::MailStandIn::FaultControl::write(m_store.root(),
                                                   QJsonObject{{QStringLiteral("osascript"), faults}});
    }

    // From now on every child logs how many requests to Mail each program run made.
    void countRequests() { qputenv("CORVELLE_STANDIN_REQUEST_LOG", requestLogPath().toUtf8()); }
    // The logged counts of the program `resourceName`, one per run, in order.
    QList<int> requests(const QString& resourceName) const
    {
        QList<int> counts;
        QFile log(requestLogPath());
        if (!log.open(QIODevice::ReadOnly))
            return counts;
        // The file ends with a line feed, so split() can yield an empty last piece; the two-field
        // test drops it. A line such as "X.applescript 3" adds 3 for that name.
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 2 && QString::fromUtf8(fields[0]) == resourceName)
                counts.append(fields[1].toInt());
        }
        return counts;
    }

    // Points the children at a store that does not exist: Mail is not running.
    void closeMail()
    {
        qputenv("CORVELLE_MAIL_STORE", (m_dir.path() + QStringLiteral("/nothing-here")).toUtf8());
    }

private:
    QString requestLogPath() const { return m_dir.filePath(QStringLiteral("requests.log")); }

    // Declared before m_store because the store's path is built from it; it is also destroyed
    // after the store, which removes the directory last.
    QTemporaryDir m_dir;
    MailStore m_store;
};

} // namespace Fixture
