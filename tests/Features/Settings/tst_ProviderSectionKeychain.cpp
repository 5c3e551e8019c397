/*
 * Takes a real ProviderSection from keystrokes and button clicks down to a real KeychainService
 * and back, comparing what the window shows with what the keyring holds. Each test is gated by its
 * own environment variable and skips without it. Reads and saves finish later than the click or
 * show that starts them, so a test waits for one step to land before it starts the next.
 */
#include "Core/Security/KeychainService.h"
#include "Features/Settings/ProviderSection.h"
#include "Features/Settings/SettingsParts.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/TokenLabel.h"
#include "ProviderFixture.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"
#include "support/LogCapture.h"
#include "support/LoopTurns.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/keyring/SilentSecretService.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace Corvelle;
using namespace SettingsParts;
using SettingsTesting::Vendor;

// The provider section over the real keychain layer. Run three times by CTest: inside a private Secret
// Service (tests/support/keyring/with-private-keyring.sh, CORVELLE_PRIVATE_KEYRING=1), with no
// session bus at all (CORVELLE_NO_SECRET_SERVICE=1), and on a private bus whose Secret Service never
// answers (CORVELLE_SILENT_SECRET_SERVICE=1). Run any other way, it skips: it never reaches the
// user's keyring.
class TestProviderSectionKeychain : public QObject
{
    Q_OBJECT

private:
    // The probe, the sections and the direct reads all go through this one name, so they look at
    // the same entries.
    static QString serviceName() { return QStringLiteral("com.lumeroc.Corvelle.settings-test"); }

    // Declaration order matters here: the section is built last from vendor.ai and the address of
    // settings, and is destroyed first, while both still exist.
    struct Section
    {
        std::shared_ptr<KeychainService> keychain = std::make_shared<KeychainService>(serviceName());
        Vendor vendor{keychain};
        InMemoryDefaults defaults;
        AISettingsStore settings{defaults};
        ProviderSection section{ProviderSectionModel::Handle(
            new ProviderSectionModel(AIProviderKind::openAI, vendor.ai, &settings))};

        // Goes through key events and the save button as a user would. It returns as soon as the
        // click is handled, so the caller must wait for the save to end.
        void type(const QString& key)
        {
            QTest::keyClicks(keyField(&section), key);
            Testing::namedChild<DS::DSButton>(&section, u"saveKeyButton"_qs)->click();
        }
    };

private Q_SLOTS:
    void saveTestAndDelete_inThePrivateSecretService()
    {
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") != "1")
            QSKIP("not inside a private keyring session (run through with-private-keyring.sh)");
        // Only a thrown KeychainError counts here. It means that no service can be reached, and
        // the test is skipped instead of failing later on a status text.
        try {
            KeychainService(serviceName()).read(QStringLiteral("probe"));
        } catch (const KeychainError& error) {
            QSKIP(qPrintable(QStringLiteral("no Secret Service available: ") + error.description()));
        }

        Section s;
        s.vendor.answerListing();
        s.section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.section));
        // The section reads the keyring when it appears; saving waits for that read.
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel(&s.section)->text(), QStringLiteral("Aucune clé"),
                                  Testing::hangBoundMs);
        // The trailing blank is deliberate: fourteen characters are typed, and the keyring must
        // hold the thirteen of "sk-in-keyring".
        s.type(QStringLiteral("sk-in-keyring "));
        // An emptied field marks a save that succeeded, since a failed one leaves the draft in
        // place. Only after that is the keyring read directly.
        QTRY_COMPARE_WITH_TIMEOUT(keyField(&s.section)->text(), QString(), Testing::hangBoundMs);
        QCOMPARE(s.keychain->read(QStringLiteral("apikey.openai")),
                 std::optional<QString>(QStringLiteral("sk-in-keyring")));
        QCOMPARE(statusLabel(&s.section)->text(), QStringLiteral("Clé enregistrée, non testée"));
        QCOMPARE(keyField(&s.section)->text(), QString());

        // No model has been chosen, so a successful test reports the number of models listed and
        // asks for a choice.
        Testing::namedChild<DS::DSButton>(&s.section, u"testButton"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel(&s.section)->text(),
                                  QStringLiteral("Connecté · 2 modèles · choisissez-en un"),
                                  Testing::hangBoundMs);
        QCOMPARE(s.vendor.server.received.last().header("Authorization"), QByteArray("Bearer sk-in-keyring"));

        // A section shown anew reads the stored key back as "stored", never its text.
        {
            // This section has a model of its own, so hasKey() has to come from asking vendor.ai,
            // not from the state of the first section, which is still open.
            ProviderSection again(ProviderSectionModel::Handle(
                new ProviderSectionModel(AIProviderKind::openAI, s.vendor.ai, &s.settings)));
            again.show();
            QTRY_VERIFY_WITH_TIMEOUT(again.model()->hasKey(), Testing::hangBoundMs);
            QCOMPARE(keyField(&again)->text(), QString());
            QCOMPARE(keyField(&again)->placeholderText(), QStringLiteral("•••••••• (enregistrée)"));
        }

        Testing::namedChild<DS::DSButton>(&s.section, u"deleteButton"_qs)->click();
        // The delete button only opens the dialog; the key goes once the confirm button is
        // clicked. The dialog is looked up straight after the click, so it has to open without
        // blocking: a nested event loop would hold the test on the line above.
        QPointer<QDialog> dialog = Testing::namedChild<QDialog>(&s.section, u"deleteKeyDialog"_qs);
        QVERIFY(dialog);
        Testing::namedChild<DS::DSButton>(dialog, u"confirmDeleteButton"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel(&s.section)->text(), QStringLiteral("Aucune clé"),
                                  Testing::hangBoundMs);
        QCOMPARE(s.keychain->read(QStringLiteral("apikey.openai")), std::nullopt);
    }

    void save_withoutSecretServiceShowsTheKeychainsError()
    {
        if (qgetenv("CORVELLE_NO_SECRET_SERVICE") != "1")
            QSKIP("run with no session bus (CORVELLE_NO_SECRET_SERVICE=1)");
        Section s;
        s.section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.section));
        // The read made on appearing has to end first, or its outcome could be mistaken for that
        // of the save.
        QTRY_VERIFY_WITH_TIMEOUT(!s.section.model()->showsActivity(), Testing::hangBoundMs);
        s.type(QStringLiteral("sk-nowhere"));
        // A click on save turns the activity on before it returns, as the silent service test
        // checks, so this wait cannot pass before the save has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!s.section.model()->showsActivity(), Testing::hangBoundMs);
        const QString shown = statusLabel(&s.section)->text();
        QVERIFY2(shown.startsWith(
                     QStringLiteral("Erreur du trousseau : aucun service de mots de passe ne fonctionne")),
                 qPrintable(shown));
        QCOMPARE(Testing::shownColour(statusLabel(&s.section)),
                 DS::Palette::color(DS::Palette::Token::critical));
        QVERIFY(Testing::showsSymbol(statusSymbol(&s.section),
                                     QStringLiteral("exclamationmark.triangle.fill"),
                                     DS::Palette::Token::critical));
        // Nothing kept anywhere: the draft stays in the field, no key counts as stored.
        QCOMPARE(keyField(&s.section)->text(), QStringLiteral("sk-nowhere"));
        QVERIFY(!s.section.model()->hasKey());
        // An unreachable keyring is an error, not an answer of "no key": the query throws where a
        // plain false would hide the cause.
        QVERIFY_THROWS_EXCEPTION(KeychainError,
                                 Testing::await(s.vendor.ai.hasKeyAsync(AIProviderKind::openAI)));
        QVERIFY(!Testing::namedChild<DS::DSButton>(&s.section, u"testButton"_qs)->isEnabled());
    }

    // A keyring that never answers: the section shows its activity, the window's loop keeps turning,
    // and the time limit ends the wait with its text; the key is in no log.
    void silentService_windowStaysLiveAndTheLimitSaysSo()
    {
        if (qgetenv("CORVELLE_SILENT_SECRET_SERVICE") != "1")
            QSKIP("run on a private bus without a keyring (CORVELLE_KEYRING_MODE=silent)");
        Testing::SilentSecretService silent;
        // An empty string means the service started; any other text is the reason it did not, and
        // fails the test.
        const QString why = silent.start();
        if (!why.isEmpty())
            QFAIL(qPrintable(why));
        const Testing::LogCapture log;
        auto keychain = std::make_shared<KeychainService>(serviceName());
        // Section is not used here because this Vendor needs its own limit of 1500 ms, which keeps
        // the two timeouts below short.
        Vendor vendor(keychain, std::chrono::milliseconds(1500));
        InMemoryDefaults defaults;
        AISettingsStore settings(defaults);
        ProviderSection section(ProviderSectionModel::Handle(
            new ProviderSectionModel(AIProviderKind::openAI, vendor.ai, &settings)));
        const Testing::LoopTurns turns(std::chrono::milliseconds(10));

        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        // Appearing asks the key store; the row shows the activity, not "Aucune clé".
        QVERIFY(section.model()->showsActivity());
        QVERIFY(Testing::namedChild<QWidget>(&section, u"activityIndicator"_qs)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!section.model()->showsActivity(), Testing::hangBoundMs);
        QVERIFY(
            statusLabel(&section)->text().startsWith(QStringLiteral("Erreur du trousseau : pas de réponse")));

        QTest::keyClicks(keyField(&section), QStringLiteral("sk-silent-key-77"));
        Testing::namedChild<DS::DSButton>(&section, u"saveKeyButton"_qs)->click();
        // Checked with no turn of the event loop after the click: the activity shows at once, and
        // the disabled button prevents a second save meanwhile.
        QVERIFY(section.model()->showsActivity());
        QVERIFY(!Testing::namedChild<DS::DSButton>(&section, u"saveKeyButton"_qs)->isEnabled());
        const int before = turns.count();
        QTRY_VERIFY_WITH_TIMEOUT(!section.model()->showsActivity(), Testing::hangBoundMs);
        // With a turn due every 10 ms, a wait of 1500 ms leaves room for about 150. Asking for 20
        // tolerates a slow machine but still fails if the window's thread is blocked during the
        // wait.
        QVERIFY2(turns.count() - before >= 20, qPrintable(QString::number(turns.count() - before)));
        QVERIFY(
            statusLabel(&section)->text().startsWith(QStringLiteral("Erreur du trousseau : pas de réponse")));
        QCOMPARE(keyField(&section)->text(), QStringLiteral("sk-silent-key-77"));
        QVERIFY(!section.model()->hasKey());
        const QString logged = Testing::LogCapture::all();
        // Finding the timeout message first proves that the capture works; without it, the absence
        // of the key from the log would prove nothing.
        QVERIFY2(logged.contains(QStringLiteral("got no answer")), qPrintable(logged));
        QVERIFY(!logged.contains(QStringLiteral("sk-silent-key-77")));
    }
};

// QTEST_MAIN supplies the application object that widgets need. The .moc include has to follow the
// class, because its Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestProviderSectionKeychain)
#include "tst_ProviderSectionKeychain.moc"
