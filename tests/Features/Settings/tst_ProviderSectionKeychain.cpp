#include "Core/Security/KeychainService.h"
#include "Features/Settings/ProviderSection.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/TokenLabel.h"
#include "ProviderFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace Corvelle;
using SettingsTesting::Vendor;

// The provider section over the real keychain layer. Run twice by CTest: inside a private Secret
// Service (tests/support/keyring/with-private-keyring.sh, CORVELLE_PRIVATE_KEYRING=1), and with no
// session bus at all (CORVELLE_NO_SECRET_SERVICE=1). Run any other way, it skips: it never reaches
// the user's keyring.
class TestProviderSectionKeychain : public QObject
{
    Q_OBJECT

private:
    static QString serviceName() { return QStringLiteral("com.lumeroc.Corvelle.settings-test"); }

    struct Section
    {
        std::shared_ptr<KeychainService> keychain = std::make_shared<KeychainService>(serviceName());
        Vendor vendor{keychain};
        InMemoryDefaults defaults;
        AISettingsStore settings{defaults};
        ProviderSection section{AIProviderKind::openAI, vendor.ai, settings};

        void type(const QString& key)
        {
            QTest::keyClicks(section.keyField(), key);
            section.saveButton()->click();
        }
    };

private Q_SLOTS:
    void saveTestAndDelete_inThePrivateSecretService()
    {
        if (qgetenv("CORVELLE_PRIVATE_KEYRING") != "1")
            QSKIP("not inside a private keyring session (run through with-private-keyring.sh)");
        try {
            KeychainService(serviceName()).read(QStringLiteral("probe"));
        } catch (const KeychainError& error) {
            QSKIP(qPrintable(QStringLiteral("no Secret Service available: ") + error.description()));
        }

        Section s;
        s.vendor.answerListing();
        s.section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.section));
        s.type(QStringLiteral("sk-in-keyring "));
        QCOMPARE(s.keychain->read(QStringLiteral("apikey.openai")),
                 std::optional<QString>(QStringLiteral("sk-in-keyring")));
        QCOMPARE(s.section.statusLabel()->text(), QStringLiteral("Clé enregistrée, non testée"));
        QCOMPARE(s.section.keyField()->text(), QString());

        s.section.testButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(s.section.statusLabel()->text(),
                                  QStringLiteral("Connecté · 2 modèles · choisissez-en un"), 10000);
        QCOMPARE(s.vendor.server.received.last().header("Authorization"), QByteArray("Bearer sk-in-keyring"));

        // A section shown anew reads the stored key back as "stored", never its text.
        {
            ProviderSection again(AIProviderKind::openAI, s.vendor.ai, s.settings);
            again.show();
            QVERIFY(again.model()->hasKey());
            QCOMPARE(again.keyField()->text(), QString());
            QCOMPARE(again.keyField()->placeholderText(), QStringLiteral("•••••••• (enregistrée)"));
        }

        s.section.deleteButton()->click();
        QPointer<QDialog> dialog = s.section.deleteDialog();
        QVERIFY(dialog);
        dialog->findChild<DS::DSButton*>(QStringLiteral("confirmDeleteButton"))->click();
        QCOMPARE(s.keychain->read(QStringLiteral("apikey.openai")), std::nullopt);
        QCOMPARE(s.section.statusLabel()->text(), QStringLiteral("Aucune clé"));
    }

    void save_withoutSecretServiceShowsTheKeychainsError()
    {
        if (qgetenv("CORVELLE_NO_SECRET_SERVICE") != "1")
            QSKIP("run with no session bus (CORVELLE_NO_SECRET_SERVICE=1)");
        Section s;
        s.section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.section));
        s.type(QStringLiteral("sk-nowhere"));
        const QString shown = s.section.statusLabel()->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Erreur du trousseau : ")), qPrintable(shown));
        QCOMPARE(s.section.statusLabel()->token(), DS::Palette::Token::critical);
        QCOMPARE(s.section.statusSymbol()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
        // Nothing kept anywhere: the draft stays in the field, no key counts as stored.
        QCOMPARE(s.section.keyField()->text(), QStringLiteral("sk-nowhere"));
        QVERIFY(!s.section.model()->hasKey());
        QVERIFY(!s.vendor.ai.hasKey(AIProviderKind::openAI));
        QVERIFY(!s.section.testButton()->isEnabled());
    }
};

QTEST_MAIN(TestProviderSectionKeychain)
#include "tst_ProviderSectionKeychain.moc"
