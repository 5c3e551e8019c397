#include "Core/Support/FileSaves.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Corvelle;
using FileSaves::Failure;
using FileSaves::Links;
using FileSaves::ReadResult;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a save may leave behind: only the files the test put there.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// What may sit at a path instead of a regular file: the path is made to hold it, `outside` is a
// regular file outside the folder that a link may lead to.
enum class Occupant
{
    linkToOutside,
    danglingLink,
    linkToZeroDevice,
    fifo,
    folder
};

void occupy(Occupant occupant, const QString& path, const QString& outside)
{
    const QByteArray name = QFile::encodeName(path);
    switch (occupant) {
    case Occupant::linkToOutside:
        QVERIFY(QFile::link(outside, path));
        break;
    case Occupant::danglingLink:
        QVERIFY(QFile::link(outside + QStringLiteral(".gone"), path));
        break;
    case Occupant::linkToZeroDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Occupant::fifo:
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        break;
    case Occupant::folder:
        QVERIFY(QDir().mkpath(path));
        break;
    }
}

void addOccupantRows()
{
    QTest::addColumn<Occupant>("occupant");
    QTest::addRow("link to a file outside") << Occupant::linkToOutside;
    QTest::addRow("dangling link") << Occupant::danglingLink;
    QTest::addRow("link to the zero device") << Occupant::linkToZeroDevice;
    QTest::addRow("fifo") << Occupant::fifo;
    QTest::addRow("folder") << Occupant::folder;
}

} // namespace

class TestFileSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_replacesTheFileWithEveryByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index"));
        writeFile(path, "old");
        const QByteArray bytes(100000, 'x');
        const auto failure =
            FileSaves::save(path, bytes, {Links::refuse, QFileDevice::ReadOwner | QFileDevice::WriteOwner});
        QVERIFY2(!failure, qPrintable(failure ? failure->describe() : QString()));
        QCOMPARE(contents(path), bytes);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    // A write that fails for want of room leaves the old file whole and says why: both when the write
    // itself fails and when only the flush of Qt's buffer does (the write smaller than the buffer, the
    // case QSaveFile::commit() alone reports as success).
    void save_keepsTheOldFileWhenTheDiskIsFull_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addRow("larger than the buffer") << qsizetype(40000);
        QTest::addRow("smaller than the buffer") << qsizetype(12000);
    }
    void save_keepsTheOldFileWhenTheDiskIsFull()
    {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index"));
        writeFile(path, "old contents");
        std::optional<Failure> failure;
        {
            const FileSizeLimit limit(8192);
            QVERIFY(limit.active());
            failure = FileSaves::save(path, QByteArray(size, 'y'));
        }
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::system);
        QCOMPARE(failure->path, path);
        QVERIFY2(failure->reason.contains(QStringLiteral("too large")), qPrintable(failure->reason));
        QVERIFY(failure->describe().startsWith(path + QStringLiteral(": ")));
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    void save_saysWhyAFolderRefusesTheFile()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index"));
        writeFile(path, "old");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const std::optional<Failure> failure = FileSaves::save(path, "new");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::system);
        QVERIFY2(failure->reason.contains(QStringLiteral("ermission denied")), qPrintable(failure->reason));
        QCOMPARE(contents(path), QByteArray("old"));
    }

    // Nothing but a regular file at the path is ever replaced, and nothing it leads to is touched.
    void save_refusesAnythingButARegularFile_data() { addOccupantRows(); }
    void save_refusesAnythingButARegularFile()
    {
        QFETCH(Occupant, occupant);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("profile"));
        writeFile(outside, "outside");
        const QString path = dir.filePath(QStringLiteral("index"));
        occupy(occupant, path, outside);
        if (QTest::currentTestFailed())
            return;

        const std::optional<Failure> failure = FileSaves::save(path, "store text");
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::notRegular);
        QCOMPARE(failure->describe(), path + QStringLiteral(" is not a regular file"));
        QCOMPARE(contents(outside), QByteArray("outside"));
        QCOMPARE(entries(elsewhere.path()), QStringList{QStringLiteral("profile")});
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    // A link followed on purpose replaces the file it leads to, and nothing else.
    void save_followsALinkOnlyWhenAsked()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("kept-elsewhere.json"));
        writeFile(target, "{}");
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        QVERIFY(QFile::link(target, path));
        const auto saved = FileSaves::save(path, "{\"a\": 1}", {Links::follow, std::nullopt});
        QVERIFY2(!saved, qPrintable(saved ? saved->describe() : QString()));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(contents(target), QByteArray("{\"a\": 1}"));

        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, dir.filePath(QStringLiteral("to-fifo"))));
        const std::optional<Failure> failure =
            FileSaves::save(dir.filePath(QStringLiteral("to-fifo")), "x", {Links::follow, std::nullopt});
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::notRegular);
    }

    // The device QSettings hands its writer: a false answer keeps QSettings from committing.
    void writeFully_failsWhenTheBytesDoNotReachTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(path, "{\"kept\": true}");
        QString reason;
        {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const FileSizeLimit limit(4096);
            QVERIFY(!FileSaves::writeFully(file, QByteArray(10506, ' '), &reason));
        }
        QVERIFY2(reason.contains(QStringLiteral("too large")), qPrintable(reason));
        QCOMPARE(contents(path), QByteArray("{\"kept\": true}"));

        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(FileSaves::writeFully(file, "{}", &reason));
        QVERIFY(file.commit());
        QCOMPARE(contents(path), QByteArray("{}"));
    }

    void readRegular_readsARegularFileWithinItsBound()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ids"));
        writeFile(path, QByteArray(5000, '7'));
        const ReadResult whole = FileSaves::readRegular(path, 5000);
        QVERIFY(whole.ok());
        QCOMPARE(whole.bytes, QByteArray(5000, '7'));

        const ReadResult over = FileSaves::readRegular(path, 4999);
        QCOMPARE(over.status, ReadResult::Status::failed);
        QCOMPARE(over.failure.kind, Failure::Kind::tooLarge);
        QVERIFY(over.bytes.isEmpty());

        const ReadResult missing = FileSaves::readRegular(dir.filePath(QStringLiteral("none")), 10);
        QCOMPARE(missing.status, ReadResult::Status::missing);
        const ReadResult underAFile =
            FileSaves::readRegular(dir.filePath(QStringLiteral("ids/below")), 10, Links::follow);
        QCOMPARE(underAFile.status, ReadResult::Status::missing);
    }

    // Never blocks on a pipe, never reads a device, never opens a folder, never goes through a link of
    // the store's own; a link followed on purpose reads the regular file it leads to and nothing else.
    void readRegular_refusesAnythingButARegularFile_data() { addOccupantRows(); }
    void readRegular_refusesAnythingButARegularFile()
    {
        QFETCH(Occupant, occupant);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        writeFile(outside, "outside");
        const QString path = dir.filePath(QStringLiteral("index"));
        occupy(occupant, path, outside);
        if (QTest::currentTestFailed())
            return;

        const ReadResult refused = FileSaves::readRegular(path, 1 << 20);
        QCOMPARE(refused.status, ReadResult::Status::failed);
        QCOMPARE(refused.failure.kind, Failure::Kind::notRegular);
        QCOMPARE(refused.failure.path, path);

        const ReadResult followed = FileSaves::readRegular(path, 1 << 20, Links::follow);
        switch (occupant) {
        case Occupant::linkToOutside:
            QVERIFY(followed.ok());
            QCOMPARE(followed.bytes, QByteArray("outside"));
            break;
        case Occupant::danglingLink:
            QCOMPARE(followed.status, ReadResult::Status::missing);
            break;
        default:
            QCOMPARE(followed.status, ReadResult::Status::failed);
            QCOMPARE(followed.failure.kind, Failure::Kind::notRegular);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileSaves)
#include "tst_FileSaves.moc"
