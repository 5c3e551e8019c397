// The running application's window, a real later `corvelle <url>` process, and the window of a later
// launch that goes no further.
#include "App/RunningApplication.h"
#include "Core/Models/WorkQueue.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/TokenLabel.h"
#include "support/HangBound.h"
#include "support/ViewRenders.h"

#include <QtTest>
#include <sys/stat.h>

using namespace Corvelle;
using Corvelle::Testing::RunningApplication;

class InstanceWindowTest : public QObject
{
    Q_OBJECT

    // Runs the real program with `arguments` and returns its exit code (-1: it did not end normally).
    static int runCorvelle(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(RunningApplication::childEnvironment());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(CORVELLE_PROGRAM), arguments);
        // The event loop runs while it waits, so the instance of this process can answer.
        if (!process.waitForStarted(::Testing::hangBoundMs) || !finished.wait(::Testing::hangBoundMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        InterfaceLanguage::apply({QStringLiteral("fr")});
    }

    // The real program on the demonstration services, in a fresh runtime folder: it paints its window,
    // reports its start-up figures when asked (the start-up benchmark reads them) and ends by itself.
    void program_paintsItsWindowAndReportsItsStartUp()
    {
        QTemporaryDir runtime;
        QProcessEnvironment environment = RunningApplication::childEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("CORVELLE_STARTUP_REPORT"), QStringLiteral("0"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVELLE_PROGRAM), {QStringLiteral("-QuorelDemoServices")});
        QVERIFY(process.waitForStarted(::Testing::hangBoundMs));
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const QList<QByteArray> paint = lines.at(0).split(' ');
        QCOMPARE(paint.size(), 4);
        QCOMPARE(paint.at(0), QByteArray("first-paint"));
        QCOMPARE(paint.at(1), QByteArray("-1.0"));
        QVERIFY(paint.at(2).toDouble() > 0 && paint.at(3).toDouble() > 0);
        QVERIFY(lines.at(1).startsWith("settled "));
    }

    void secondProcess_composeUrl_switchesTheRootViewToTheAssistant()
    {
        RunningApplication app;
        QVERIFY(app.start());
        QVERIFY(!app.showsAssistant());

        QCOMPARE(runCorvelle({QStringLiteral("corvelle://compose")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(app.showsAssistant(), ::Testing::hangBoundMs);
        QCOMPARE(app.state->lastExtensionIntent(), SharedConstants::Intent::composeAssistant);

        // Another URL of the scheme leaves the window where it is; the same request again switches again.
        app.window->rootView()->navigation()->setDestination(Destination::ofQueue(WorkQueue::toProcess));
        QCOMPARE(runCorvelle({QStringLiteral("corvelle://settings")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!app.state->lastExtensionIntent().has_value(), ::Testing::hangBoundMs);
        QVERIFY(!app.showsAssistant());
        QCOMPARE(runCorvelle({QStringLiteral("corvelle://compose")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(app.showsAssistant(), ::Testing::hangBoundMs);
    }

    // --- a launch that goes no further

    void showsWindows_data()
    {
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
        QTest::addColumn<QString>("display");  // the variable set, if any
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shows");
        const QString x11 = QStringLiteral("DISPLAY");
        const QString wayland = QStringLiteral("WAYLAND_DISPLAY");
        QTest::addRow("default, X display") << QString() << x11 << QStringList() << true;
        QTest::addRow("default, Wayland display") << QString() << wayland << QStringList() << true;
        QTest::addRow("default, no display") << QString() << QString() << QStringList() << false;
        QTest::addRow("xcb, X display") << QStringLiteral("xcb") << x11 << QStringList() << true;
        QTest::addRow("xcb, no display") << QStringLiteral("xcb") << QString() << QStringList() << false;
        QTest::addRow("offscreen, X display") << QStringLiteral("offscreen") << x11 << QStringList() << false;
        QTest::addRow("minimal, X display") << QStringLiteral("minimal") << x11 << QStringList() << false;
        QTest::addRow("vnc, no display")
            << QStringLiteral("vnc:size=800x600") << QString() << QStringList() << true;
        QTest::addRow("-platform offscreen over xcb")
            << QStringLiteral("xcb") << x11
            << QStringList{QStringLiteral("corvelle"), QStringLiteral("-platform"),
                           QStringLiteral("offscreen")}
            << false;
        QTest::addRow("-platform xcb over offscreen")
            << QStringLiteral("offscreen") << x11
            << QStringList{QStringLiteral("corvelle"), QStringLiteral("-platform"), QStringLiteral("xcb")}
            << true;
    }
    void showsWindows()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        QFETCH(bool, shows);
        QProcessEnvironment environment;
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            environment.insert(display, QStringLiteral(":1"));
        QCOMPARE(Startup::showsWindows(environment, arguments), shows);
    }

    // The window says the text as the terminal gets it, in the kit's alert, with the focus on its one
    // button; each of the keys closes it. Rendered in both appearances.
    void refusalWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("Return") << int(Qt::Key_Return) << true;
        QTest::addRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::addRow("Space") << int(Qt::Key_Space) << true;
        QTest::addRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void refusalWindow()
    {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        const QString text =
            QStringLiteral("Brivane est déjà ouvert mais ne répond pas. Quittez-le, puis réessayez.");
        const std::unique_ptr<DS::AlertSheet> window(Startup::refusalWindow(text));
        QCOMPARE(::Testing::namedChild<DS::TokenLabel>(window.get(), u"alertMessage"_qs)->text(), text);
        QVERIFY(!::Testing::namedChild<DS::TokenLabel>(window.get(), u"alertInformativeText"_qs)
                     ->isVisibleTo(window.get()));
        auto* ok = ::Testing::namedChild<DS::DSButton>(window.get(), u"okButton"_qs);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // The title bar names the application; the sentence is in the window, whole.
        QCOMPARE(window->windowTitle(), QStringLiteral("Brivane"));
        DS::AlertSheet::present(window.get(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
        if (key == Qt::Key_Return) {
            for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
                ViewRenders::setAppearance(appearance);
                ViewRenders::save(window.get(), QStringLiteral("launch-refusal"));
            }
            ViewRenders::setAppearance(DS::Appearance::light);
        }
        QSignalSpy finished(window.get(), &QDialog::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), accepted ? QDialog::Accepted : QDialog::Rejected);
        QVERIFY(!window->isVisible());
    }

    // The language of a refused launch comes from the settings file, read and never written: the
    // typed value the program writes, a value written by hand, a language without a localisation;
    // anything unreadable (no file, not JSON, a FIFO that would block, a folder) gives the system's
    // languages, and nothing is set aside or created beside it. A link to a file is followed.
    void storedLocalizations_data()
    {
        QTest::addColumn<QByteArray>(
            "content"); // written to the file; "<fifo>", "<folder>", "<link>", "<none>"
        QTest::addColumn<QStringList>("preferred"); // empty: the system's
        const QStringList english{QStringLiteral("en")};
        const QStringList french{QStringLiteral("fr")};
        QTest::addRow("English, as the program writes it")
            << QByteArray(R"({"appearance.v1": {"string": "dark"},
                             "interface.language.v1": {"string": "en"}})")
            << english;
        QTest::addRow("English, written by hand")
            << QByteArray(R"({"interface.language.v1": "en-GB"})") << QStringList{QStringLiteral("en-GB")};
        QTest::addRow("French") << QByteArray(R"({"interface.language.v1": {"string": "fr"}})") << french;
        QTest::addRow("no localisation")
            << QByteArray(R"({"interface.language.v1": {"string": "de"}})") << french;
        QTest::addRow("not a text") << QByteArray(R"({"interface.language.v1": {"int": 1}})")
                                    << QStringList();
        QTest::addRow("no language") << QByteArray(R"({"appearance.v1": {"string": "dark"}})")
                                     << QStringList();
        QTest::addRow("not JSON") << QByteArray("{\"interface.language.v1\": ") << QStringList();
        QTest::addRow("empty") << QByteArray() << QStringList();
        QTest::addRow("no file") << QByteArray("<none>") << QStringList();
        QTest::addRow("FIFO") << QByteArray("<fifo>") << QStringList();
        QTest::addRow("folder") << QByteArray("<folder>") << QStringList();
        QTest::addRow("link to an English file") << QByteArray("<link>") << english;
    }
    void storedLocalizations()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, preferred);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString path = config.filePath(QStringLiteral("defaults.json"));
        if (content == "<fifo>") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (content == "<folder>") {
            QVERIFY(QDir().mkdir(path));
        } else if (content == "<link>") {
            const QString target = config.filePath(QStringLiteral("kept.json"));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"interface.language.v1": {"string": "en"}})");
            file.close();
            QVERIFY(QFile::link(target, path));
        } else if (content != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const auto listing = [&config] {
            QStringList entries;
            for (const QFileInfo& info :
                 QDir(config.path())
                     .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                                    QDir::Name))
                entries.append(info.fileName() % QLatin1Char(' ') % QString::number(info.size()) %
                               QLatin1Char(' ') % QString::number(info.lastModified().toMSecsSinceEpoch()));
            return entries;
        };
        const QStringList before = listing();
        QCOMPARE(Startup::storedLocalizations(path),
                 preferred.isEmpty() ? PreferencesStore::systemLocalizations() : preferred);
        QCOMPARE(listing(), before);
    }

    // A launch refused before its application object exists says why in the language the user chose,
    // in the window and on its button, once that language is in force.
    void refusal_speaksTheLanguageAppliedSince()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QString lock = runtime.filePath(QStringLiteral("com.lumeroc.Corvelle.lock"));
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        SingleInstance instance({runtime.filePath(QStringLiteral("com.lumeroc.Corvelle.socket")), lock, {}});
        QCOMPARE(instance.claim({}), SingleInstance::Claim::failed);
        QCOMPARE(instance.errorString(),
                 QStringLiteral("%1 n'est pas un fichier de verrou. Supprimez-le, puis relancez Brivane.")
                     .arg(lock));

        InterfaceLanguage::apply({QStringLiteral("en")});
        const auto french = qScopeGuard([] { InterfaceLanguage::apply({QStringLiteral("fr")}); });
        const QString english =
            QStringLiteral("%1 is not a lock file. Remove it, then start Brivane again.").arg(lock);
        QCOMPARE(instance.errorString(), english);
        const std::unique_ptr<DS::AlertSheet> window(Startup::refusalWindow(instance.errorString()));
        QCOMPARE(::Testing::namedChild<DS::TokenLabel>(window.get(), u"alertMessage"_qs)->text(), english);
        QCOMPARE(::Testing::namedChild<DS::DSButton>(window.get(), u"okButton"_qs)->text(),
                 QStringLiteral("OK"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Brivane"));
        DS::AlertSheet::present(window.get(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(window.get(), QStringLiteral("launch-refusal-en"));
        }
        ViewRenders::setAppearance(DS::Appearance::light);
    }

    // Shown as the launch shows it: the loop runs until the window is closed, then the launch's exit
    // code comes back.
    void showRefusal_returnsTheExitCodeOnceClosed()
    {
        bool closed = false;
        QTimer::singleShot(0, this, [&closed] {
            auto* window = qobject_cast<DS::AlertSheet*>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(window->objectName(), QStringLiteral("launchRefusal"));
            QVERIFY(window->isWindow());
            window->close();
            closed = true;
        });
        // Bounds a hang only: without it a window the first call misses would keep the loop running.
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
        bound.start(120000);
        QCOMPARE(Startup::showRefusal(QStringLiteral("Impossible de créer le verrou /x."), 3), 3);
        QVERIFY(closed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The real program refused where no window is seen (here the offscreen platform): the text goes
    // to stderr alone and the launch ends at once with 1. The lock path holds a FIFO.
    void program_refusedWithoutAScreen_saysItOnStderrOnly()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QString lock = runtime.filePath(QStringLiteral("com.lumeroc.Corvelle.lock"));
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        QProcessEnvironment environment = RunningApplication::childEnvironment();
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(name), runtime.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVELLE_PROGRAM), {});
        QVERIFY(process.waitForStarted(::Testing::hangBoundMs));
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
                 QStringLiteral("%1 n'est pas un fichier de verrou. Supprimez-le, puis relancez Brivane.\n")
                     .arg(lock));
    }
};

QTEST_MAIN(InstanceWindowTest)
#include "tst_InstanceWindow.moc"
