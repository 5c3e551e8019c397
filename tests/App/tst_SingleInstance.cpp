#include "App/SingleInstance.h"
#include "support/HangBound.h"
#include "support/LockFileTexts.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Corvelle;

// Every process here, this one and its children, finds the instance in a private runtime folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_runtime;

    static QProcessEnvironment childEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // Starts the real program with `arguments`; returns once it ended (the event loop runs meanwhile,
    // so an instance in this process can answer it).
    static bool runCorvelle(const QStringList& arguments, int& exitCode, QString* errors = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(childEnvironment());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(CORVELLE_PROGRAM), arguments);
        if (!process.waitForStarted(Testing::hangBoundMs) || !finished.wait(Testing::hangBoundMs))
            return false;
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (errors)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return true;
    }

    // Sets the environment variable `name` to `path` until the returned guard ends.
    [[nodiscard]] static auto environmentSet(const char* name, const QString& path)
    {
        const QByteArray saved = qgetenv(name);
        qputenv(name, QFile::encodeName(path));
        return qScopeGuard([name, saved] { qputenv(name, saved); });
    }

    // A later launch with one URL ends with 0, and `instance` hears the URL.
    static void hearsALaunch(SingleInstance& instance)
    {
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        int exitCode = -1;
        QVERIFY(runCorvelle({QStringLiteral("corvelle://compose")}, exitCode));
        QCOMPARE(exitCode, 0);
        QCOMPARE(urls.count(), 1);
    }

    static QFileDevice::Permissions permissionsOf(const QString& path)
    {
        return QFileInfo(path).permissions();
    }

    static bool openToOthers(const QString& path)
    {
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        return (QFileInfo(path).permissions() & others) != 0;
    }

private Q_SLOTS:
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    }

    void defaultLocation_isInThePrivateRuntimeFolder()
    {
        const SingleInstance::Location location = SingleInstance::defaultLocation();
        QCOMPARE(QFileInfo(location.socketPath).absolutePath(), m_runtime->path());
        QCOMPARE(QFileInfo(location.lockPath).absolutePath(), m_runtime->path());
    }

    // A runtime folder that is missing, not a folder, or only a link to one is not used: the instance
    // lives in a private folder of ours under the temporary folder, and a later process finds it there.
    void unusableRuntimeFolder_fallsBackToAPrivateTemporaryFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("missing") << QStringLiteral("missing");
        QTest::addRow("a file") << QStringLiteral("file");
        QTest::addRow("a link to a folder") << QStringLiteral("link");
    }
    void unusableRuntimeFolder_fallsBackToAPrivateTemporaryFolder()
    {
        QFETCH(QString, kind);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString runtime = temp.filePath(QStringLiteral("runtime"));
        if (kind == QLatin1String("file")) {
            QFile file(runtime);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(m_runtime->path(), runtime));
        }
        const auto tempFolder = environmentSet("TMPDIR", temp.path());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

        const SingleInstance::Location location = SingleInstance::defaultLocation();
        const QString fallback = temp.filePath(QStringLiteral("runtime-%1").arg(::getuid()));
        QCOMPARE(QFileInfo(location.socketPath).absolutePath(), fallback);
        QVERIFY(!openToOthers(fallback));

        SingleInstance instance(location);
        QVERIFY2(instance.claim({}) == SingleInstance::Claim::primary, qPrintable(instance.errorString()));
        QVERIFY2(instance.listen(), qPrintable(instance.errorString()));
        hearsALaunch(instance);
    }

    // A runtime folder of ours that others may enter is not used, and its mode is not ours to change.
    void runtimeFolderOpenToOthers_isLeftAsItIsAndNotUsed()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const auto tempFolder = environmentSet("TMPDIR", temp.path());
        const auto open = QFileDevice::Permissions(0x7755);
        QVERIFY(QFile::setPermissions(m_runtime->path(), open));

        const QString folder = QFileInfo(SingleInstance::defaultLocation().lockPath).absolutePath();
        QCOMPARE(permissionsOf(m_runtime->path()), open);
        QCOMPARE(folder, temp.filePath(QStringLiteral("runtime-%1").arg(::getuid())));
        QVERIFY(!openToOthers(folder));
    }

    // "<temp>/runtime-<uid>" that someone else made, or that is open to others, is neither used nor
    // changed: the instance lives in a private folder in the user's cache folder, the same for every
    // launch, so a later process still finds it. When that is taken too, a fresh private folder.
    void fallbackFolderNotOurs_isLeftAsItIsAndAnotherPrivateFolderIsUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cacheTaken");
        QTest::addRow("another user's") << QStringLiteral("other") << false;
        QTest::addRow("open to others") << QStringLiteral("open") << false;
        QTest::addRow("a file") << QStringLiteral("file") << false;
        QTest::addRow("open to others, and the cache folder too") << QStringLiteral("open") << true;
    }
    void fallbackFolderNotOurs_isLeftAsItIsAndAnotherPrivateFolderIsUsed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cacheTaken);
        QTemporaryDir temp;
        QTemporaryDir cache;
        QVERIFY(temp.isValid() && cache.isValid());
        const auto tempFolder = environmentSet("TMPDIR", temp.path());
        const auto cacheFolder = environmentSet("XDG_CACHE_HOME", cache.path());
        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = temp.filePath(QStringLiteral("runtime-%1").arg(::getuid()));
        if (kind == QLatin1String("file")) {
            QFile file(fallback);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(fallback));
            if (kind == QLatin1String("other")) {
                if (::getuid() != 0)
                    QSKIP("Making a folder another user's needs root");
                QVERIFY(::chown(QFile::encodeName(fallback).constData(), 65534, 65534) == 0);
                QVERIFY(QFile::setPermissions(fallback, QFileDevice::Permissions(0x7700)));
            } else {
                QVERIFY(QFile::setPermissions(fallback, QFileDevice::Permissions(0x7777)));
            }
        }
        const QFileDevice::Permissions before = permissionsOf(fallback);
        const QString cacheRuntime = cache.filePath(QStringLiteral("com.lumeroc.Corvelle/runtime"));
        if (cacheTaken) {
            QVERIFY(QDir().mkpath(cacheRuntime));
            QVERIFY(QFile::setPermissions(cacheRuntime, QFileDevice::Permissions(0x7777)));
        }

        const SingleInstance::Location location = SingleInstance::defaultLocation();
        const QString folder = QFileInfo(location.lockPath).absolutePath();
        QCOMPARE(permissionsOf(fallback), before);
        QVERIFY(!folder.isEmpty());
        QVERIFY(folder != fallback);
        QVERIFY(!openToOthers(folder));
        if (cacheTaken) {
            QCOMPARE(permissionsOf(cacheRuntime), QFileDevice::Permissions(0x7777));
            QCOMPARE(QFileInfo(folder).absolutePath(), temp.path());
            return;
        }
        QCOMPARE(folder, cacheRuntime);

        SingleInstance instance(location);
        QVERIFY2(instance.claim({}) == SingleInstance::Claim::primary, qPrintable(instance.errorString()));
        QVERIFY2(instance.listen(), qPrintable(instance.errorString()));
        hearsALaunch(instance);
    }

    // A runtime folder whose path is too long to name a socket is passed over; when the instance's
    // socket cannot be named at all, a later launch says so at once rather than waiting for an answer.
    void runtimePathTooLongForASocket()
    {
        QTemporaryDir temp;
        const auto tempFolder = environmentSet("TMPDIR", temp.path());
        const QString longFolder = m_runtime->filePath(QString(120, QLatin1Char('r')));
        QVERIFY(QDir().mkdir(longFolder));
        QVERIFY(QFile::setPermissions(longFolder, QFileDevice::Permissions(0x7700)));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(longFolder));
        QCOMPARE(QFileInfo(SingleInstance::defaultLocation().lockPath).absolutePath(),
                 temp.filePath(QStringLiteral("runtime-%1").arg(::getuid())));

        const SingleInstance::Location location{longFolder + QStringLiteral("/s"),
                                                longFolder + QStringLiteral("/l")};
        SingleInstance first(location);
        QVERIFY(first.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(!first.listen());
        QVERIFY(first.errorString().contains(QStringLiteral("trop long")));
        SingleInstance second(location);
        QVERIFY(second.claim({QStringLiteral("corvelle://compose")}) == SingleInstance::Claim::failed);
        QVERIFY2(second.errorString().contains(QStringLiteral("trop long pour une prise locale")),
                 qPrintable(second.errorString()));
    }

    // More URLs, or a longer one, than the running instance takes: the later launch says that its
    // request was refused, and the running instance opens none of them.
    void requestBeyondTheBounds_isRefusedAndSaidSo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QStringList many;
        for (int i = 0; i <= SingleInstance::maxUrls; ++i)
            many.append(QStringLiteral("corvelle://compose/%1").arg(i));
        QTest::addRow("65 URLs") << many;
        QTest::addRow("one URL over 64 KB") << QStringList{
            QStringLiteral("corvelle://compose/") + QString(SingleInstance::maxUrlBytes, QLatin1Char('a'))};
    }
    void requestBeyondTheBounds_isRefusedAndSaidSo()
    {
        QFETCH(QStringList, arguments);
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        int exitCode = -1;
        QString errors;
        QVERIFY(runCorvelle(arguments, exitCode, &errors));
        QCOMPARE(exitCode, 1);
        QVERIFY2(errors.contains(QStringLiteral("a refusé cette demande")), qPrintable(errors));
        QCOMPARE(urls.count(), 0);
    }

    // Idle connections up to the descriptor limit and beyond: the instance keeps listening and answers
    // the next launch once they are gone.
    void connectionsBeyondTheDescriptorLimit_doNotEndListening()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        const QString socketPath = SingleInstance::defaultLocation().socketPath;

        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
        int highest = 0;
        for (const QFileInfo& entry :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            highest = std::max(highest, entry.fileName().toInt());
        rlimit lowered = saved;
        lowered.rlim_cur = rlim_t(highest + 2 * SingleInstance::maxWaitingClients + 16);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
        std::vector<int> clients;
        const auto cleanUp = qScopeGuard([&] {
            for (int fd : clients)
                ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &saved);
        });
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        bool exhausted = false;
        for (int i = 0; i < int(lowered.rlim_cur) * 2; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) {
                exhausted = true;
                break;
            }
            clients.push_back(fd);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                break;
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        for (int fd : std::exchange(clients, {}))
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        Q_UNUSED(exhausted);

        QVERIFY(QFileInfo::exists(socketPath));
        hearsALaunch(instance);
    }

    void secondProcess_forwardsTheRawUrlTextAndExitsZero()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);

        // QUrl would lower-case the scheme and the host and decode the escapes; the text goes as written.
        const QStringList raw{QStringLiteral("CORVELLE://Compose"),
                              QStringLiteral("corvelle://compose/%41?x=é")};
        int exitCode = -1;
        QVERIFY(runCorvelle(raw, exitCode));
        QCOMPARE(exitCode, 0);
        QCOMPARE(urls.count(), 2);
        QCOMPARE(urls.at(0).first().toString(), raw.at(0));
        QCOMPARE(urls.at(1).first().toString(), raw.at(1));
    }

    void secondProcess_withoutUrl_bringsTheRunningInstanceForward()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy activation(&instance, &SingleInstance::activationRequested);
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        int exitCode = -1;
        QVERIFY(runCorvelle({}, exitCode));
        QCOMPARE(exitCode, 0);
        QCOMPARE(activation.count(), 1);
        QCOMPARE(urls.count(), 0);
    }

    // An instance that has the lock but does not listen yet (starting, or quitting for a relaunch) is
    // waited for rather than taken for a second running instance.
    void secondProcess_waitsForAnInstanceThatIsStillStarting()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QTimer::singleShot(400, &instance, [&instance] { instance.listen(); });
        hearsALaunch(instance);
    }

    void crashedInstance_doesNotBlockTheNextStart()
    {
        QProcess holder;
        holder.setProcessEnvironment(childEnvironment());
        holder.start(QStringLiteral(HOLDER_PROGRAM), QStringList());
        QVERIFY(holder.waitForStarted(Testing::hangBoundMs));
        QByteArray output;
        const auto printed = [&holder, &output](const char* line) {
            output += holder.readAllStandardOutput();
            return output.contains(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(printed("ready\n"), Testing::hangBoundMs);

        // While it runs, a second process reaches it.
        int exitCode = -1;
        QVERIFY(runCorvelle({QStringLiteral("corvelle://compose")}, exitCode));
        QCOMPARE(exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(printed("url corvelle://compose\n"), Testing::hangBoundMs);

        // Killed: its lock file and socket stay behind.
        holder.kill();
        QVERIFY(holder.waitForFinished(Testing::hangBoundMs));
        const SingleInstance::Location location = SingleInstance::defaultLocation();
        QVERIFY(QFileInfo::exists(location.lockPath));
        QVERIFY(QFileInfo::exists(location.socketPath));

        SingleInstance next(location);
        QVERIFY(next.claim({}, std::chrono::milliseconds(0)) == SingleInstance::Claim::primary);
        QVERIFY2(next.listen(), qPrintable(next.errorString()));
        hearsALaunch(next);
    }

    void liveInstanceThatNeverAnswers_failsAfterThePatience()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        SingleInstance second(SingleInstance::defaultLocation());
        QVERIFY(second.claim({}, std::chrono::milliseconds(300)) == SingleInstance::Claim::failed);
        QVERIFY(!second.errorString().isEmpty());
        QVERIFY(!second.isPrimary());
    }

    void oversizedRequest_isRefusedAndDropped()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        QSignalSpy activation(&instance, &SingleInstance::activationRequested);
        QLocalSocket client;
        client.connectToServer(SingleInstance::defaultLocation().socketPath);
        QVERIFY(client.waitForConnected(Testing::hangBoundMs));
        const quint32 hugeCount = qToBigEndian<quint32>(100000);
        client.write(reinterpret_cast<const char*>(&hugeCount), sizeof hugeCount);
        QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
        QVERIFY(disconnected.wait(Testing::hangBoundMs));
        QCOMPARE(client.readAll(), QByteArray("r"));
        QCOMPARE(urls.count() + activation.count(), 0);
    }

    // Where an earlier launch listened is no longer where this one would: the folder passed over then
    // (open to others) is gone now, or the cache folder is too long to name a socket so the last resort
    // was used. The later launch still finds the running instance and never becomes a second one.
    void earlierLaunchInAnotherFolder_isFoundBeforeBecomingPrimary_data()
    {
        QTest::addColumn<bool>("longCache");
        QTest::addRow("the folder open to others is gone at the second launch") << false;
        QTest::addRow("the cache folder is too long for a socket") << true;
    }
    void earlierLaunchInAnotherFolder_isFoundBeforeBecomingPrimary()
    {
        QFETCH(bool, longCache);
        QTemporaryDir temp;
        QTemporaryDir cache;
        QVERIFY(temp.isValid() && cache.isValid());
        const QString cacheHome = longCache ? cache.filePath(QString(110, QLatin1Char('c'))) : cache.path();
        QVERIFY(QDir().mkpath(cacheHome));
        const auto tempFolder = environmentSet("TMPDIR", temp.path());
        const auto cacheFolder = environmentSet("XDG_CACHE_HOME", cacheHome);
        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = temp.filePath(QStringLiteral("runtime-%1").arg(::getuid()));
        QVERIFY(QDir().mkdir(fallback));
        QVERIFY(QFile::setPermissions(fallback, QFileDevice::Permissions(0x7777)));

        const SingleInstance::Location first = SingleInstance::defaultLocation();
        const QString firstFolder = QFileInfo(first.lockPath).absolutePath();
        QVERIFY(firstFolder != fallback);
        SingleInstance instance(first);
        QVERIFY2(instance.claim({}) == SingleInstance::Claim::primary, qPrintable(instance.errorString()));
        QVERIFY2(instance.listen(), qPrintable(instance.errorString()));
        if (!longCache)
            QVERIFY(QDir().rmdir(fallback));

        const SingleInstance::Location second = SingleInstance::defaultLocation();
        if (!longCache) {
            QCOMPARE(QFileInfo(second.lockPath).absolutePath(), fallback);
            QVERIFY(std::any_of(second.elsewhere.cbegin(), second.elsewhere.cend(),
                                [&first](const SingleInstance::Location& place) {
                                    return place.lockPath == first.lockPath;
                                }));
        }
        hearsALaunch(instance);
        // The later launch took no lock of its own.
        if (!longCache)
            QVERIFY(!QFileInfo::exists(second.lockPath));
    }

    // A lock left elsewhere by a process that is gone is no running instance: the launch becomes the
    // running one at its own place.
    void staleLockElsewhere_isNoRunningInstance()
    {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        SingleInstance::Location location = SingleInstance::defaultLocation();
        location.elsewhere = {{other.filePath(QStringLiteral("s")), other.filePath(QStringLiteral("l"))}};
        QFile stale(other.filePath(QStringLiteral("l")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The lock file's format: process id, application name, host name; no process has id 2^22+1.
        stale.write("4194305\nCorvelle\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        SingleInstance instance(location);
        QVERIFY(instance.claim({}, std::chrono::milliseconds(0)) == SingleInstance::Claim::primary);
    }

    // A lock is the running instance's while a holder keeps the file's native lock. One that none keeps,
    // here or where an earlier launch may have listened, is taken over once it has not changed for 5 s:
    // left empty by a crash right after its creation, naming another host, or naming this very process
    // (a relaunch in a fresh process-id namespace gets the crashed instance's id). A lock just written,
    // or one a holder keeps however old, is an instance that does not answer.
    void lockNamingNoLiveInstance_isTakenOnceOld_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("held"); // a holder keeps the file's native lock
        QTest::addColumn<bool>("taken");
        for (const auto& [name, text] : Testing::unnamedLockTexts())
            QTest::addRow("%s, a minute old", name) << text << 60 << false << false << true;
        QTest::addRow("empty, a minute old, elsewhere") << QByteArray() << 60 << true << false << true;
        QTest::addRow("empty, just written") << QByteArray() << 0 << false << false << false;
        QTest::addRow("empty, just written, elsewhere") << QByteArray() << 0 << true << false << false;
        QTest::addRow("this process, a minute old")
            << Testing::lockTextOfThisProcess() << 60 << false << false << true;
        QTest::addRow("this process, a minute old, elsewhere")
            << Testing::lockTextOfThisProcess() << 60 << true << false << true;
        QTest::addRow("this process, an hour old, held")
            << Testing::lockTextOfThisProcess() << 3600 << false << true << false;
        QTest::addRow("this process, an hour old, held, elsewhere")
            << Testing::lockTextOfThisProcess() << 3600 << true << true << false;
    }
    void lockNamingNoLiveInstance_isTakenOnceOld()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, ageSeconds);
        QFETCH(bool, elsewhere);
        QFETCH(bool, held);
        QFETCH(bool, taken);
        QTemporaryDir other;
        QVERIFY(other.isValid());
        SingleInstance::Location location = SingleInstance::defaultLocation();
        location.elsewhere = {{other.filePath(QStringLiteral("s")), other.filePath(QStringLiteral("l"))}};
        const QString lockPath = elsewhere ? location.elsewhere.front().lockPath : location.lockPath;
        QVERIFY(Testing::writeLockFile(lockPath, text, std::chrono::seconds(ageSeconds)));
        QFile holder(lockPath);
        if (held)
            QVERIFY(holder.open(QIODevice::ReadOnly) && ::flock(holder.handle(), LOCK_EX | LOCK_NB) == 0);

        SingleInstance instance(location);
        const SingleInstance::Claim claim = instance.claim({}, std::chrono::milliseconds(300));
        if (taken) {
            QVERIFY2(claim == SingleInstance::Claim::primary, qPrintable(instance.errorString()));
            QVERIFY(instance.isPrimary());
        } else {
            QVERIFY(claim == SingleInstance::Claim::failed);
            QVERIFY(instance.errorString().contains(QStringLiteral("ne répond pas")));
            QFile left(lockPath);
            QVERIFY(left.open(QIODevice::ReadOnly));
            QCOMPARE(left.readAll(), text);
        }
    }

    // A lock path that holds no lock file fails the launch at once, with the path to remove, however
    // long the launch would wait for a running instance (longer than the test's own time limit); the
    // path is left as it is. Where an earlier launch may have listened, such a path is no running
    // instance: the launch becomes the running one.
    void lockPathHoldingNoLockFile_isRefusedAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("elsewhere");
        const auto kinds = Testing::notLockFiles();
        for (int i = 0; i < kinds.size(); ++i) {
            QTest::addRow("%s", kinds.at(i).first) << i << false;
            QTest::addRow("%s, elsewhere", kinds.at(i).first) << i << true;
        }
    }
    void lockPathHoldingNoLockFile_isRefusedAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(bool, elsewhere);
        QTemporaryDir other;
        QVERIFY(other.isValid());
        SingleInstance::Location location = SingleInstance::defaultLocation();
        location.elsewhere = {{other.filePath(QStringLiteral("s")), other.filePath(QStringLiteral("l"))}};
        const QString lockPath = elsewhere ? location.elsewhere.front().lockPath : location.lockPath;
        QVERIFY(Testing::notLockFiles().at(kind).second(lockPath));

        SingleInstance instance(location);
        const SingleInstance::Claim claim = instance.claim({}, std::chrono::minutes(10));
        if (elsewhere) {
            QVERIFY2(claim == SingleInstance::Claim::primary, qPrintable(instance.errorString()));
        } else {
            QVERIFY(claim == SingleInstance::Claim::failed);
            QCOMPARE(instance.errorString(),
                     QStringLiteral("%1 n'est pas un fichier de verrou. Supprimez-le, puis relancez Brivane.")
                         .arg(lockPath));
            QVERIFY(!instance.isPrimary());
        }
        QVERIFY(QFileInfo(lockPath).isSymLink() || QFileInfo::exists(lockPath));
        QVERIFY(Testing::linkedFifoIntact(lockPath));
    }

    // Beside a lock file, the removal lock QLockFile takes before it removes a stale lock ("<lock>.rmlock")
    // may hold no lock file either: the launch fails at once and names that path, the one to remove.
    void removalLockHoldingNoLockFile_isNamed_data()
    {
        QTest::addColumn<int>("kind");
        const auto kinds = Testing::notLockFiles();
        for (int i = 0; i < kinds.size(); ++i)
            QTest::addRow("%s", kinds.at(i).first) << i;
    }
    void removalLockHoldingNoLockFile_isNamed()
    {
        QFETCH(int, kind);
        SingleInstance::Location location = SingleInstance::defaultLocation();
        location.elsewhere.clear();
        QVERIFY(Testing::writeLockFile(location.lockPath, Testing::lockTextOfAGoneProcess(),
                                       std::chrono::seconds(60)));
        const QString removalLock = location.lockPath + QStringLiteral(".rmlock");
        QVERIFY(Testing::notLockFiles().at(kind).second(removalLock));

        SingleInstance instance(location);
        QVERIFY(instance.claim({}, std::chrono::minutes(10)) == SingleInstance::Claim::failed);
        QCOMPARE(instance.errorString(),
                 QStringLiteral("%1 n'est pas un fichier de verrou. Supprimez-le, puis relancez Brivane.")
                     .arg(removalLock));
        QVERIFY(!instance.isPrimary());
        QVERIFY(QFileInfo(location.lockPath).isFile());
        QVERIFY(Testing::linkedFifoIntact(removalLock));
    }

    // After a relaunch whose new instance did not start, the instance takes its lock back and listens
    // again, unless another holder took the lock meanwhile: that lock is left to it, however old its
    // file.
    void reclaim_takesTheLockBackUnlessAnotherHolderHasIt_data()
    {
        QTest::addColumn<bool>("takenMeanwhile");
        QTest::addRow("no one took it") << false;
        QTest::addRow("another holder has it, an hour old") << true;
    }
    void reclaim_takesTheLockBackUnlessAnotherHolderHasIt()
    {
        QFETCH(bool, takenMeanwhile);
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        instance.release();
        QVERIFY(!instance.isPrimary());
        const QString lockPath = SingleInstance::defaultLocation().lockPath;
        QLockFile other(lockPath);
        QByteArray othersText;
        if (takenMeanwhile) {
            QVERIFY(other.tryLock());
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            othersText = file.readAll();
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }

        QCOMPARE(instance.reclaim(), !takenMeanwhile);
        QCOMPARE(instance.isPrimary(), !takenMeanwhile);
        if (takenMeanwhile) {
            QVERIFY(other.isLocked());
            QFile left(lockPath);
            QVERIFY(left.open(QIODevice::ReadOnly));
            QCOMPARE(left.readAll(), othersText);
            QVERIFY(!QFileInfo::exists(SingleInstance::defaultLocation().socketPath));
        } else {
            hearsALaunch(instance);
        }
    }

    // The waiting-client cap at its limit: 32 connections that say nothing are all kept; the 33rd
    // drops the oldest one only.
    void waitingClients_beyondTheCap_dropTheOldestOnly()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        std::vector<int> clients;
        const auto closeAll = qScopeGuard([&clients] {
            for (int fd : clients)
                ::close(fd);
        });
        const auto connectOne = [&clients] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(SingleInstance::defaultLocation().socketPath);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            clients.push_back(fd);
            return fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        };
        // Ended by the instance: the end of the stream is read.
        const auto dropped = [](int fd) {
            char byte = 0;
            return ::recv(fd, &byte, 1, 0) == 0;
        };
        const auto waiting = [&instance] { return instance.findChildren<QLocalSocket*>().size(); };
        for (int i = 0; i < SingleInstance::maxWaitingClients; ++i)
            QVERIFY(connectOne());
        QTRY_COMPARE(waiting(), SingleInstance::maxWaitingClients);
        for (int fd : clients)
            QVERIFY(!dropped(fd));
        QVERIFY(connectOne());
        QTRY_VERIFY(dropped(clients.front()));
        QCoreApplication::processEvents();
        for (std::size_t i = 1; i < clients.size(); ++i)
            QVERIFY2(!dropped(clients[i]), qPrintable(QString::number(i)));
    }

    // A client that has not finished its request when its deadline of 5 s comes is dropped, however
    // much of it was sent; until then it is kept.
    void unfinishedRequest_isDroppedAtItsDeadline()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        QLocalSocket client;
        client.connectToServer(SingleInstance::defaultLocation().socketPath);
        QVERIFY(client.waitForConnected(Testing::hangBoundMs));
        QTRY_COMPARE(instance.findChildren<QTimer*>(QStringLiteral("clientDeadline")).size(), 1);
        QTimer* deadline = instance.findChildren<QTimer*>(QStringLiteral("clientDeadline")).first();
        QCOMPARE(std::chrono::milliseconds(deadline->interval()), SingleInstance::clientTimeout);
        QVERIFY(deadline->isActive());
        QVERIFY(deadline->isSingleShot());
        // One URL announced, half of it sent: kept, the deadline still counting from the connection.
        const quint32 one = qToBigEndian<quint32>(1);
        const quint32 size = qToBigEndian<quint32>(20);
        client.write(reinterpret_cast<const char*>(&one), sizeof one);
        client.write(reinterpret_cast<const char*>(&size), sizeof size);
        client.write("corvelle://");
        QVERIFY(client.waitForBytesWritten(Testing::hangBoundMs));
        QCoreApplication::processEvents();
        QCOMPARE(client.state(), QLocalSocket::ConnectedState);
        QVERIFY(deadline->isActive());
        // The deadline comes.
        QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
        deadline->start(0);
        QVERIFY(disconnected.wait(Testing::hangBoundMs));
        QCOMPARE(client.readAll(), QByteArray());
        QCOMPARE(urls.count(), 0);
    }

    // The bounds at their limits: 64 URLs of 64 KiB each are taken; one URL more, or one byte more, is
    // refused, and nothing of it is opened.
    void requestAtTheBounds_isTakenAndOneBeyondRefused_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::addRow("64 URLs of 64 KiB") << SingleInstance::maxUrls << SingleInstance::maxUrlBytes << true;
        QTest::addRow("65 URLs") << SingleInstance::maxUrls + 1 << 40 << false;
        QTest::addRow("one URL of 64 KiB and one byte") << 1 << SingleInstance::maxUrlBytes + 1 << false;
    }
    void requestAtTheBounds_isTakenAndOneBeyondRefused()
    {
        QFETCH(int, count);
        QFETCH(int, bytes);
        QFETCH(bool, taken);
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        QByteArray request;
        const auto append32 = [&request](quint32 value) {
            const quint32 big = qToBigEndian(value);
            request.append(reinterpret_cast<const char*>(&big), sizeof big);
        };
        append32(quint32(count));
        const QByteArray prefix("corvelle://compose/");
        for (int i = 0; i < count; ++i) {
            append32(quint32(bytes));
            request.append(prefix + QByteArray(bytes - prefix.size(), 'a'));
        }
        QLocalSocket client;
        client.connectToServer(SingleInstance::defaultLocation().socketPath);
        QVERIFY(client.waitForConnected(Testing::hangBoundMs));
        QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
        client.write(request);
        QVERIFY(disconnected.wait(Testing::hangBoundMs));
        QCOMPARE(client.readAll(), taken ? QByteArray("k") : QByteArray("r"));
        QCOMPARE(urls.count(), taken ? count : 0);
        if (taken)
            QCOMPARE(urls.last().first().toString().toUtf8().size(), bytes);
    }

    void urlArguments_keepTheTextOfUrlsOnly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("urls");
        QTest::addRow("none") << QStringList() << QStringList();
        QTest::addRow("url as written") << QStringList{QStringLiteral("CORVELLE://Compose")}
                                        << QStringList{QStringLiteral("CORVELLE://Compose")};
        QTest::addRow("options and their values are left out")
            << QStringList{QStringLiteral("-QuorelDemoServices"), QStringLiteral("-platform"),
                           QStringLiteral("offscreen"), QStringLiteral("corvelle:compose")}
            << QStringList{QStringLiteral("corvelle:compose")};
    }
    void urlArguments_keepTheTextOfUrlsOnly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, urls);
        QCOMPARE(SingleInstance::urlArguments(arguments), urls);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
