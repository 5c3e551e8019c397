#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Onboarding/AIStep.h"
#include "Features/Onboarding/MailStep.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/TokenLabel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/HangBound.h"
#include "support/HeldTransport.h"
#include "support/LayoutFaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/ViewRenders.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using Step = OnboardingModel::Step;

namespace {

// The frame drawn around a hosted sheet, in the host's coordinates.
QRect frameRect(const DS::SheetHost* host)
{
    return Testing::namedChild<QWidget>(host, QStringLiteral("sheetFrame"))->geometry();
}

// The sheet over a stand-in Mail with two accounts and the local folders, a loopback vendor and
// preferences in memory; links and the settings button are recorded, never opened. Given a transport
// of its own, the Anthropic provider goes through it instead of the loopback vendor.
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
    std::unique_ptr<QWidget> window;        // the window the sheet is presented over, when it is
    std::unique_ptr<OnboardingModel> model; // outlives the sheet
    std::unique_ptr<OnboardingView> sheet;

    explicit Sheet(std::shared_ptr<HTTPTransport> anthropicTransport = nullptr)
    {
        if (!anthropicTransport)
            anthropicTransport = std::make_shared<URLSessionTransport>();
        QList<std::shared_ptr<const AIProvider>> providers{
            std::make_shared<OpenAIProvider>(std::make_shared<URLSessionTransport>(), vendor.baseUrl()),
            std::make_shared<AnthropicProvider>(std::move(anthropicTransport), vendor.baseUrl())};
        model = std::make_unique<OnboardingModel>(OnboardingModel::Services{
            mail.get(), AIService(providers, SecretWorker::make(secrets)), &preferences});
        sheet = std::make_unique<OnboardingView>(model.get(), [this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

    ~Sheet()
    {
        // A framed sheet is closed first: its host then hands it back before it is deleted.
        if (sheet && host())
            sheet->reject();
    }

    bool show()
    {
        sheet->show();
        sheet->activateWindow();
        return QTest::qWaitForWindowActive(sheet.get());
    }
    // As the application shows it: framed by the sheet host over a window of `size`.
    bool present(QSize size = QSize(1200, 760))
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("main"));
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        return DS::SheetHost::present(sheet.get(), window.get()) != nullptr;
    }
    DS::SheetHost* host() const { return DS::SheetHost::of(sheet.get()); }
    // Lets posted layout requests and the host's refit run.
    void settle() const
    {
        for (int pass = 0; pass < 8; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    template <typename T> T* find(const char* name) const
    {
        return Testing::namedChild<T>(sheet.get(), QString::fromLatin1(name));
    }
    DS::DSButton* button(const char* name) const { return find<DS::DSButton>(name); }
    bool visible(const char* name) const
    {
        return Testing::shownChild<QWidget>(sheet.get(), QString::fromLatin1(name)) != nullptr;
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
            f.model->next();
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
        QCOMPARE(f.model->step(), Step::ai);
        QCOMPARE(f.counter(), QStringLiteral("Étape 2 sur 3"));
        QCOMPARE(f.title(), QStringLiteral("Intelligence artificielle"));
        QVERIFY(!f.preferences.onboardingCompleted());
        QCOMPARE(f.button("continueButton")->text(), QStringLiteral("Continuer sans clé"));
        f.click("continueButton");
        QCOMPARE(f.model->step(), Step::privacy);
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
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(f.find<QWidget>("mailStatus"), u"text"_qs)->text(),
                 QStringLiteral("Accès autorisé · 3 comptes trouvés"));
        QVERIFY(!f.visible("laterButton"));
        QVERIFY(!f.visible("allowButton"));
        QVERIFY(f.visible("continueButton"));
        f.click("continueButton");
        QCOMPARE(f.model->step(), Step::ai);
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
        f.model->next();
        auto* key = f.find<QLineEdit>("keyField");
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QVERIFY(!f.button("saveAndTestButton")->isEnabled());
        key->setFocus();
        QTest::keyClicks(key, QStringLiteral("sk-ant-test"));
        QVERIFY(f.button("saveAndTestButton")->isEnabled());
        // No default button: Return in the field neither tests the key nor moves on.
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(f.model->step(), Step::ai);
        QVERIFY(f.vendor.received.isEmpty());

        f.click("saveAndTestButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.button("continueButton")->text(), QStringLiteral("Continuer"),
                                  Testing::hangBoundMs);
        QCOMPARE(key->text(), QString());
        QVERIFY(
            Testing::drawsAsButton(f.button("continueButton"), DS::DSButtonStyle{DS::DSButtonKind::primary}));
        QVERIFY(f.secrets->read(AIProviderKinds::keyAccount(AIProviderKind::anthropic)).has_value());
    }

    void aiStep_linksFollowTheProvider()
    {
        Sheet f;
        QVERIFY(f.show());
        f.model->next();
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

    // Every step and status as the application shows it, framed over the window: no control squashed,
    // no text over another, the frame as high as the content (no empty half under a short step).
    // Renders in <build>/view-renders/.
    void hosted_everyStepAndStatusIsLaidOutWhole_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void hosted_everyStepAndStatusIsLaidOutWhole()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        const auto check = [](Sheet& f, const QString& name) {
            f.settle();
            DS::SheetHost* host = f.host();
            QVERIFY(host);
            const QRect frame = frameRect(host);
            const QImage shown = f.window->grab(frame.adjusted(-8, -8, 8, 8)).toImage();
            shown.save(ViewRenders::folder() + QLatin1Char('/') + name + QLatin1Char('-') +
                       ViewRenders::appearanceName(DS::Theme::instance().appearance()) +
                       QStringLiteral(".png"));
            const QStringList faults =
                LayoutFaults::of(f.sheet.get()) + LayoutFaults::badLineBreaks(f.sheet.get());
            QVERIFY2(faults.isEmpty(),
                     qPrintable(name + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
            QCOMPARE(f.sheet->width(), 560);
            QCOMPARE(frame.height(), f.sheet->height());
        };
        {
            Sheet f;
            QVERIFY(f.present());
            check(f, QStringLiteral("onboarding-mail"));
            f.click("allowButton");
            check(f, QStringLiteral("onboarding-mail-granted"));
        }
        {
            Sheet f;
            f.refuseAutomation();
            QVERIFY(f.present());
            f.click("allowButton");
            QVERIFY(f.visible("openSettingsButton"));
            check(f, QStringLiteral("onboarding-mail-refused"));
        }
        {
            // The key check is held open until the test lets the vendor answer, so the testing state
            // is drawn while it lasts.
            auto status = std::make_shared<int>(401);
            auto held = std::make_shared<HeldTransport>([status](const HTTPRequest&) {
                return HTTPResult{QByteArrayLiteral("{}"), HTTPResponse{*status, {}}};
            });
            Sheet f(held);
            QVERIFY(f.present());
            f.model->next();
            check(f, QStringLiteral("onboarding-ai"));
            QTest::keyClicks(f.find<QLineEdit>("keyField"), QStringLiteral("sk-ant-refused"));
            f.click("saveAndTestButton");
            QTRY_COMPARE_WITH_TIMEOUT(held->inFlight, 1, Testing::hangBoundMs);
            check(f, QStringLiteral("onboarding-ai-testing"));
            auto* testing = f.find<DS::BusyRow>("testStatus");
            QVERIFY(testing && testing->isVisible());
            QCOMPARE(Testing::namedChild<DS::TokenLabel>(testing, u"busyText"_qs)->text(),
                     QStringLiteral("Test de la clé…"));
            QVERIFY(Testing::namedChild<QWidget>(testing, u"busyIndicator"_qs)->isVisible());
            QVERIFY(!f.button("saveAndTestButton")->isEnabled());
            held->releaseAll();
            QTRY_VERIFY_WITH_TIMEOUT(f.visible("testStatus") && f.button("saveAndTestButton")->isEnabled(),
                                     Testing::hangBoundMs);
            QVERIFY(Testing::absent<DS::BusyRow>(f.sheet.get(), u"testStatus"_qs));
            check(f, QStringLiteral("onboarding-ai-refused"));
            held->holding = false;
            *status = 200;
            f.click("saveAndTestButton");
            QTRY_COMPARE_WITH_TIMEOUT(f.button("continueButton")->text(), QStringLiteral("Continuer"),
                                      Testing::hangBoundMs);
            check(f, QStringLiteral("onboarding-ai-ready"));
            f.click("openAISegment");
            check(f, QStringLiteral("onboarding-ai-openai"));
            f.model->next();
            check(f, QStringLiteral("onboarding-privacy"));
        }
    }

    // In the smallest window the AI step is taller than the room: the frame fills the room and the
    // sheet scrolls inside it, whole.
    void hosted_scrollsWhenTallerThanTheWindow()
    {
        ViewRenders::setAppearance(DS::Appearance::light);
        Sheet f;
        QVERIFY(f.present(QSize(720, 520)));
        f.model->next();
        f.settle();
        DS::SheetHost* host = f.host();
        QVERIFY(host);
        const int room = 520 - 2 * DS::SheetHost::windowMargin;
        QVERIFY2(f.sheet->height() > room, qPrintable(QString::number(f.sheet->height())));
        QCOMPARE(frameRect(host).height(), room);
        auto* frame = Testing::namedChild<QScrollArea>(host, u"sheetFrame"_qs);
        QVERIFY(frame);
        QCOMPARE(frame->verticalScrollBar()->maximum(), f.sheet->height() - room);
        const QStringList faults = LayoutFaults::of(f.sheet.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        ViewRenders::save(f.window.get(), QStringLiteral("onboarding-ai-720x520"));
    }
};

QTEST_MAIN(TestOnboardingView)
#include "tst_OnboardingView.moc"
