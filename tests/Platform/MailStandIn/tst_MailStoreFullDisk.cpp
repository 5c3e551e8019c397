#include "MailStoreTestSupport.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MessageText.h"
#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"

#include <QDirIterator>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace MailStoreTests;

namespace {

const QString account = QStringLiteral("Travail / Pro");
const QString inbox = QStringLiteral("INBOX");
const QString clients = QStringLiteral("Projets/2024/Clients");
const QString trash = QStringLiteral("Corbeille");

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A message of about `size` bytes under its own Message-ID.
NewMessage sized(const QByteArray& id, int size)
{
    NewMessage m = newMessage(id, id);
    m.raw += QByteArray(std::max(0, size - int(m.raw.size()) - 2), 'x') + "\r\n";
    return m;
}

QString messageIdOf(const NewMessage& m)
{
    return MessageText::messageId(MessageText::headerBlock(m.raw));
}

// What a command that writes is asked to do in the tests below.
enum class Command
{
    add,      // a batch appended at the end of the inbox, as seeding a folder does
    delivery, // one new message on top of the inbox, as the stand-in delivers new mail
    move,     // messages of the inbox to another folder
    trash     // messages of the inbox to the account's trash
};

// How the disk fails while the command runs.
enum class Disk
{
    fileSizeLimit, // no file may grow past `limit` bytes: writes fail as on a full disk
    readOnly       // every folder of the store is read-only
};

struct Listed
{
    QString folder;
    MessageRecord record;
};

// Every message of the account's folders.
QList<Listed> everyMessage(const MailStore& store)
{
    QList<Listed> out;
    for (const FolderRecord& f : store.folders(account)) {
        if (f.isContainer)
            continue;
        for (const MessageRecord& r : store.messages(account, f.path))
            out.append(Listed{f.path, r});
    }
    return out;
}

// The same by Message-ID: each test message has its own.
QHash<QString, Listed> byMessageId(const QList<Listed>& listed)
{
    QHash<QString, Listed> out;
    for (const Listed& l : listed)
        out.insert(l.record.messageId, l);
    return out;
}

// Sets every folder of the tree to `mode`, the root included.
void setFolderModes(const QString& root, QFile::Permissions mode)
{
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList dirs{root};
    while (it.hasNext())
        dirs.append(it.next());
    for (const QString& dir : dirs)
        QFile::setPermissions(dir, mode);
}

const QFile::Permissions readOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions writableFolder = readOnlyFolder | QFile::WriteOwner;

// How many messages the report says were added or moved: "12 messages added to …", "3 of 5 messages
// added to …", "1 message moved to …"; none when it starts otherwise ("cannot …").
int claimedCount(const QString& report)
{
    static const QRegularExpression done(
        QStringLiteral("^(\\d+)(?: of \\d+)? messages? (?:added|moved) to "));
    const QRegularExpressionMatch m = done.match(report);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Disk)

// The store's commands on a full or read-only disk: what they report is what they did, the failure
// names its cause as the system words it, no message is lost or half written, and once the disk has
// room again every message has one id of its own and the messages listed before keep theirs.
class TestMailStoreFullDisk : public MailStoreTestCase
{
    Q_OBJECT

    QHash<QString, QByteArray> m_raw; // every message given to the store, by Message-ID

    void give(const QString& folder, const QList<NewMessage>& messages)
    {
        for (const NewMessage& m : messages)
            m_raw.insert(messageIdOf(m), m.raw);
        m_store->addMessages(account, folder, messages);
    }

private Q_SLOTS:
    void init()
    {
        makeStore();
        m_raw.clear();
        m_store->createFolder(account, trash);
        QList<NewMessage> older;
        for (int i = 0; i < 30; ++i)
            older.append(sized("old-" + QByteArray::number(i) + "@x", 200));
        give(inbox, older);
        give(trash, {sized("trashed-1@x", 200), sized("trashed-2@x", 200)});
    }

    void command_reportsWhatItDid_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<qint64>("limit");     // with Disk::fileSizeLimit
        QTest::addColumn<QList<int>>("sizes"); // of the messages added, or how many move (their count)
        QTest::addColumn<bool>("fails");       // whether the command reports a failure
        QTest::addColumn<int>("errorNumber");  // the cause its report names

        // A lock file no longer fits: nothing can change, and the report says why.
        const QList<int> one{200};
        const QList<int> twenty(20, 200);
        for (const auto& [name, command] : {std::pair{"add", Command::add},
                                            {"delivery", Command::delivery},
                                            {"move", Command::move},
                                            {"trash", Command::trash}}) {
            const QList<int> sizes = command == Command::delivery ? one : twenty;
            QTest::addRow("%s, full from the start", name)
                << command << Disk::fileSizeLimit << qint64(64) << sizes << true << EFBIG;
            // The messages fit, or are only renamed, but the folder's index (over 30 lines) does not.
            QTest::addRow("%s, the index does not fit", name)
                << command << Disk::fileSizeLimit << qint64(1024) << sizes << true << EFBIG;
            QTest::addRow("%s, read-only", name)
                << command << Disk::readOnly << qint64(0) << sizes << true << EACCES;
        }
        // No message fits: none is added, none half written.
        QTest::addRow("add, no message fits")
            << Command::add << Disk::fileSizeLimit << qint64(1024) << QList<int>{3000, 3000} << true << EFBIG;
        QTest::addRow("delivery, the message does not fit")
            << Command::delivery << Disk::fileSizeLimit << qint64(1024) << QList<int>{3000} << true << EFBIG;
        // The batch stops at the first message that does not fit; those before it are in the folder.
        QTest::addRow("add, the third message does not fit")
            << Command::add << Disk::fileSizeLimit << qint64(1024) << QList<int>{200, 200, 3000, 200} << true
            << EFBIG;
        // The same where the index takes the two messages written: the batch still did not add them all.
        QTest::addRow("add, the third message does not fit, the index does")
            << Command::add << Disk::fileSizeLimit << qint64(8192) << QList<int>{200, 200, 10000, 200} << true
            << EFBIG;
        // Three lines fit in the destination's index, the inbox's shorter index does not: the messages
        // moved and are recorded where they are now, which is success.
        QTest::addRow("move, only the destination's index fits")
            << Command::move << Disk::fileSizeLimit << qint64(1024) << QList<int>(3, 0) << false << 0;
        QTest::addRow("trash, only the trash's index fits")
            << Command::trash << Disk::fileSizeLimit << qint64(1024) << QList<int>(3, 0) << false << 0;
    }
    void command_reportsWhatItDid()
    {
        QFETCH(Command, command);
        QFETCH(Disk, disk);
        QFETCH(qint64, limit);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, fails);
        QFETCH(int, errorNumber);
        if (disk == Disk::readOnly && ::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");

        const QHash<QString, Listed> before = byMessageId(everyMessage(*m_store));
        QList<NewMessage> given;
        for (int i = 0; i < sizes.size(); ++i) {
            given.append(sized("new-" + QByteArray::number(i) + "@x", sizes.at(i)));
            m_raw.insert(messageIdOf(given.last()), given.last().raw);
        }
        const QList<MessageRecord> inboxBefore = m_store->messages(account, inbox);
        QList<qint64> leaving;
        for (qsizetype i = 0; i < sizes.size(); ++i)
            leaving.append(inboxBefore.at(i).id);
        const QString destination = command == Command::move ? clients : trash;

        std::optional<StoreError> error;
        {
            std::optional<FileSizeLimit> limited;
            if (disk == Disk::fileSizeLimit)
                limited.emplace(rlim_t(limit));
            else
                setFolderModes(m_store->root(), readOnlyFolder);
            const auto restore = qScopeGuard([&] { setFolderModes(m_store->root(), writableFolder); });
            if (limited)
                QVERIFY(limited->active());
            error = Testing::errorOf<StoreError>([&] {
                switch (command) {
                case Command::add:
                    m_store->addMessages(account, inbox, given, false);
                    break;
                case Command::delivery:
                    m_store->addMessage(account, inbox, given.first());
                    break;
                case Command::move:
                    m_store->moveMessages(account, inbox, leaving, account, clients);
                    break;
                case Command::trash:
                    m_store->deleteMessages(account, inbox, leaving);
                    break;
                }
            });
        }
        QCOMPARE(bool(error), fails);
        const QString report = error ? error->message() : QString();
        if (error)
            QVERIFY2(report.contains(systemText(errorNumber)), qPrintable(report));
        if (disk == Disk::fileSizeLimit && limit < 100)
            QVERIFY2(report.startsWith(QStringLiteral("cannot lock the mail store: ")), qPrintable(report));

        // Room again: what the next listing shows.
        const QList<Listed> listed = everyMessage(*m_store);
        const QHash<QString, Listed> after = byMessageId(listed);
        QCOMPARE(after.size(), listed.size()); // no message listed twice
        QSet<qint64> ids;
        for (const Listed& l : after) {
            QVERIFY2(!ids.contains(l.record.id), qPrintable(QString::number(l.record.id)));
            ids.insert(l.record.id);
            // Whole, as it was given: nothing half written ever lands in a folder.
            QCOMPARE(m_store->rawMessage(account, l.folder, l.record), m_raw.value(l.record.messageId));
        }
        const bool adds = command == Command::add || command == Command::delivery;
        int done = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY2(after.contains(it.key()), qPrintable(QStringLiteral("lost: ") + it.key()));
            const Listed& now = after.value(it.key());
            if (!adds && leaving.contains(it->record.id) && now.folder == destination) {
                ++done;
                continue;
            }
            // Every message the command did not move stays where it was, under its id.
            QCOMPARE(now.folder, it->folder);
            QCOMPARE(now.record.id, it->record.id);
        }
        if (adds) {
            for (const NewMessage& m : given) {
                const QString id = messageIdOf(m);
                if (after.contains(id)) {
                    QCOMPARE(after.value(id).folder, inbox);
                    ++done;
                }
            }
        }
        QCOMPARE(after.size(), before.size() + (adds ? done : 0));
        // The report tells how many were added or moved: all of them when it reports no failure.
        QCOMPARE(error ? claimedCount(report) : int(sizes.size()), done);
        // Nothing stays in tmp/.
        for (const FolderRecord& f : m_store->folders(account)) {
            if (!f.isContainer)
                QCOMPARE(
                    QDir(m_store->folderDirectory(account, f.path) + QStringLiteral("/tmp"))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                    QStringList());
        }
    }

    // The command-line tool says what seeding a folder did, the cause ending its message: never "50
    // messages added" (exit 0) for messages whose ids the next listing gives afresh.
    void tool_seedSaysWhatItAdded_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("said");
        QTest::addRow("full from the start") << qint64(64) << QStringLiteral("cannot lock the mail store: ");
        QTest::addRow("the index does not fit")
            << qint64(2048) << QStringLiteral("50 messages added to INBOX, but ");
    }
    void tool_seedSaysWhatItAdded()
    {
        QFETCH(qint64, limit);
        QFETCH(QString, said);
        const QString tool =
            qEnvironmentVariable("CORVELLE_BINARY_DIR") + QStringLiteral("/src/corvelle-mail");
        if (!QFileInfo::exists(tool))
            QSKIP("corvelle-mail is not built");
        const QList<MessageRecord> before = m_store->messages(account, inbox);
        QProcess p;
        {
            // The tool inherits the limit, and SIGXFSZ ignored.
            const FileSizeLimit limited{rlim_t(limit)};
            QVERIFY(limited.active());
            p.start(tool, {QStringLiteral("--store"), m_store->root(), QStringLiteral("seed"),
                           QStringLiteral("--account"), account, QStringLiteral("--folder"), inbox,
                           QStringLiteral("--count"), QStringLiteral("50")});
            QVERIFY(p.waitForStarted(60000));
        }
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(out, QString());
        QVERIFY2(err.startsWith(QStringLiteral("corvelle-mail: ") + said), qPrintable(err));
        QVERIFY2(err.contains(systemText(EFBIG)), qPrintable(err));

        const QList<MessageRecord> after = m_store->messages(account, inbox);
        QCOMPARE(after.size(), before.size() + claimedCount(err.mid(err.indexOf(QLatin1Char(' ')) + 1)));
        QSet<qint64> ids;
        for (const MessageRecord& r : after)
            ids.insert(r.id);
        QCOMPARE(ids.size(), after.size());
        QHash<qint64, QString> kept;
        for (const MessageRecord& r : after)
            kept.insert(r.id, r.messageId);
        for (const MessageRecord& r : before)
            QCOMPARE(kept.value(r.id), r.messageId);
    }
};

QTEST_GUILESS_MAIN(TestMailStoreFullDisk)
#include "tst_MailStoreFullDisk.moc"
