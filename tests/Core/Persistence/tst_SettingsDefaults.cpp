#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <future>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Corvelle;

class TestSettingsDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_keepTheirTypeThroughTheFile_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addRow("bool") << QVariant(true);
        QTest::addRow("int") << QVariant(qint64(300));
        QTest::addRow("large int") << QVariant(qint64(9007199254740993LL));
        QTest::addRow("negative int") << QVariant(qint64(-4));
        QTest::addRow("whole double") << QVariant(420.0);
        QTest::addRow("double") << QVariant(312.5);
        QTest::addRow("string") << QVariant(QStringLiteral("Réponses \"rapides\""));
        QTest::addRow("empty string") << QVariant(QString());
        QTest::addRow("numeric string") << QVariant(QStringLiteral("42"));
        QTest::addRow("bytes") << QVariant(QByteArray("[{\"a\":1}]\0\xff", 11));
        QTest::addRow("string list") << QVariant(QStringList{QStringLiteral("en")});
        QTest::addRow("empty string list") << QVariant(QStringList());
        QTest::addRow("string map") << QVariant::fromValue(StringMap{{QStringLiteral("\x1f"
                                                                                     "Factures"),
                                                                      QStringLiteral("Compta/2026")}});
        QTest::addRow("mixed map") << QVariant(
            QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), qint64(1)}});
    }
    void values_keepTheirTypeThroughTheFile()
    {
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
        {
            SettingsDefaults defaults(path);
            defaults.setValue(QStringLiteral("key.v1"), value);
        }
        QVERIFY(QFile::exists(path));
        SettingsDefaults reopened(path);
        const QVariant read = reopened.value(QStringLiteral("key.v1"));
        QCOMPARE(read.typeId(), value.typeId() == QMetaType::Int ? QMetaType::LongLong : value.typeId());
        QCOMPARE(read, value);
    }

    void typedReaders_refuseOtherTypes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        {
            SettingsDefaults defaults(path);
            defaults.setValue(QStringLiteral("limit"), QStringLiteral("300"));
            defaults.setValue(QStringLiteral("width"), qint64(400));
            defaults.setValue(QStringLiteral("map"), QVariantMap{{QStringLiteral("b"), qint64(1)}});
        }
        SettingsDefaults defaults(path);
        QCOMPARE(defaults.intValue(QStringLiteral("limit")), std::nullopt);
        QCOMPARE(defaults.doubleValue(QStringLiteral("width")), 400.0);
        QCOMPARE(defaults.stringMapValue(QStringLiteral("map")), std::nullopt);
        QVERIFY(!defaults.contains(QStringLiteral("absent")));
    }

    void remove_isWrittenAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        SettingsDefaults writer(path);
        writer.setValue(QStringLiteral("a"), true);
        writer.setValue(QStringLiteral("b"), true);
        writer.remove(QStringLiteral("a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.keys(), QStringList{QStringLiteral("b")});
    }

    // Typed values that do not decode are absent to the program.
    void unreadableValues_areAbsent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(
            path,
            R"({"ok": {"string": "x"}, "badint": {"int": 1.5}, "baddata": {"data": "@@"}, "strint": {"int": "5"},)"
            R"( "hugeint": {"int": 1e30}, "int2p63": {"int": 9223372036854775808}, "min": {"int": -9.223372036854775808e18}})");
        SettingsDefaults defaults(path);
        QCOMPARE(defaults.stringValue(QStringLiteral("ok")), QStringLiteral("x"));
        QVERIFY(!defaults.contains(QStringLiteral("badint")));
        QVERIFY(!defaults.contains(QStringLiteral("baddata")));
        QVERIFY(!defaults.contains(QStringLiteral("strint")));
        // Whole numbers outside the 64-bit range are no integers; its lowest value is one.
        QVERIFY(!defaults.contains(QStringLiteral("hugeint")));
        QVERIFY(!defaults.contains(QStringLiteral("int2p63")));
        QCOMPARE(defaults.intValue(QStringLiteral("min")), std::numeric_limits<qint64>::min());
    }

    void plainJsonValues_readAsTheirJsonType_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("string") << QByteArray("\"http://127.0.0.1:8080/\"")
                                << QVariant(QStringLiteral("http://127.0.0.1:8080/"));
        QTest::addRow("integer") << QByteArray("1000") << QVariant(qint64(1000));
        QTest::addRow("negative integer") << QByteArray("-3") << QVariant(qint64(-3));
        QTest::addRow("fraction") << QByteArray("312.5") << QVariant(312.5);
        QTest::addRow("exponent") << QByteArray("1e30") << QVariant(1e30);
        QTest::addRow("bool") << QByteArray("false") << QVariant(false);
        QTest::addRow("array of strings")
            << QByteArray(R"(["en", "fr"])")
            << QVariant(QStringList{QStringLiteral("en"), QStringLiteral("fr")});
        QTest::addRow("object of strings") << QByteArray(R"({"Travail\u001fFactures": "Compta"})")
                                           << QVariant::fromValue(StringMap{{QStringLiteral("Travail\x1f"
                                                                                            "Factures"),
                                                                             QStringLiteral("Compta")}});
        QTest::addRow("object of strings named like no type")
            << QByteArray(R"({"url": "x"})")
            << QVariant::fromValue(StringMap{{QStringLiteral("url"), QStringLiteral("x")}});
        QTest::addRow("null") << QByteArray("null") << QVariant();
        QTest::addRow("mixed array") << QByteArray(R"(["en", 1])") << QVariant();
        QTest::addRow("object of numbers") << QByteArray(R"({"a": 1, "b": 2})") << QVariant();
    }
    void plainJsonValues_readAsTheirJsonType()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(path, "{\"key\": " + json + "}");
        SettingsDefaults defaults(path);
        const QVariant read = defaults.value(QStringLiteral("key"));
        QCOMPARE(read.typeId(), expected.typeId());
        QCOMPARE(read, expected);
    }

    // What the program does not set is written back as the file holds it, through the writes the
    // preferences store makes at every start too.
    void keysNotSet_areWrittenBackUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QByteArray original =
            R"({"ai.baseURL.openai": "http://127.0.0.1:8080/", "analysis.dailyLimit.v1": 1000,)"
            R"( "flow.listWidth": 512.5, "AppleLanguages": ["en"], "badint": {"int": 1.5},)"
            R"( "newer": {"date": 7.5}, "newerText": {"url": "x"}, "nested": {"dict": {"k": {"date": 1}}},)"
            R"( "nothing": null, "mixed": ["a", 1, {"b": true}], "mail.favoriteFolders.v1": {"data": "W10="}})";
        writeFile(path, original);
        {
            SettingsDefaults defaults(path);
            PreferencesStore store(defaults);
            QCOMPARE(store.analysisDailyLimit(), 1000);
            QCOMPARE(store.flowListWidth(), 512.5);
            defaults.setValue(QStringLiteral("set.v1"), qint64(7));
            defaults.remove(QStringLiteral("AppleLanguages"));
        }
        QJsonObject expected = QJsonDocument::fromJson(original).object();
        expected.remove(QStringLiteral("AppleLanguages"));
        expected.insert(QStringLiteral("set.v1"), QJsonObject{{QStringLiteral("int"), 7}});
        expected.insert(QStringLiteral("preferences.schema"), QJsonObject{{QStringLiteral("int"), 1}});
        QCOMPARE(readObject(path), expected);
    }

    // A file damaged (or replaced by some other JSON) while the program runs is kept aside by the next
    // write, each time under a new name; the write keeps what the instance held.
    void fileDamagedBeforeAWrite_isKeptAsideAndNothingIsLost_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addRow("missing comma") << QByteArray(R"({"a": {"bool": true} "b": {"bool": true}})");
        QTest::addRow("array") << QByteArray(R"(["flow.listWidth", 420])");
        QTest::addRow("number") << QByteArray("42");
    }
    void fileDamagedBeforeAWrite_isKeptAsideAndNothingIsLost()
    {
        QFETCH(QByteArray, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(path, R"({"kept": {"string": "x"}, "plain": 1000, "newer": {"date": 7.5}})");
        SettingsDefaults defaults(path);
        QCOMPARE(defaults.intValue(QStringLiteral("plain")), 1000);

        writeFile(path, damaged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept aside as .*unreadable$")));
        defaults.setValue(QStringLiteral("a"), true);
        QCOMPARE(readAll(path + QStringLiteral(".unreadable")), damaged);
        QCOMPARE(readObject(path), QJsonDocument::fromJson(R"({"kept": {"string": "x"}, "plain": 1000,)"
                                                           R"( "newer": {"date": 7.5}, "a": {"bool": true}})")
                                       .object());

        // Again: the first copy stays as it was.
        writeFile(path, "{");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("kept aside as .*unreadable-2$")));
        defaults.remove(QStringLiteral("a"));
        QCOMPARE(readAll(path + QStringLiteral(".unreadable")), damaged);
        QCOMPARE(readAll(path + QStringLiteral(".unreadable-2")), QByteArray("{"));
        QCOMPARE(SettingsDefaults(path).stringValue(QStringLiteral("kept")), QStringLiteral("x"));
        QVERIFY(!SettingsDefaults(path).contains(QStringLiteral("a")));
    }

    // A file that is not a JSON object is kept aside when it is opened instead of being overwritten by
    // the next write, under a name no earlier copy holds.
    void unreadableFile_isSetAsideAndNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addRow("cut in a key") << QByteArray("{\"flow.listWidth\": {\"double\": 420}, \"categ");
        QTest::addRow("array") << QByteArray(R"(["flow.listWidth", 420])");
        QTest::addRow("number") << QByteArray("42");
        // Never read, however valid: a file of hundreds of megabytes would hold up the start for minutes.
        QTest::addRow("larger than the bound") << oversizedSettings();
    }
    void unreadableFile_isSetAsideAndNotOverwritten()
    {
        QFETCH(QByteArray, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QString earlier = path + QStringLiteral(".unreadable");
        writeFile(earlier, "earlier copy");
        writeFile(path, damaged);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("kept aside as .*unreadable-2$")));
        SettingsDefaults defaults(path);
        QVERIFY(!defaults.contains(QStringLiteral("flow.listWidth")));
        defaults.setValue(QStringLiteral("a"), true);

        QCOMPARE(readAll(earlier), QByteArray("earlier copy"));
        QCOMPARE(readAll(path + QStringLiteral(".unreadable-2")), damaged);
        QCOMPARE(SettingsDefaults(path).boolValue(QStringLiteral("a")), true);
    }

    // A settings path that is a link stays a link: a damaged file behind it is copied aside, at opening
    // and before a write, and the values are written through the link into the file it names.
    void damagedFileBehindALink_isCopiedAsideAndTheLinkKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QString target = dir.filePath(QStringLiteral("dotfiles/defaults.json"));
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        writeFile(target, "{\"cut");
        QVERIFY(QFile::link(target, path));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept aside as .*unreadable$")));
        SettingsDefaults defaults(path);
        defaults.setValue(QStringLiteral("a"), true);
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(readAll(path + QStringLiteral(".unreadable")), QByteArray("{\"cut"));
        QCOMPARE(readObject(target), QJsonDocument::fromJson(R"({"a": {"bool": true}})").object());

        writeFile(target, "42");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("kept aside as .*unreadable-2$")));
        defaults.setValue(QStringLiteral("b"), 7);
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(readAll(path + QStringLiteral(".unreadable-2")), QByteArray("42"));
        QCOMPARE(readObject(target),
                 QJsonDocument::fromJson(R"({"a": {"bool": true}, "b": {"int": 7}})").object());
    }

    // A file larger than the bound behind a link is neither read nor copied aside (the copy would read
    // it all): it stays as it is and the values live in memory, as with a pipe behind a link.
    void oversizedFileBehindALink_isLeftAsItIs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QString target = dir.filePath(QStringLiteral("dotfiles/defaults.json"));
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        const QByteArray oversized = oversizedSettings();
        writeFile(target, oversized);
        QVERIFY(QFile::link(target, path));

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("not a regular file of at most")));
        SettingsDefaults defaults(path);
        QVERIFY(!defaults.contains(QStringLiteral("flow.listWidth")));
        defaults.setValue(QStringLiteral("a"), true);
        QCOMPARE(defaults.boolValue(QStringLiteral("a")), true);
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(readAll(target), oversized);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".unreadable")));
    }

    // A pipe at the settings path, or behind a link, is never read: opening would wait for a writer and
    // hold up the start. A pipe at the path is moved aside and replaced by the file; one behind a link is
    // left as it is and the values stay in memory.
    void pipeAtThePath_isNotReadAndDoesNotBlock_data()
    {
        QTest::addColumn<bool>("behindALink");
        QTest::addRow("pipe") << false;
        QTest::addRow("link to a pipe") << true;
    }
    void pipeAtThePath_isNotReadAndDoesNotBlock()
    {
        QFETCH(bool, behindALink);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QString pipe = behindALink ? dir.filePath(QStringLiteral("pipe")) : path;
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        if (behindALink)
            QVERIFY(QFile::link(pipe, path));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(behindALink ? QStringLiteral("not a regular file")
                                                            : QStringLiteral("kept aside as .*unreadable$")));

        // Opened on a thread of its own, so that a wait for a writer shows up as a failure.
        auto opened = std::make_shared<std::promise<std::shared_ptr<SettingsDefaults>>>();
        std::future<std::shared_ptr<SettingsDefaults>> result = opened->get_future();
        std::thread([opened, path] { opened->set_value(std::make_shared<SettingsDefaults>(path)); }).detach();
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Lets the waiting thread go before failing.
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            QFAIL("Opening the settings waits on the pipe");
        }
        const std::shared_ptr<SettingsDefaults> defaults = result.get();
        defaults->setValue(QStringLiteral("a"), true);
        QCOMPARE(defaults->boolValue(QStringLiteral("a")), true);
        if (behindALink) {
            QCOMPARE(QFileInfo(path).symLinkTarget(), pipe);
            QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
        } else {
            QVERIFY(!QFileInfo(path + QStringLiteral(".unreadable")).isFile());
            QVERIFY(QFileInfo(path).isFile());
            QCOMPARE(readObject(path), QJsonDocument::fromJson(R"({"a": {"bool": true}})").object());
        }
    }

    // A value written by hand while the program runs: value() keeps what was loaded, valueOnDisk()
    // reads the file again and decodes it the same way. A file it cannot read (gone, not a JSON object,
    // larger than the bound, a pipe) gives no value, and never a wait.
    void valueOnDisk_readsTheFileAgain_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("plain") << QByteArray(R"({"flag": true})") << QVariant(true);
        QTest::addRow("typed") << QByteArray(R"({"flag": {"bool": false}})") << QVariant(false);
        QTest::addRow("number") << QByteArray(R"({"flag": 3})") << QVariant(qint64(3));
        QTest::addRow("key gone") << QByteArray(R"({"other": true})") << QVariant();
        QTest::addRow("not json") << QByteArray(R"({"flag": true)") << QVariant();
        QTest::addRow("an array") << QByteArray(R"([true])") << QVariant();
        QTest::addRow("empty") << QByteArray() << QVariant();
        QTest::addRow("too large") << QByteArray(R"({"flag": true, "pad": ")") +
                                          QByteArray(SettingsDefaults::maxFileBytes, 'x') +
                                          QByteArray(R"("})")
                                   << QVariant();
        QTest::addRow("file gone") << QByteArray("<remove>") << QVariant();
        QTest::addRow("pipe") << QByteArray("<pipe>") << QVariant();
    }
    void valueOnDisk_readsTheFileAgain()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(path, R"({"flag": "before"})");
        SettingsDefaults defaults(path);
        QCOMPARE(defaults.valueOnDisk(QStringLiteral("flag")), QVariant(QStringLiteral("before")));
        QVERIFY(QFile::remove(path));
        if (edit == "<pipe>")
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (edit != "<remove>")
            writeFile(path, edit);
        const QVariant read = defaults.valueOnDisk(QStringLiteral("flag"));
        QCOMPARE(read.typeId(), expected.typeId());
        QCOMPARE(read, expected);
        QCOMPARE(defaults.value(QStringLiteral("flag")), QVariant(QStringLiteral("before")));
    }

    // A file the program read is one it writes back within the bound: a compact file just under it
    // (which indented would pass it by a fifth) takes a change and opens again at the next launch with
    // every value, nothing set aside.
    void fileReadNearTheBound_isWrittenBackWithinIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QByteArray original = nearTheBound(SettingsDefaults::maxFileBytes - 100);
        QCOMPARE(original.size(), SettingsDefaults::maxFileBytes - 100);
        QVERIFY(QJsonDocument::fromJson(original).toJson(QJsonDocument::Indented).size() >
                SettingsDefaults::maxFileBytes);
        writeFile(path, original);
        {
            SettingsDefaults defaults(path);
            QVERIFY(defaults.contains(QStringLiteral("pad.00000")));
            defaults.setValue(QStringLiteral("flow.listWidth"), 420.0);
        }
        QVERIFY(QFileInfo(path).size() <= SettingsDefaults::maxFileBytes);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".unreadable")));
        const SettingsDefaults relaunched(path);
        QCOMPARE(relaunched.doubleValue(QStringLiteral("flow.listWidth")), 420.0);
        QJsonObject expected = QJsonDocument::fromJson(original).object();
        expected.insert(QStringLiteral("flow.listWidth"), QJsonObject{{QStringLiteral("double"), 420}});
        QCOMPARE(readObject(path), expected);
    }

    // A change that would take the file past the bound, even compact, is not written: the file keeps
    // every setting it held, the change stays in memory, and a later change that fits writes it all.
    void writePastTheBound_leavesTheFileAndKeepsTheChangeInMemory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QByteArray original = nearTheBound(SettingsDefaults::maxFileBytes - 100);
        writeFile(path, original);
        SettingsDefaults defaults(path);
        const QString large(200, QLatin1Char('x'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than the 4194304")));
        defaults.setValue(QStringLiteral("note"), large);
        QCOMPARE(defaults.stringValue(QStringLiteral("note")), large);
        QCOMPARE(readAll(path), original);

        defaults.setValue(QStringLiteral("note"), QStringLiteral("short"));
        QVERIFY(QFileInfo(path).size() <= SettingsDefaults::maxFileBytes);
        const SettingsDefaults relaunched(path);
        QCOMPARE(relaunched.stringValue(QStringLiteral("note")), QStringLiteral("short"));
        QCOMPARE(relaunched.stringValue(QStringLiteral("pad.00000")),
                 defaults.stringValue(QStringLiteral("pad.00000")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".unreadable")));
    }

    // A save that fails leaves the file as it was (before, the cut-short file replaced it and the next
    // launch found every setting at its default), says why on the log once, in plain words (QSettings
    // tries the write again unasked, and that attempt says nothing), and keeps the change for the next
    // write once there is room again. With a little room the write fails with the system's reason;
    // with none, QSettings cannot even write its lock file, and with a file where the folder should be
    // (which refuses root too) it cannot make the folder: the save never starts, and is logged as well.
    void failedSave_leavesTheFileLogsOnceAndKeepsTheChangeInMemory_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        const QString notStarted = QStringLiteral(
            "the save could not start: it, its lock file or a temporary file beside it cannot be written");
        QTest::addRow("full disk, file kept") << u"full disk"_qs << u"File too large"_qs;
        QTest::addRow("no room at all") << u"no room"_qs << notStarted;
        QTest::addRow("folder is a file") << u"folder is a file"_qs << notStarted;
    }
    void failedSave_leavesTheFileLogsOnceAndKeepsTheChangeInMemory()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config"));
        const QString path = folder + QStringLiteral("/defaults.json");
        if (fault == QLatin1String("folder is a file"))
            writeFile(folder, "not a folder");
        SettingsDefaults defaults(path);
        QByteArray original;
        if (fault == QLatin1String("full disk")) {
            defaults.setValue(QStringLiteral("onboarding.done.v1"), true);
            for (int i = 0; i < 100; ++i)
                defaults.setValue(QStringLiteral("pad.%1").arg(i), QString(80, QLatin1Char('p')));
            original = readAll(path);
            QVERIFY(original.size() > 10000);
        }
        const QString logged = QStringLiteral("Settings file %1 cannot be written (%2); it is left as it was "
                                              "and the change kept in memory")
                                   .arg(path, reason);
        {
            const FileSizeLimit limit(fault == QLatin1String("no room") ? 0 : 4096);
            const Testing::LogCapture log;
            QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
            defaults.setValue(QStringLiteral("flow.listWidth"), 420.0);
            // Removing a key the settings never held has nothing to write, and nothing to say.
            defaults.remove(QStringLiteral("absent.v1"));
            // QSettings' own later attempt, still without room, adds nothing to the log.
            QCoreApplication::processEvents();
            QCOMPARE(settingsLines(Testing::LogCapture::all()),
                     QStringList{QStringLiteral("default: ") + logged});
        }
        QCOMPARE(readAll(path), original);
        QCOMPARE(QFileInfo::exists(path), !original.isEmpty());
        QCOMPARE(defaults.doubleValue(QStringLiteral("flow.listWidth")), 420.0);
        if (!original.isEmpty())
            QCOMPARE(SettingsDefaults(path).boolValue(QStringLiteral("onboarding.done.v1")), true);

        if (fault == QLatin1String("folder is a file")) {
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir().mkpath(folder));
        }
        {
            // Once there is room, the next save writes it all and says nothing.
            const Testing::LogCapture log;
            defaults.setValue(QStringLiteral("later"), QStringLiteral("fits"));
            QCOMPARE(settingsLines(Testing::LogCapture::all()), QStringList());
        }
        const SettingsDefaults relaunched(path);
        QCOMPARE(relaunched.doubleValue(QStringLiteral("flow.listWidth")), 420.0);
        QCOMPARE(relaunched.stringValue(QStringLiteral("later")), QStringLiteral("fits"));
        if (!original.isEmpty())
            QCOMPARE(relaunched.boolValue(QStringLiteral("onboarding.done.v1")), true);
    }

private:
    // A compact JSON object of `size` bytes, of many typed strings, as the program writes them.
    static QByteArray nearTheBound(qint64 size)
    {
        QJsonObject root;
        const QString text(80, QLatin1Char('v'));
        for (int i = 0; i < 38000; ++i)
            root.insert(QStringLiteral("pad.%1").arg(i, 5, 10, QLatin1Char('0')),
                        QJsonObject{{QStringLiteral("string"), text}});
        const qint64 missing = size - QJsonDocument(root).toJson(QJsonDocument::Compact).size();
        root.insert(
            QStringLiteral("pad.00000"),
            QJsonObject{{QStringLiteral("string"), QString(text + QString(missing, QLatin1Char('w')))}});
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    }
    // A JSON object one byte over the bound, holding a value.
    static QByteArray oversizedSettings()
    {
        const QByteArray head = "{\"flow.listWidth\": {\"double\": 512}, \"pad\": \"";
        const QByteArray tail = "\"}";
        return head + QByteArray(SettingsDefaults::maxFileBytes + 1 - head.size() - tail.size(), 'x') + tail;
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject readObject(const QString& path)
    {
        return QJsonDocument::fromJson(readAll(path)).object();
    }
    // The lines of a captured log that speak of the settings file.
    static QStringList settingsLines(const QString& log)
    {
        return log.split(QLatin1Char('\n')).filter(QStringLiteral("Settings file"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsDefaults)
#include "tst_SettingsDefaults.moc"
