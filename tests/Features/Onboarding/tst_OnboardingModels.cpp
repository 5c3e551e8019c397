/*
 * Checks the onboarding steps, the flag that marks them completed, and the request for access to
 * Mail with its success and failure texts. The Mail service runs in this process over a throw-away
 * store, and a test makes it fail by writing faults under that store's root before the request.
 * requestAccess() has its outcome by the time it returns, so the status is read directly, without
 * waiting.
 */
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Onboarding/MailStepModel.h"
#include "Features/Onboarding/OnboardingModel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"

#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using Status = MailStepModel::Status;
using Step = OnboardingModel::Step;

namespace {

// The in-process Mail service over a throw-away stand-in store (faults enabled).
struct MailFixture
{
    // Declared before mail because the script host is built from this store's root, and members
    // are initialised in the order of their declaration.
    Fixture::Store store;
    std::shared_ptr<MailAutomationService> mail;

    explicit MailFixture(const QList<Fixture::AccountRecord>& accounts)
        : store(accounts), mail(std::make_shared<MailAutomationService>(
                               std::make_shared<MailStandIn::StandInScriptHost>(store.store().root())))
    {
    }
    // The faults go under the inProcess key of the control data at the store's root. An empty
    // object lifts those set earlier, so one fixture can fail first and then succeed.
    void setInProcessFaults(const QJsonObject& faults)
    {
        MailStandIn::FaultControl::write(store.store().root(),
                                         QJsonObject{{QStringLiteral("inProcess"), faults}});
    }
};

} // namespace

class TestOnboardingModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_goForwardOnlyAndSkipExistsOnTheFirstTwo()
    {
        InMemoryDefaults defaults;
        PreferencesStore preferences(defaults);
        MailFixture f({});
        // This test only walks through the steps, so the AI service gets no providers and an empty
        // in-memory store.
        OnboardingModel model({f.mail.get(),
                               AIService({}, SecretWorker::make(std::make_shared<InMemorySecretStore>())),
                               &preferences});
        QSignalSpy changed(&model, &OnboardingModel::stepChanged);
        QCOMPARE(model.step(), Step::mail);
        QVERIFY(model.canSkip());
        QCOMPARE(OnboardingModel::counter(model.step()), QStringLiteral("Étape 1 sur 3"));
        model.next();
        QCOMPARE(model.step(), Step::ai);
        QVERIFY(model.canSkip());
        QCOMPARE(OnboardingModel::counter(model.step()), QStringLiteral("Étape 2 sur 3"));
        model.next();
        QCOMPARE(model.step(), Step::privacy);
        QVERIFY(!model.canSkip());
        model.next();
        QCOMPARE(model.step(), Step::privacy);
        // Three calls to next() give two signals: on the last step the call changes nothing and
        // announces nothing.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(OnboardingModel::title(Step::mail), QStringLiteral("Accès à Apple Mail"));
        QCOMPARE(OnboardingModel::title(Step::ai), QStringLiteral("Intelligence artificielle"));
        QCOMPARE(OnboardingModel::title(Step::privacy), QStringLiteral("Vos données"));
    }

    void complete_writesTheFlagAtOnceAndAnnouncesOnce()
    {
        InMemoryDefaults defaults;
        PreferencesStore preferences(defaults);
        MailFixture f({});
        OnboardingModel model({f.mail.get(),
                               AIService({}, SecretWorker::make(std::make_shared<InMemorySecretStore>())),
                               &preferences});
        QSignalSpy completed(&model, &OnboardingModel::completed);
        model.complete();
        // The repeated call must not emit completed again; whoever listens may rely on a single
        // signal.
        model.complete();
        QCOMPARE(completed.count(), 1);
        QVERIFY(preferences.onboardingCompleted());
        // The flag is in the defaults, where the next launch reads it.
        QVERIFY(PreferencesStore(defaults).onboardingCompleted());
    }

    void grantedText_takesPluralEndingsFromTwo_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<QString>("expected");
        // French keeps the singular for 0 as well as for 1, so "0 compte trouvé" has no plural
        // ending; from 2 on both words take an s.
        QTest::addRow("none") << 0 << QStringLiteral("Accès autorisé · 0 compte trouvé");
        QTest::addRow("one") << 1 << QStringLiteral("Accès autorisé · 1 compte trouvé");
        QTest::addRow("two") << 2 << QStringLiteral("Accès autorisé · 2 comptes trouvés");
        QTest::addRow("many") << 12 << QStringLiteral("Accès autorisé · 12 comptes trouvés");
    }
    void grantedText_takesPluralEndingsFromTwo()
    {
        QFETCH(int, accounts);
        QFETCH(QString, expected);
        QCOMPARE(MailStepModel::grantedText(accounts), expected);
    }

    void requestAccess_countsTheAccountsMailReturns()
    {
        // The account without a name stands for the local folders, so two named accounts and this
        // one must give granted(3).
        MailFixture f({Fixture::accountNamed(QStringLiteral("Travail")),
                       Fixture::accountNamed(QStringLiteral("Perso")), Fixture::accountNamed(QString())});
        MailStepModel model(*f.mail);
        QList<Status::Kind> seen;
        // The checking status is already over when requestAccess() returns, so it can be seen only
        // from the signal; the kind is recorded at each change.
        connect(&model, &MailStepModel::statusChanged, &model, [&] { seen.append(model.status().kind); });
        QVERIFY(model.showsSkip());
        QVERIFY(!model.primaryContinues());
        model.requestAccess();
        // The request runs between `checking` and its outcome; the local folders count as an account.
        QCOMPARE(seen, (QList<Status::Kind>{Status::Kind::checking, Status::Kind::granted}));
        QCOMPARE(model.status(), Status::granted(3));
        QVERIFY(!model.showsSkip());
        QVERIFY(model.primaryContinues());
    }

    // Mail can be found closed in two ways, error -600 or a missing store, and both lead to the
    // same sentence. Only a refused automation offers the system settings, since that permission
    // is granted there. Other script errors show their number and text, so -1728 with "Boîte
    // occupée." becomes "Erreur Mail (-1728) : Boîte occupée."
    void requestAccess_failuresGiveTheirMessage_data()
    {
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<bool>("closeMail");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("canOpenSettings");
        QTest::addRow("automation refused")
            << QJsonObject{{QStringLiteral("automationRefused"), true}} << false
            << QStringLiteral("Accès refusé. Autorisez Brivane à piloter Mail dans Réglages Système › "
                              "Confidentialité et sécurité › Automatisation.")
            << true;
        QTest::addRow("mail not running (error -600)")
            << QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("number"), -600}}}} << false
            << QStringLiteral("Mail n'est pas ouvert. Ouvrez Mail, puis réessayez.") << false;
        QTest::addRow("mail not running (no store)")
            << QJsonObject{} << true << QStringLiteral("Mail n'est pas ouvert. Ouvrez Mail, puis réessayez.")
            << false;
        QTest::addRow("other script error")
            << QJsonObject{{QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("number"), -1728},
                                        {QStringLiteral("message"), QStringLiteral("Boîte occupée.")}}}}
            << false << QStringLiteral("Erreur Mail (-1728) : Boîte occupée.") << false;
    }
    void requestAccess_failuresGiveTheirMessage()
    {
        QFETCH(QJsonObject, faults);
        QFETCH(bool, closeMail);
        QFETCH(QString, message);
        QFETCH(bool, canOpenSettings);
        MailFixture f({Fixture::accountNamed(QStringLiteral("Travail"))});
        if (closeMail) {
            // The service already exists when its store disappears, so the absence has to be
            // noticed at the request, not at construction.
            QVERIFY(QDir(f.store.store().root()).removeRecursively());
        } else {
            f.setInProcessFaults(faults);
        }
        MailStepModel model(*f.mail);
        model.requestAccess();
        QCOMPARE(model.status(), Status::failed(message, canOpenSettings));
        // After a failure the step can still be skipped, and the main button stays enabled to ask
        // again rather than to continue.
        QVERIFY(model.showsSkip());
        QVERIFY(model.primaryEnabled());
        QVERIFY(!model.primaryContinues());

        // Nothing is remembered: once the fault is gone the same button grants access.
        if (!closeMail) {
            // Clearing faults does not bring back a removed store, so the closeMail row stops
            // before this; the other rows ask again with the same model and service.
            f.setInProcessFaults({});
            model.requestAccess();
            QCOMPARE(model.status().kind, Status::Kind::granted);
        }
    }
};

// These models need no window, so the application object is created without a GUI and the tests
// run without a display.
QTEST_GUILESS_MAIN(TestOnboardingModels)
#include "tst_OnboardingModels.moc"
