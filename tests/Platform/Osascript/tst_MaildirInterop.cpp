/*
 * Takes one Maildir++ account through a fixed sequence of steps, alternating between a Python
 * helper, a MailStore in this process and child programs started with QProcess. All of them work
 * on the same temporary directory; the child programs find it through CORVELLE_MAIL_STORE, which
 * initTestCase sets before the first one starts. The ids of the first in-process listing are kept
 * and later passed to, or expected from, the child programs, so the steps cannot be reordered. The
 * last step compares the helper's JSON account of the tree with the exact folders, flags and
 * subdirectories expected.
 */
#include "Core/Mail/MailScriptSupport.h"
#include "Platform/MailStandIn/MailStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A Maildir++ tree another mail client writes (Python's mailbox module), read, scanned, trashed and
// moved by the stand-in and its child programs, then read back by that client: every message is still
// there, with every flag as the client set it.
using namespace Corvelle;
using Corvelle::MailStandIn::MailStore;
using Corvelle::MailStandIn::MessageRecord;

namespace {

const QString account = QStringLiteral("perso");
const QString inbox = QStringLiteral("INBOX");
const QString archives = QStringLiteral("Archives");

struct Run
{
    // Also -1 after a crash, so a comparison with 0 fails for a signal as well as for an error
    // code.
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& executable, const QStringList& arguments)
{
    QProcess process;
    process.start(executable, arguments);
    // waitForFinished() is also false when the executable could not be started; qFatal then ends
    // the whole test program.
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(executable));
    // QProcess gives a meaningful exit code only after a normal exit.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

Run program(QLatin1StringView name, const QStringList& arguments)
{
    // The whole program text travels as the value of -e; what follows are the program's own
    // positional arguments.
    return run(QStringLiteral(CORVELLE_OSASCRIPT),
               QStringList{QStringLiteral("-e"), MailScripts::programText(QString(name))} + arguments);
}

// Message-ID -> record of a folder.
QHash<QString, MessageRecord> byMessageId(const QList<MessageRecord>& records)
{
    // A repeated Message-ID would overwrite the earlier record, so a size check on the result also
    // proves the Message-IDs distinct.
    QHash<QString, MessageRecord> out;
    for (const MessageRecord& r : records)
        out.insert(r.messageId, r);
    return out;
}

} // namespace

class TestMaildirInterop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_python;
    QString m_client;

    QString accountDir() const { return m_dir.path() + QLatin1Char('/') + account; }

    // Runs one command of the Python helper on the account directory. A failure prints the
    // helper's stderr and returns false. Output that is not a JSON object leaves `read` empty,
    // which the comparison of folder names then catches.
    bool client(const QString& command, QJsonObject* read = nullptr)
    {
        const Run r = run(m_python, {m_client, command, accountDir()});
        if (r.exitCode != 0) {
            qWarning("%s", qPrintable(r.err));
            return false;
        }
        if (read)
            *read = QJsonDocument::fromJson(r.out.toUtf8()).object();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!m_python.isEmpty(), "python3 is needed (scripts/install-deps installs it)");
        m_client = QFINDTESTDATA("maildir_interop.py");
        QVERIFY(!m_client.isEmpty());
        QVERIFY(m_dir.isValid());
        // Child processes inherit this environment, so it has to be set before the first program()
        // call.
        qputenv("CORVELLE_MAIL_STORE", QFile::encodeName(m_dir.path()));
        // A value left in the caller's environment would reach the child programs too.
        qunsetenv("CORVELLE_STANDIN_FAULTS");
    }

    void cleanupTestCase() { qunsetenv("CORVELLE_MAIL_STORE"); }

    void aTreeOfAnotherClient_keepsEveryMessageAndFlag()
    {
        QVERIFY(client(QStringLiteral("create")));
        MailStore store(m_dir.path());

        // Read: flags in new/ and cur/, read state, the date of the Received: header.
        QHash<QString, MessageRecord> listed = byMessageId(store.messages(account, inbox));
        QCOMPARE(listed.size(), 5);
        // Spells the two states in Maildir's letter order: "FS" is flagged and seen, an empty
        // string neither. An id that is not listed gives a default-built record, not an error.
        const auto state = [&listed](const char* id) -> QString {
            const MessageRecord r = listed.value(QString::fromLatin1(id));
            return QString::fromLatin1(r.flagged ? (r.seen ? "FS" : "F") : (r.seen ? "S" : ""));
        };
        QCOMPARE(state("m1@x"), QStringLiteral("S"));
        QCOMPARE(state("m2@x"), QStringLiteral("FS"));
        QCOMPARE(state("m3@x"), QString());
        QCOMPARE(state("m4@x"), QStringLiteral("F"));
        QCOMPARE(state("m5@x"), QStringLiteral("S"));
        QCOMPARE(listed.value(QStringLiteral("m1@x")).dateReceived,
                 QDateTime::fromSecsSinceEpoch(1699996400, Qt::UTC));

        // The other client flags m1, unflags m2 and reads m3 after the stand-in indexed them.
        QVERIFY(client(QStringLiteral("touch")));

        // Scan: the flags as they are now, under the ids already given.
        const Run scan = program(MailScripts::scanProgram, {account, inbox});
        QCOMPARE(scan.exitCode, 0);
        // chopped(1) drops the final line feed, which would otherwise stick to the last item of
        // the last list.
        const QStringList lists = scan.out.chopped(1).split(MailScripts::recordSeparator);
        QCOMPARE(lists.size(), 6);
        const QStringList ids = lists.at(0).split(MailScripts::unitSeparator);
        const QStringList flags = lists.at(5).split(MailScripts::unitSeparator);
        QHash<QString, QString> flaggedById;
        // The lists are parallel: item i of each is about the same message. value() gives an empty
        // string past the end, so a short list fails the comparison below without an assertion.
        for (qsizetype i = 0; i < ids.size(); ++i)
            flaggedById.insert(ids.at(i), flags.value(i));
        QCOMPARE(flaggedById.size(), 5);
        // m1 went from false to true and m2 from true to false. The lookup uses ids listed before
        // the change, so it also proves that an id survives the renaming a flag change causes.
        for (const auto& [id, flagged] :
             {std::pair{"m1@x", "true"}, std::pair{"m2@x", "false"}, std::pair{"m3@x", "false"},
              std::pair{"m4@x", "true"}, std::pair{"m5@x", "false"}})
            QCOMPARE(flaggedById.value(QString::number(listed.value(QString::fromLatin1(id)).id)),
                     QString::fromLatin1(flagged));

        // Read the sources.
        const Run sources = program(MailScripts::readRunsProgram,
                                    {account, inbox, QStringLiteral("300000"), QStringLiteral("1:5")});
        QCOMPARE(sources.exitCode, 0);
        const QStringList records = sources.out.chopped(1).split(MailScripts::recordSeparator);
        QCOMPARE(records.size(), 5);
        for (const QString& record : records)
            QVERIFY(record.contains(QLatin1String("Bonjour, ")));

        // Trash three messages of the inbox and the unread one of the archives; move one away.
        const auto idOf = [&listed](const char* id) {
            return QString::number(listed.value(QString::fromLatin1(id)).id);
        };
        const Run trash =
            program(MailScripts::trashProgram, {account, inbox, idOf("m2@x"), idOf("m3@x"), idOf("m4@x")});
        QCOMPARE(trash.exitCode, 0);
        QCOMPARE(trash.out, QStringLiteral("3\n"));
        // The archives are listed here for the first time, to learn the id of a2.
        const QHash<QString, MessageRecord> archived = byMessageId(store.messages(account, archives));
        const Run trashArchive =
            program(MailScripts::trashProgram,
                    {account, archives, QString::number(archived.value(QStringLiteral("a2@x")).id)});
        QCOMPARE(trashArchive.out, QStringLiteral("1\n"));
        // The store object was opened before the child programs emptied part of this folder, so
        // the move also works on a tree changed by other processes.
        QVERIFY(store.moveMessage(account, inbox, listed.value(QStringLiteral("m5@x")).id, account,
                                  archives) != 0);

        // The other client reads everything back.
        QJsonObject read;
        QVERIFY(client(QStringLiteral("read"), &read));
        // QJsonObject sorts its keys, hence this order; an extra folder would fail too.
        QCOMPARE(read.keys(), (QStringList{archives, inbox, QStringLiteral("Trash")}));
        const auto expect = [&read](const QString& folder, const QJsonObject& messages) {
            const QJsonObject got = read.value(folder).toObject();
            QCOMPARE(got.value(QStringLiteral("messages")).toObject(), messages);
            // A colon starts the info part of a Maildir name. Two would mean that a new info part
            // was added behind an old one.
            for (const QJsonValue& file : got.value(QStringLiteral("files")).toArray())
                QVERIFY2(file.toString().count(QLatin1Char(':')) <= 1, qPrintable(file.toString()));
        };
        const auto at = [](const char* flags, const char* subdir) {
            return QJsonObject{{QStringLiteral("flags"), QString::fromLatin1(flags)},
                               {QStringLiteral("subdir"), QString::fromLatin1(subdir)}};
        };
        expect(inbox, {{QStringLiteral("m1@x"), at("FS", "cur")}});
        // m5 was listed as just "S" above, but its R flag, which that check does not show, has to
        // survive the move.
        expect(archives,
               {{QStringLiteral("a1@x"), at("S", "cur")}, {QStringLiteral("m5@x"), at("RS", "cur")}});
        // a2 ends in cur/ without S: trashing an unread message does not mark it read.
        expect(QStringLiteral("Trash"), {{QStringLiteral("m2@x"), at("S", "cur")},
                                         {QStringLiteral("m3@x"), at("S", "cur")},
                                         {QStringLiteral("m4@x"), at("F", "cur")},
                                         {QStringLiteral("a2@x"), at("", "cur")}});
    }
};

QTEST_GUILESS_MAIN(TestMaildirInterop)
#include "tst_MaildirInterop.moc"
