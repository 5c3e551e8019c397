#include "MailStoreTestSupport.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/StoreMetadata.h"
#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>

using namespace MailStoreTests;

namespace {

const QString account = QStringLiteral("Travail / Pro");
const QString inbox = QStringLiteral("INBOX");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The files the store keeps for itself beside the messages: each folder's index, the id counter, the
// selection and the store's own description.
class TestMailStoreOwnFiles : public MailStoreTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeStore(); }

    // A save the disk cannot take (here a file-size limit, which fails a write as a full disk does)
    // leaves the old file exactly as it was, leaves no temporary file beside it, and the error says
    // which save failed and why, in the system's own words.
    void save_onAFullDiskKeepsTheOldFileAndNamesTheCause_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("folder index") << QStringLiteral("index");
        QTest::addRow("id counter") << QStringLiteral("ids");
        QTest::addRow("selection") << QStringLiteral("selection");
    }
    void save_onAFullDiskKeepsTheOldFileAndNamesTheCause()
    {
        QFETCH(QString, file);
        QList<NewMessage> many;
        for (int i = 0; i < 40; ++i)
            many.append(newMessage(QByteArray::number(i) + "@x", "message " + QByteArray::number(i)));
        m_store->addMessages(account, inbox, many);
        // Ids as a viewer may keep them, more than the limit below holds.
        Selection selection;
        for (qint64 id = 1; id <= 300; ++id)
            selection.application.append(id);
        m_store->setSelection(selection);
        const QString inboxDir = m_store->folderDirectory(account, inbox);
        // A message that arrived behind the store's back: the next listing indexes it.
        writeFile(inboxDir + QStringLiteral("/new/1700000100.arrived.host"), message("late@x", "late"));

        QString path;
        QString expected;
        std::function<void()> save;
        // The lock file and every file but the one saved stay below the limit.
        rlim_t limit = 1024;
        if (file == QLatin1String("index")) {
            path = inboxDir + QStringLiteral("/.corvelle-index");
            expected = QStringLiteral("cannot write the folder index in ") + inboxDir;
            save = [this] { m_store->messages(account, inbox); };
        } else if (file == QLatin1String("ids")) {
            path = m_store->metadataDir() + QStringLiteral("/ids");
            expected = QStringLiteral("cannot write ") + path;
            // The counter is a few bytes, smaller than any lock file: it is saved here without the lock.
            limit = 0;
            save = [this] {
                StoreMetadata::IdAllocator ids(m_store->root(), m_store->metadataDir());
                ids.next();
                ids.commit();
            };
        } else {
            path = m_store->metadataDir() + QStringLiteral("/selection.json");
            expected = QStringLiteral("cannot write ") + path;
            save = [this, selection] {
                Selection fewer = selection;
                fewer.application.removeLast();
                m_store->setSelection(fewer);
            };
        }
        const QByteArray before = readAll(path);
        QVERIFY(before.size() > qsizetype(limit));
        const QStringList beside = entries(QFileInfo(path).path());

        std::optional<StoreError> error;
        {
            const FileSizeLimit full(limit);
            error = Testing::errorOf<StoreError>(save);
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(error->message(),
                 expected + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(readAll(path), before);
        QCOMPARE(entries(QFileInfo(path).path()), beside);

        // With room again the same save goes through.
        save();
        QVERIFY(readAll(path) != before);
        QCOMPARE(m_store->messages(account, inbox).size(), 41);
    }
};

QTEST_GUILESS_MAIN(TestMailStoreOwnFiles)
#include "tst_MailStoreOwnFiles.moc"
