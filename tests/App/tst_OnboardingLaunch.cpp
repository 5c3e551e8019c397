#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/DiagnosticsPage.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/AI/AIProvider.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/OsascriptRunner.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/FolderChoice.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Settings/MailDiagnosticsView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/TokenLabel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "Platform/OsascriptStandIn/ToolPath.h"
#include "support/HangBound.h"
#include "support/HeldSecretStore.h"
#include "support/NamedChild.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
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
    // The onboarding sheet open over the window; a sheet closed is hidden until it goes.
    OnboardingView* sheet() const
    {
        return Testing::shownChild<OnboardingView>(window.get(), u"onboardingSheet"_qs);
    }
};

// The state as makeState() builds it, but over `secrets` with the key-store time limit `limit`.
std::unique_ptr<AppState> stateOver(Defaults& defaults, std::shared_ptr<SecretStore> secrets,
                                    std::chrono::milliseconds limit)
{
    AIService ai({}, SecretWorker::make(std::move(secrets), limit));
    auto mail = std::make_shared<MailAutomationService>(std::make_shared<MailStandIn::StandInScriptHost>());
    const OsascriptRunner runner(OsascriptStandIn::toolPath());
    return std::make_unique<AppState>(
        std::move(ai), std::move(mail), std::make_shared<AppleScriptCleanupService>(runner),
        std::make_shared<AppleScriptReadingService>(runner), std::make_unique<PreferencesStore>(defaults));
}

// When the held keyring lets its calls through.
enum class Answer
{
    atOnce,
    afterTheFirstLimit,
    never
};

// The button named `button` of the step named `step` that the sheet shows (a replaced step leaves the sheet).
DS::DSButton* stepButton(const OnboardingView* sheet, const char* step, const char* button)
{
    return Testing::namedChild<DS::DSButton>(Testing::namedChild<QWidget>(sheet, QString::fromLatin1(step)),
                                             QString::fromLatin1(button));
}

} // namespace

Q_DECLARE_METATYPE(std::optional<AIProviderKind>)
Q_DECLARE_METATYPE(Answer)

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
            QVERIFY(Testing::namedChild<QWidget>(sheet, u"mailStep"_qs));
            if (escape) {
                QTest::keyClick(sheet.data(), Qt::Key_Escape);
            } else {
                auto* skip = Testing::namedChild<DS::DSButton>(sheet, u"skipButton"_qs);
                QCOMPARE(skip->text(), QStringLiteral("Passer la présentation"));
                QTest::mouseClick(skip, Qt::LeftButton);
            }
            QVERIFY(!first.state->showsOnboarding());
            QVERIFY(!first.sheet());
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

    // The first window paints and stays live while the keyring is asked whether a key is stored (an
    // unlock prompt, a service that does not answer); the answer, when it comes, opens the onboarding
    // or resumes the last folder. A keyring that refuses or never answers counts as holding no key. The
    // Anthropic read waits behind the OpenAI one: when both ran out of time before the keyring answered,
    // it is asked again with a time limit of its own, and finds its key.
    void firstWindow_doesNotWaitOnTheKeyStore_data()
    {
        QTest::addColumn<std::optional<AIProviderKind>>("keyStored");
        QTest::addColumn<std::optional<qint32>>("failure");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("onboarding");
        const std::optional<AIProviderKind> none;
        QTest::addRow("no key") << none << std::optional<qint32>() << Answer::atOnce << true;
        QTest::addRow("a key") << std::optional(AIProviderKind::openAI) << std::optional<qint32>()
                               << Answer::atOnce << false;
        QTest::addRow("keyring locked")
            << none << std::optional<qint32>(KeychainError::interactionNotAllowed) << Answer::atOnce << true;
        QTest::addRow("no answer") << none << std::optional<qint32>() << Answer::never << true;
        QTest::addRow("Anthropic key, answered once both reads ran out of time")
            << std::optional(AIProviderKind::anthropic) << std::optional<qint32>()
            << Answer::afterTheFirstLimit << false;
    }
    void firstWindow_doesNotWaitOnTheKeyStore()
    {
        QFETCH(std::optional<AIProviderKind>, keyStored);
        QFETCH(std::optional<qint32>, failure);
        QFETCH(Answer, answer);
        QFETCH(bool, onboarding);
        auto held = std::make_shared<Testing::HeldSecretStore>();
        held->failure = failure;
        if (keyStored)
            held->inner().save(QStringLiteral("sk-k"), AIProviderKinds::keyAccount(*keyStored));
        const Testing::LetThroughLater rescue(held, std::chrono::seconds(30));

        SettingsDefaults defaults(m_path);
        PreferencesStore(defaults).rememberLastRead(
            FolderChoice{QStringLiteral("Compte"), QStringLiteral("INBOX")}, 10);
        const auto limit =
            answer == Answer::atOnce ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(1000);
        std::unique_ptr<AppState> state = stateOver(defaults, held, limit);
        AppDelegate delegate;
        MainWindow window(*state, delegate, MainWindow::Options{});
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(10);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(ticks >= 3);
        QTRY_COMPARE(held->started.load(), 1);
        QVERIFY(!held->ranOnTheMainThread);
        QVERIFY(!state->showsOnboarding());
        QVERIFY(!state->mailReadModel().mailbox()); // the last folder is not resumed yet

        if (answer == Answer::atOnce)
            held->letThrough();
        if (answer == Answer::afterTheFirstLimit) {
            // The OpenAI read is stopped at its limit; the Anthropic one, waiting behind it, ran out
            // of time too and is asked again.
            QTRY_VERIFY_WITH_TIMEOUT(held->stopped.load() >= 1, Testing::hangBoundMs);
            QTest::qWait(300); // both first reads have ended by now; the second Anthropic read waits
            QCOMPARE(held->started.load(), held->stopped.load() + 1);
            QVERIFY(!state->showsOnboarding());
            held->letThrough();
        }
        if (onboarding) {
            QTRY_VERIFY_WITH_TIMEOUT(state->showsOnboarding(), Testing::hangBoundMs);
            QVERIFY(!state->mailReadModel().mailbox());
            QCOMPARE(state->mailReadModel().phase(), MailReadModel::Phase{});
        } else {
            // The last folder read ("Compte", "INBOX") is read again.
            QTRY_COMPARE_WITH_TIMEOUT(state->mailReadModel().mailbox(),
                                      std::optional(QStringLiteral("INBOX")), Testing::hangBoundMs);
            QVERIFY(state->mailReadModel().phase().kind() != MailReadModel::Phase::Kind::idle);
            QVERIFY(!state->showsOnboarding());
        }
        QVERIFY(!held->ranOnTheMainThread);
        AppDelegate::setTerminationBlocker({});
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
        // On through the mail step's "later" and the AI step's "continue without a key" to the last step.
        stepButton(first, "mailStep", "laterButton")->click();
        stepButton(first, "aiStep", "continueButton")->click();
        Testing::namedChild<DS::DSButton>(first, u"startButton"_qs)->click();
        QVERIFY(!launch.state->showsOnboarding());
        launch.state->setShowsOnboarding(true);
        OnboardingView* again = launch.sheet();
        QVERIFY(again && again != first);
        QVERIFY(Testing::namedChild<QWidget>(again, u"mailStep"_qs));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(again, u"stepCounter"_qs)->text(),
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
