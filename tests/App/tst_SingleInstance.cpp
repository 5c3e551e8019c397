#include "App/SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <unistd.h>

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
    static bool runCorvelle(const QStringList& arguments, int& exitCode)
    {
        QProcess process;
        process.setProcessEnvironment(childEnvironment());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(CORVELLE_PROGRAM), arguments);
        if (!process.waitForStarted(5000) || !finished.wait(15000))
            return false;
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return true;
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
        const QByteArray savedTemp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&savedTemp] { qputenv("TMPDIR", savedTemp); });
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

        const SingleInstance::Location location = SingleInstance::defaultLocation();
        const QString fallback = temp.filePath(QStringLiteral("runtime-%1").arg(::getuid()));
        QCOMPARE(QFileInfo(location.socketPath).absolutePath(), fallback);
        QVERIFY(!openToOthers(fallback));

        SingleInstance instance(location);
        QVERIFY2(instance.claim({}) == SingleInstance::Claim::primary, qPrintable(instance.errorString()));
        QVERIFY2(instance.listen(), qPrintable(instance.errorString()));
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        int exitCode = -1;
        QVERIFY(runCorvelle({QStringLiteral("corvelle://compose")}, exitCode));
        QCOMPARE(exitCode, 0);
        QCOMPARE(urls.count(), 1);
    }

    // A fallback folder that someone else made, or left open, is not taken as ours.
    void fallbackFolderOpenToOthers_isClosedBeforeUse()
    {
        QTemporaryDir temp;
        const QByteArray savedTemp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&savedTemp] { qputenv("TMPDIR", savedTemp); });
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = temp.filePath(QStringLiteral("runtime-%1").arg(::getuid()));
        QVERIFY(QDir().mkdir(fallback));
        QVERIFY(QFile::setPermissions(fallback, QFileDevice::Permissions(0x7777)));
        QCOMPARE(QFileInfo(SingleInstance::defaultLocation().lockPath).absolutePath(), fallback);
        QVERIFY(!openToOthers(fallback));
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
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        QTimer::singleShot(400, &instance, [&instance] { instance.listen(); });
        int exitCode = -1;
        QVERIFY(runCorvelle({QStringLiteral("corvelle://compose")}, exitCode));
        QCOMPARE(exitCode, 0);
        QCOMPARE(urls.count(), 1);
    }

    void crashedInstance_doesNotBlockTheNextStart()
    {
        QProcess holder;
        holder.setProcessEnvironment(childEnvironment());
        holder.start(QStringLiteral(HOLDER_PROGRAM), QStringList());
        QVERIFY(holder.waitForStarted(5000));
        QByteArray output;
        const auto printed = [&holder, &output](const char* line) {
            output += holder.readAllStandardOutput();
            return output.contains(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(printed("ready\n"), 10000);

        // While it runs, a second process reaches it.
        int exitCode = -1;
        QVERIFY(runCorvelle({QStringLiteral("corvelle://compose")}, exitCode));
        QCOMPARE(exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(printed("url corvelle://compose\n"), 5000);

        // Killed: its lock file and socket stay behind.
        holder.kill();
        QVERIFY(holder.waitForFinished(5000));
        const SingleInstance::Location location = SingleInstance::defaultLocation();
        QVERIFY(QFileInfo::exists(location.lockPath));
        QVERIFY(QFileInfo::exists(location.socketPath));

        SingleInstance next(location);
        QVERIFY(next.claim({}, std::chrono::milliseconds(0)) == SingleInstance::Claim::primary);
        QVERIFY2(next.listen(), qPrintable(next.errorString()));
        QSignalSpy urls(&next, &SingleInstance::urlReceived);
        QVERIFY(runCorvelle({QStringLiteral("corvelle://compose")}, exitCode));
        QCOMPARE(exitCode, 0);
        QCOMPARE(urls.count(), 1);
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

    void oversizedRequest_isDroppedUnanswered()
    {
        SingleInstance instance(SingleInstance::defaultLocation());
        QVERIFY(instance.claim({}) == SingleInstance::Claim::primary);
        QVERIFY(instance.listen());
        QSignalSpy urls(&instance, &SingleInstance::urlReceived);
        QSignalSpy activation(&instance, &SingleInstance::activationRequested);
        QLocalSocket client;
        client.connectToServer(SingleInstance::defaultLocation().socketPath);
        QVERIFY(client.waitForConnected(2000));
        const quint32 hugeCount = qToBigEndian<quint32>(100000);
        client.write(reinterpret_cast<const char*>(&hugeCount), sizeof hugeCount);
        QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
        QVERIFY(disconnected.wait(3000));
        QCOMPARE(urls.count() + activation.count(), 0);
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
