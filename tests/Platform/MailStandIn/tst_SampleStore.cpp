/*
 * Checks the sample store from three sides: through MailStore, through Python's own Maildir reader
 * and through the command-line tool. One store is seeded before the first test and shared by all
 * of them, and Qt Test runs the slots in the order they are declared. That order matters: the
 * determinism test compares the shared store with a fresh one, so it has to run before the later
 * test that adds a bulk folder. Tests that need python3 or the built tool skip themselves when it
 * is absent.
 */
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/SampleStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle::MailStandIn;

namespace {

// A fixed time in place of the clock: it is passed to the seeding and is also the point from which
// the ages of messages are measured, so results do not depend on the day of the run.
const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// Per folder: the Message-IDs and the hashes of the bytes, in position order.
QStringList content(const MailStore& store)
{
    QStringList out;
    for (const AccountRecord& a : store.accounts()) {
        for (const FolderRecord& f : store.folders(a.name)) {
            if (f.isContainer)
                continue;
            // The order of messages counts, since the lists are compared element by element.
            // Flags, received dates and the store's own ids are not part of an entry, so a
            // difference in those goes unnoticed here.
            for (const MessageRecord& r : store.messages(a.name, f.path))
                out.append(a.name + QLatin1Char('/') + f.path + QLatin1Char(' ') + r.messageId +
                           QLatin1Char(' ') +
                           QString::fromLatin1(QCryptographicHash::hash(store.rawMessage(a.name, f.path, r),
                                                                        QCryptographicHash::Sha1)
                                                   .toHex()));
        }
    }
    return out;
}

// If the variable is unset the path starts at /src, where no tool is expected, and the tests that
// use it skip.
QString tool()
{
    return qEnvironmentVariable("CORVELLE_BINARY_DIR") + QStringLiteral("/src/corvelle-mail");
}

} // namespace

class TestSampleStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the directory is still there for as long as
    // the store object lives.
    std::unique_ptr<MailStore> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<MailStore>(m_dir.path() + QStringLiteral("/sample"));
        SampleStore::seed(*m_store, now);
    }

    void seed_isDeterministic()
    {
        MailStore again(m_dir.path() + QStringLiteral("/again"));
        SampleStore::seed(again, now);
        QCOMPARE(content(again), content(*m_store));
    }

    // Walks every message once to count the special cases, then asserts minimum counts, so samples
    // can be added without touching the test. The sets of charsets and encodings must be complete:
    // three each.
    void seed_coversTheCasesLaterWorkNeeds()
    {
        int flagged = 0, undated = 0, withoutId = 0, heavy = 0, old = 0;
        QSet<QByteArray> charsets, encodings;
        QHash<QString, int> copies;
        for (const AccountRecord& a : m_store->accounts()) {
            for (const FolderRecord& f : m_store->folders(a.name)) {
                if (f.isContainer)
                    continue;
                for (const MessageRecord& r : m_store->messages(a.name, f.path)) {
                    const QByteArray raw = m_store->rawMessage(a.name, f.path, r);
                    flagged += r.flagged;
                    undated += !r.dateReceived;
                    withoutId += r.messageId.isEmpty();
                    heavy += raw.size() > 3000000;
                    // The date is optional and is tested before it is used. Old means more than
                    // 730 days before the fixed time.
                    old += r.dateReceived && r.dateReceived->daysTo(now) > 2 * 365;
                    // The key includes account and folder, so a count above 1 means the same
                    // Message-ID twice within one folder; a copy in another folder does not count.
                    if (!r.messageId.isEmpty())
                        ++copies[a.name + f.path + r.messageId];
                    // The text is lowered before the search, but only the unquoted form
                    // charset=utf-8 matches, not charset="utf-8".
                    for (const char* c : {"utf-8", "iso-8859-1", "windows-1252"})
                        if (raw.toLower().contains(QByteArray(QByteArray("charset=") + c)))
                            charsets.insert(c);
                    for (const char* e : {"quoted-printable", "base64", "8bit"})
                        if (raw.toLower().contains(QByteArray(QByteArray("content-transfer-encoding: ") + e)))
                            encodings.insert(e);
                }
            }
        }
        QVERIFY(flagged >= 3);
        QVERIFY(undated >= 1);
        QVERIFY(withoutId >= 1);
        QVERIFY(heavy >= 3);
        QVERIFY(old >= 3);
        // Iterating a QHash yields its values, here the counts, not the keys.
        QVERIFY(std::any_of(copies.cbegin(), copies.cend(), [](int n) { return n > 1; }));
        QCOMPARE(charsets.size(), 3);
        QCOMPARE(encodings.size(), 3);
        QVERIFY(m_store->hasFolder(QStringLiteral("Gmail perso"), QStringLiteral("[Gmail]/Corbeille")));
        QVERIFY(
            m_store->hasFolder(QStringLiteral("Atelier Lumeroc"), QStringLiteral("Projets/Clients/Océane")));
        QVERIFY(!m_store->selection().application.isEmpty());
    }

    void seed_everyFolderReadsWithPythonsMaildir()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // Maps each folder's path below the store root to its message count. The script returns
        // the same shape, so the two objects can be compared whole, whatever the order of their
        // keys.
        QJsonObject expected;
        for (const AccountRecord& a : m_store->accounts()) {
            for (const FolderRecord& f : m_store->folders(a.name)) {
                if (!f.isContainer)
                    expected.insert(a.directory + QLatin1Char('/') + f.path,
                                    m_store->messages(a.name, f.path).size());
            }
        }
        QProcess reader;
        // With create=False a missing folder raises an error instead of being created and counted
        // as 0. Reading the Subject makes the policy parse that header, so one it cannot parse
        // ends the script with a non-zero exit code.
        reader.start(python,
                     {QStringLiteral("-c"),
                      QStringLiteral(
                          "import sys, os, json, mailbox, email\n"
                          "from email import policy\n"
                          "root = sys.argv[1]; counts = {}\n"
                          "for rel in json.loads(sys.stdin.read()):\n"
                          "    box = mailbox.Maildir(os.path.join(root, rel), create=False)\n"
                          "    n = 0\n"
                          "    for key in box.iterkeys():\n"
                          "        m = email.message_from_bytes(box.get_bytes(key), policy=policy.default)\n"
                          "        str(m['Subject']); n += 1\n"
                          "    counts[rel] = n\n"
                          "print(json.dumps(counts))\n"),
                      m_store->root()});
        QVERIFY(reader.waitForStarted(30000));
        reader.write(QJsonDocument(QJsonArray::fromStringList(expected.keys())).toJson());
        // The script reads its input up to end of file, so without this it would wait until the
        // time limit.
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        QCOMPARE(QJsonDocument::fromJson(reader.readAllStandardOutput()).object(), expected);
    }

    void generate_addsDeterministicBulkFolder()
    {
        const QList<qint64> ids = SampleStore::generate(*m_store, QStringLiteral("Atelier Lumeroc"),
                                                        QStringLiteral("Bench/Gros"), 500, now, 5);
        QCOMPARE(ids.size(), 500);
        const QList<MessageRecord> listed =
            m_store->messages(QStringLiteral("Atelier Lumeroc"), QStringLiteral("Bench/Gros"));
        QCOMPARE(listed.size(), 500);
        QVERIFY(listed.first().dateReceived >= listed.last().dateReceived);
    }

    void tool_selectsByMessageIdFromAShell()
    {
        if (!QFileInfo::exists(tool()))
            QSKIP("corvelle-mail is not built");
        QProcess p;
        p.start(tool(), {QStringLiteral("--store"), m_store->root(), QStringLiteral("select"),
                         QStringLiteral("--viewer"), QStringLiteral("2"), QStringLiteral("--message-id"),
                         QStringLiteral("b64@gmail.example")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // The tool ran in another process, so this also shows that the selection goes through the
        // files of the store. Viewer 2 on the command line is index 1 here.
        const Selection s = m_store->selection();
        QCOMPARE(s.viewers.size(), 2);
        QVERIFY(s.viewers.at(1));
        QCOMPARE(s.viewers.at(1)->size(), 2); // in the inbox and in "All mail"
    }

    // Seeding writes the account list: it never goes over a store or a plain Maildir tree.
    void tool_seedsOnlyAnAbsentOrEmptyFolder_data()
    {
        // Exit code 1 stands for a refusal and 0 for a store that was written.
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("exitCode");
        QTest::addRow("seeded store") << QStringLiteral("store") << 1;
        QTest::addRow("plain Maildir tree") << QStringLiteral("plain") << 1;
        QTest::addRow("empty folder") << QStringLiteral("empty") << 0;
        QTest::addRow("absent folder") << QStringLiteral("absent") << 0;
    }
    void tool_seedsOnlyAnAbsentOrEmptyFolder()
    {
        QFETCH(QString, existing);
        QFETCH(int, exitCode);
        if (!QFileInfo::exists(tool()))
            QSKIP("corvelle-mail is not built");
        QTemporaryDir scratch;
        // The "store" row keeps this value: the shared store is the target, and the refusal is
        // what keeps it intact.
        QString root = m_store->root();
        if (existing == QLatin1String("plain")) {
            root = scratch.path();
            for (const char* sub : {"Compte/cur", "Compte/new", "Compte/tmp"})
                QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
        } else if (existing == QLatin1String("empty")) {
            root = scratch.path();
        } else if (existing == QLatin1String("absent")) {
            // Only the path is made up; the tool has to create the folder.
            root = scratch.filePath(QStringLiteral("new-store"));
        }
        QProcess p;
        p.start(tool(), {QStringLiteral("--store"), root, QStringLiteral("seed")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), exitCode);
        // A refusal must come before anything is written, so no metadata folder may appear in the
        // tree.
        if (existing == QLatin1String("plain"))
            QVERIFY(!QFileInfo::exists(root + QStringLiteral("/.corvelle")));
        // Opens the path anew to read what the tool wrote.
        if (exitCode == 0)
            QVERIFY(!MailStore(root).accounts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSampleStore)
#include "tst_SampleStore.moc"
