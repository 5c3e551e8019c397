// The real program refused on a desktop's display (a virtual X server), as a user who starts it from
// the desktop entry meets it: its window is titled "Brivane", says why in the language of the user's
// settings, and the launch ends with 1 once the window is closed.
#include "App/SingleInstance.h"
#include "App/Startup.h"
#include "App/XWindows.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuStyle.h"
#include "support/HangBound.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>
#include <sys/stat.h>

using namespace Corvelle;
using namespace XWindows;

namespace {

// The refusal window for `text` as it shows here, on the same display: its size and its message as
// drawn.
struct Shown
{
    QSize size;
    QRect message; // in the window
    QImage image;  // the message's area
};

Shown refusalShown(const QString& text)
{
    const std::unique_ptr<DS::AlertSheet> window(Startup::refusalWindow(text));
    DS::AlertSheet::present(window.get(), nullptr);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    const auto* label = window->findChild<QWidget*>(QStringLiteral("alertMessage"));
    const QRect message(label->mapTo(window.get(), QPoint(0, 0)), label->size());
    return {window->size(), message, window->grab(message).toImage()};
}

// The area `area` of the X window `id`, as the display shows it.
QImage grabbed(const QString& id, const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(WId(id.toULongLong()), area.x(), area.y(), area.width(), area.height())
        .toImage();
}

} // namespace

class LaunchRefusalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const char* missing = displayMissing())
            QSKIP(missing);
        // The program's look, for the windows made here to measure.
        DS::Font::registerFonts();
        DS::installApplicationStyle();
    }

    void cleanup() { InterfaceLanguage::apply({QStringLiteral("fr")}); }

    // The lock path holds a FIFO, so the claim is refused; the settings name the language. Closed by
    // Return (OK) or by Escape, the window ends the launch with 1, as the refusal on stderr alone does.
    void program_refused_showsWhyInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addRow("English, OK") << QStringLiteral("en") << QStringLiteral("Return");
        QTest::addRow("French, Escape") << QStringLiteral("fr") << QStringLiteral("Escape");
    }
    void program_refused_showsWhyInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString lock = runtime + QStringLiteral("/com.lumeroc.Corvelle.lock");
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        const QString config = home.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/com.lumeroc.Corvelle")));
        QFile settings(config + QStringLiteral("/com.lumeroc.Corvelle/defaults.json"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(
            QStringLiteral(R"({"interface.language.v1": {"string": "%1"}})").arg(language).toUtf8());
        settings.close();

        // What the window must say: the claim's refusal, in that language.
        SingleInstance here({runtime + QStringLiteral("/com.lumeroc.Corvelle.socket"), lock, {}});
        QCOMPARE(here.claim({}), SingleInstance::Claim::failed);
        const QString french = here.errorString();
        InterfaceLanguage::apply({language});
        const QString text = here.errorString();
        QVERIFY(!text.isEmpty());
        QCOMPARE(text == french, language == QLatin1String("fr"));
        const Shown expected = refusalShown(text);
        QVERIFY(expected.size.isValid());
        // What is drawn tells the sentence from none, and from the sentence in the other language.
        const QImage none = refusalShown(QString()).image;
        InterfaceLanguage::apply(
            {language == QLatin1String("fr") ? QStringLiteral("en") : QStringLiteral("fr")});
        const QImage other = refusalShown(here.errorString()).image;
        QVERIFY(expected.image != none);
        QVERIFY(expected.image != other);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XCTestConfigurationFilePath"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CORVELLE_PROGRAM), {});
        QVERIFY(program.waitForStarted(::Testing::hangBoundMs));
        const auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(::Testing::hangBoundMs);
            }
        });

        // Its window, found by the process and titled with the application's name.
        QString window;
        const QDeadlineTimer deadline(::Testing::hangBoundMs);
        while (window.isEmpty() && program.state() == QProcess::Running && !deadline.hasExpired()) {
            window = visibleWindows(program.processId()).value(0);
            if (window.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!window.isEmpty(), "no window of the program on the display");
        QCOMPARE(xdotool({QStringLiteral("getwindowname"), window}), QStringLiteral("Brivane"));
        QCOMPARE(windowGeometry(window).size(), expected.size);
        const QImage shown = grabbed(window, expected.message);
        if (shown != expected.image) {
            shown.save(QDir::temp().filePath(QStringLiteral("launch-refusal-shown.png")));
            expected.image.save(QDir::temp().filePath(QStringLiteral("launch-refusal-expected.png")));
        }
        QVERIFY2(shown == expected.image, "the window does not show the sentence");

        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}));
        QVERIFY(program.waitForFinished(::Testing::hangBoundMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The terminal still gets the text, as it stands before the application object exists.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), french + QLatin1Char('\n'));
    }
};

QTEST_MAIN(LaunchRefusalTest)
#include "tst_LaunchRefusal.moc"
