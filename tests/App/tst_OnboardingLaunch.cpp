#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/DiagnosticsPage.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Settings/MailDiagnosticsView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/TokenLabel.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Corvelle;

namespace {

// One launch of the application over the settings file at `path`: the state as the application
// builds it and its main window, shown.
struct Launch
{
    SettingsDefaults defaults;
    std::unique_ptr<AppState> state = makeState(defaults);
    AppDelegate delegate;
    std::unique_ptr<MainWindow> window;

    explicit Launch(const QString& path) : defaults(path)
    {
        delegate.setAlertPresenter([](const QString&, const QString&) {});
        delegate.setTerminateAction([] {});
        window = std::make_unique<MainWindow>(*state, delegate, MainWindow::Options{});
    }
    ~Launch() { AppDelegate::setTerminationBlocker({}); }
    bool show()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
    OnboardingView* sheet() const
    {
        return qobject_cast<OnboardingView*>(window->rootView()->onboardingSheet());
    }
};

} // namespace

class TestOnboardingLaunch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath(
            QStringLiteral("defaults-%1.json").arg(QString::fromLatin1(QTest::currentTestFunction())));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly)); // an empty settings file, as on a first launch
    }

    void firstLaunch_opensTheOnboardingAndSkippingIsRemembered_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addRow("skip button") << false;
        QTest::addRow("escape") << true;
    }
    void firstLaunch_opensTheOnboardingAndSkippingIsRemembered()
    {
        QFETCH(bool, escape);
        {
            Launch first(m_path);
            QVERIFY(first.show());
            QVERIFY(first.state->showsOnboarding());
            QPointer<OnboardingView> sheet = first.sheet();
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(sheet->windowModality(), Qt::WindowModal);
            QCOMPARE(sheet->model()->step(), OnboardingModel::Step::mail);
            if (escape) {
                QTest::keyClick(sheet.data(), Qt::Key_Escape);
            } else {
                auto* skip = sheet->findChild<DS::DSButton*>(QStringLiteral("skipButton"));
                QCOMPARE(skip->text(), QStringLiteral("Passer la présentation"));
                QTest::mouseClick(skip, Qt::LeftButton);
            }
            QVERIFY(!first.state->showsOnboarding());
            QVERIFY(!first.window->rootView()->onboardingSheet());
            QTRY_VERIFY(!sheet);
        }
        {
            Launch next(m_path);
            QVERIFY(next.state->preferences().onboardingCompleted());
            QVERIFY(next.show());
            QVERIFY(!next.state->showsOnboarding());
            QVERIFY(!next.sheet());
        }
    }

    void showingItAgain_startsOnTheFirstStep()
    {
        Launch launch(m_path);
        launch.state->preferences().setOnboardingCompleted(true);
        QVERIFY(launch.show());
        QVERIFY(!launch.sheet());
        // What the menu command and the about pane's "Revoir la présentation" do.
        launch.state->setShowsOnboarding(true);
        QPointer<OnboardingView> first = launch.sheet();
        QVERIFY(first);
        first->model()->next();
        first->model()->next();
        first->findChild<DS::DSButton*>(QStringLiteral("startButton"))->click();
        QVERIFY(!launch.state->showsOnboarding());
        launch.state->setShowsOnboarding(true);
        OnboardingView* again = launch.sheet();
        QVERIFY(again && again != first);
        QCOMPARE(again->model()->step(), OnboardingModel::Step::mail);
        QCOMPARE(again->findChild<DS::TokenLabel*>(QStringLiteral("stepCounter"))->text(),
                 QStringLiteral("Étape 1 sur 3"));
        again->reject();
        QVERIFY(launch.state->preferences().onboardingCompleted());
        QVERIFY(!launch.state->showsOnboarding());
    }

    void diagnosticsPage_isTheMailTestTool()
    {
        Launch launch(m_path);
        std::unique_ptr<QWidget> page(makeDiagnosticsPage(*launch.state));
        QVERIFY(qobject_cast<MailDiagnosticsView*>(page.get()));
    }
};

QTEST_MAIN(TestOnboardingLaunch)
#include "tst_OnboardingLaunch.moc"
