/*
 * Checks when an AppUpdater gets an update controller and how its automatic-check flag behaves
 * with and without one. The arguments and the test-run flag decide; passing them to the
 * constructor lets a test have a controller even though this process is a test run. Without a
 * controller the flag stays in the updater, while with one it is passed on and read back by the
 * next updater on the same defaults. The version texts of AppInfo are checked as well.
 */
#include "../Core/Persistence/RecordingDefaults.h"
#include "App/AppInfo.h"
#include "App/AppUpdater.h"

#include <QtTest>

using namespace Corvelle;

class TestAppUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wantsController_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("runningTests");
        QTest::addColumn<bool>("wanted");
        const QString program = QStringLiteral("corvelle");
        QTest::addRow("plain start") << QStringList{program} << false << true;
        // The same arguments as a plain start: the test-run flag alone is enough to refuse the
        // controller.
        QTest::addRow("under tests") << QStringList{program} << true << false;
        QTest::addRow("demo services")
            << QStringList{program, QStringLiteral("-QuorelDemoServices")} << false << false;
        // The first has one letter too many, the second lacks the dash and the capitals, so
        // neither turns the controller off.
        QTest::addRow("only whole arguments count")
            << QStringList{program, QStringLiteral("-QuorelDemoServicesX"),
                           QStringLiteral("quoreldemoservices")}
            << false << true;
    }
    void wantsController()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, runningTests);
        QFETCH(bool, wanted);
        QCOMPARE(AppUpdater::wantsController(arguments, runningTests), wanted);
        // The constructor has to reach the same decision as the static function for the same
        // inputs.
        InMemoryDefaults defaults;
        AppUpdater updater(defaults, arguments, runningTests);
        QCOMPARE(updater.controller() != nullptr, wanted);
    }

    void underTests_hasNoControllerAndTheFlagIsOnlyStored()
    {
        RecordingDefaults defaults;
        AppUpdater updater(defaults); // this process is a test run
        QVERIFY(!updater.controller());
        QVERIFY(!updater.automaticallyChecks());
        QSignalSpy changed(&updater, &AppUpdater::automaticallyChecksChanged);
        updater.setAutomaticallyChecks(true);
        // Repeating the value must not notify again, hence a count of 1 after two calls.
        updater.setAutomaticallyChecks(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(updater.automaticallyChecks());
        // Without a controller the flag is kept in memory and nothing is written to the defaults.
        QCOMPARE(defaults.takeWrites(), QStringList());
        updater.checkForUpdates(); // nothing to ask
    }

    void controller_keepsTheFlagAndIsWrittenOnEveryAssignment()
    {
        // Outlives both updaters, like settings kept from one start to the next.
        InMemoryDefaults defaults;
        {
            // The inner scope destroys the first updater before the second reads the flag.
            AppUpdater first(defaults, {}, false);
            QVERIFY(!first.automaticallyChecks());
            first.setAutomaticallyChecks(true);
        }
        AppUpdater updater(defaults, {}, false);
        QVERIFY(updater.automaticallyChecks()); // the controller's own setting, read at creation

        // Written again for an unchanged value, without a notification.
        updater.controller()->setAutomaticallyChecksForUpdates(false);
        // The controller now says false while the updater still holds true. Assigning true changes
        // nothing for the updater, so no signal comes, yet the controller must be set back to
        // true.
        QSignalSpy changed(&updater, &AppUpdater::automaticallyChecksChanged);
        updater.setAutomaticallyChecks(true);
        QCOMPARE(changed.count(), 0);
        QVERIFY(updater.controller()->automaticallyChecksForUpdates());
    }

    void check_reportsThatNoUpdateServiceExists()
    {
        InMemoryDefaults defaults;
        AppUpdater updater(defaults, {}, false);
        QSignalSpy answer(updater.controller(), &UpdateController::checkFinished);
        updater.checkForUpdates();
        // Counted without waiting, so the answer has to be emitted before checkForUpdates()
        // returns.
        QCOMPARE(answer.count(), 1);
        QCOMPARE(
            answer.first().first().toString(),
            QStringLiteral("Aucun service de mise à jour n'existe pour cette installation : les nouvelles "
                           "versions s'installent avec le système de paquets ou depuis les sources."));
    }

    void versionLabel_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("label");
        QTest::addRow("version") << QStringLiteral("1.4.2") << QStringLiteral("V.1.4.2");
        QTest::addRow("none") << QString() << QStringLiteral("V.?");
    }
    void versionLabel()
    {
        QFETCH(QString, version);
        QFETCH(QString, label);
        QCOMPARE(AppInfo::versionLabel(version), label);
        // The overload without an argument takes its version from the application, so it is set
        // first; the setting is process-wide and each row replaces it.
        QCoreApplication::setApplicationVersion(version);
        QCOMPARE(AppInfo::versionLabel(), label);
    }

    void buildVersion_isTheProjectVersion()
    {
        // The anchors ask for exactly three numbers: "1.4.2" matches, "1.4" and "1.4.2-rc1" do
        // not.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(AppInfo::buildVersion())
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestAppUpdater)
#include "tst_AppUpdater.moc"
