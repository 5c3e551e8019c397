#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "support/ViewRenders.h"
#include "Features/Onboarding/AIStep.h"
#include "Features/Onboarding/MailStep.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/TokenLabel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/LoopbackHttpServer.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using Step = OnboardingModel::Step;

namespace {

// The sheet over a stand-in Mail with two accounts and the local folders, a loopback vendor and
// preferences in memory; links and the settings button are recorded, never opened.
struct Sheet
{
    Fixture::Store store{{Fixture::accountNamed(QStringLiteral("Travail")),
                          Fixture::accountNamed(QStringLiteral("Perso")), Fixture::accountNamed(QString())}};
    std::shared_ptr<MailAutomationService> mail = std::make_shared<MailAutomationService>(
        std::make_shared<MailStandIn::StandInScriptHost>(store.store().root()));
    LoopbackHttpServer vendor;
    InMemoryDefaults defaults;
    PreferencesStore preferences{defaults};
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    QList<QUrl> opened;
    std::unique_ptr<OnboardingModel> model; // outlives the sheet
    std::unique_ptr<OnboardingView> sheet;

    Sheet()
    {
        QList<std::shared_ptr<const AIProvider>> providers{
            std::make_shared<OpenAIProvider>(std::make_shared<URLSessionTransport>(), vendor.baseUrl()),
            std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(), vendor.baseUrl())};
        model = std::make_unique<OnboardingModel>(
            OnboardingModel::Services{mail.get(), AIService(providers, secrets), &preferences});
        sheet = std::make_unique<OnboardingView>(model.get(), [this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

    bool show()
    {
        sheet->show();
        sheet->activateWindow();
        return QTest::qWaitForWindowActive(sheet.get());
    }
    template <typename T> T* find(const char* name) const
    {
        return sheet->findChild<T*>(QString::fromLatin1(name));
    }
    DS::DSButton* button(const char* name) const { return find<DS::DSButton>(name); }
    bool visible(const char* name) const
    {
        QWidget* w = find<QWidget>(name);
        return w && w->isVisible();
    }
    void click(const char* name)
    {
        DS::DSButton* b = button(name);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void refuseAutomation()
    {
        MailStandIn::FaultControl::write(
            store.store().root(), QJsonObject{{QStringLiteral("inProcess"),
                                               QJsonObject{{QStringLiteral("automationRefused"), true}}}});
    }
    QString counter() const { return find<DS::TokenLabel>("stepCounter")->text(); }
    QString title() const { return find<DS::TokenLabel>("stepTitle")->text(); }
};

} // namespace

class TestOnboardingView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DS::Font::registerFonts(); }

    void sheet_opensOnTheMailStepAndSkipCompletes()
    {
        Sheet f;
        QVERIFY(f.show());
        QSignalSpy finished(f.sheet.get(), &QDialog::finished);
        QCOMPARE(f.counter(), QStringLiteral("Étape 1 sur 3"));
        QCOMPARE(f.title(), QStringLiteral("Accès à Apple Mail"));
        QVERIFY(f.sheet->findChild<MailStep*>());
        QCOMPARE(f.sheet->width(), 560);
        f.click("skipButton");
        QCOMPARE(finished.count(), 1);
        QVERIFY(!f.sheet->isVisible());
        QVERIFY(f.preferences.onboardingCompleted());
    }

    void escape_skipsOnTheFirstTwoStepsOnly_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("closes");
        QTest::addRow("mail") << 0 << true;
        QTest::addRow("ai") << 1 << true;
        QTest::addRow("privacy") << 2 << false;
    }
    void escape_skipsOnTheFirstTwoStepsOnly()
    {
        QFETCH(int, steps);
        QFETCH(bool, closes);
        Sheet f;
        QVERIFY(f.show());
        for (int i = 0; i < steps; ++i)
            f.sheet->model()->next();
        QCOMPARE(f.visible("skipButton"), closes);
        QTest::keyClick(f.sheet.get(), Qt::Key_Escape);
        QCOMPARE(f.sheet->isVisible(), !closes);
        QCOMPARE(f.preferences.onboardingCompleted(), closes);
    }

    void steps_walkForwardWithLaterContinueAndStart()
    {
        Sheet f;
        QVERIFY(f.show());
        // "Plus tard" moves on without completing anything.
        f.click("laterButton");
        QCOMPARE(f.sheet->model()->step(), Step::ai);
        QCOMPARE(f.counter(), QStringLiteral("Étape 2 sur 3"));
        QCOMPARE(f.title(), QStringLiteral("Intelligence artificielle"));
        QVERIFY(!f.preferences.onboardingCompleted());
        QCOMPARE(f.button("continueButton")->text(), QStringLiteral("Continuer sans clé"));
        f.click("continueButton");
        QCOMPARE(f.sheet->model()->step(), Step::privacy);
        QCOMPARE(f.title(), QStringLiteral("Vos données"));
        QVERIFY(!f.visible("skipButton"));
        QVERIFY(f.sheet->isVisible());
        f.click("startButton");
        QVERIFY(!f.sheet->isVisible());
        QVERIFY(f.preferences.onboardingCompleted());
    }

    void closingAnyOtherWay_completes()
    {
        Sheet f;
        QVERIFY(f.show());
        f.sheet->reject();
        QVERIFY(f.preferences.onboardingCompleted());
    }

    void mailStep_grantedSwapsTheFooter()
    {
        Sheet f;
        QVERIFY(f.show());
        QVERIFY(!f.visible("mailStatus"));
        QVERIFY(f.visible("laterButton"));
        QVERIFY(!f.visible("continueButton"));
        f.click("allowButton");
        QVERIFY(f.visible("mailStatus"));
        QCOMPARE(f.find<QWidget>("mailStatus")->findChild<DS::TokenLabel*>(QStringLiteral("text"))->text(),
                 QStringLiteral("Accès autorisé · 3 comptes trouvés"));
        QVERIFY(!f.visible("laterButton"));
        QVERIFY(!f.visible("allowButton"));
        QVERIFY(f.visible("continueButton"));
        f.click("continueButton");
        QCOMPARE(f.sheet->model()->step(), Step::ai);
    }

    void mailStep_refusalOffersTheSystemSettings()
    {
        Sheet f;
        f.refuseAutomation();
        QVERIFY(f.show());
        f.click("allowButton");
        QVERIFY(f.find<DS::DottedUnderlineLabel>("failureText")
                    ->text()
                    .startsWith(QStringLiteral("Accès refusé.")));
        QVERIFY(f.visible("laterButton"));
        QVERIFY(f.visible("allowButton"));
        f.click("openSettingsButton");
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(
            f.opened[0].toString(),
            QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
    }

    void aiStep_returnActivatesNothingAndSuccessChangesTheFooter()
    {
        Sheet f;
        f.vendor.setRoute("/v1/models/claude-haiku-5-5", {200, {}, QByteArrayLiteral("{}")});
        QVERIFY(f.show());
        f.sheet->model()->next();
        auto* key = f.find<QLineEdit>("keyField");
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QVERIFY(!f.button("saveAndTestButton")->isEnabled());
        key->setFocus();
        QTest::keyClicks(key, QStringLiteral("sk-ant-test"));
        QVERIFY(f.button("saveAndTestButton")->isEnabled());
        // No default button: Return in the field neither tests the key nor moves on.
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(f.sheet->model()->step(), Step::ai);
        QVERIFY(f.vendor.received.isEmpty());

        f.click("saveAndTestButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.button("continueButton")->text(), QStringLiteral("Continuer"), 10000);
        QCOMPARE(key->text(), QString());
        QCOMPARE(f.button("continueButton")->buttonStyle().kind, DS::DSButtonKind::primary);
        QVERIFY(f.secrets->read(AIProviderKinds::keyAccount(AIProviderKind::anthropic)).has_value());
    }

    void aiStep_linksFollowTheProvider()
    {
        Sheet f;
        QVERIFY(f.show());
        f.sheet->model()->next();
        f.find<DS::LinkButton>("consoleLink")->click();
        f.click("openAISegment");
        f.find<DS::LinkButton>("billingLink")->click();
        QCOMPARE(f.opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://console.anthropic.com/settings/keys")),
                              QUrl(QStringLiteral(
                                  "https://platform.openai.com/settings/organization/billing/overview"))}));
        QCOMPARE(f.find<QLineEdit>("keyField")->accessibleName(), QStringLiteral("Clé API OpenAI"));
        // The cost note follows the daily limit.
        f.preferences.setAnalysisDailyLimit(120);
        QVERIFY(
            f.find<DS::TokenLabel>("costText")->text().contains(QStringLiteral("à 120 messages par jour")));
    }

    void render_everyStepInBothAppearances_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void render_everyStepInBothAppearances()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        {
            Sheet f;
            QVERIFY(f.show());
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-mail"));
            f.click("allowButton");
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-mail-granted"));
        }
        {
            Sheet f;
            f.refuseAutomation();
            QVERIFY(f.show());
            f.click("allowButton");
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-mail-refused"));
        }
        {
            Sheet f;
            f.vendor.setRoute("/v1/models/claude-haiku-5-5", {401, {}, QByteArrayLiteral("{}")});
            QVERIFY(f.show());
            f.sheet->model()->next();
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-ai"));
            QTest::keyClicks(f.find<QLineEdit>("keyField"), QStringLiteral("sk-ant-refused"));
            f.click("saveAndTestButton");
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-ai-testing"));
            QTRY_VERIFY_WITH_TIMEOUT(f.visible("testStatus") && !f.button("saveAndTestButton")->isHidden() &&
                                         f.button("saveAndTestButton")->isEnabled(),
                                     10000);
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-ai-refused"));
            f.vendor.setRoute("/v1/models/claude-haiku-5-5", {200, {}, QByteArrayLiteral("{}")});
            f.click("saveAndTestButton");
            QTRY_COMPARE_WITH_TIMEOUT(f.button("continueButton")->text(), QStringLiteral("Continuer"), 10000);
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-ai-ready"));
            f.sheet->model()->next();
            ViewRenders::save(f.sheet.get(), QStringLiteral("onboarding-privacy"));
        }
    }
};

QTEST_MAIN(TestOnboardingView)
#include "tst_OnboardingView.moc"
