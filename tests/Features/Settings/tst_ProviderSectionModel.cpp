/*
 * Checks the model behind a provider section without any window. The first group mostly feeds
 * tables to static rules and to settings kept in memory; the second runs saving, listing, testing
 * and deleting against a loopback vendor and a replaceable secret store. Results are read from the
 * model's state and signals, from the store, and from the requests the server received. The
 * operations are asynchronous, so tests wait for a signal or a state, and wait a fixed time where
 * they must show that nothing happened.
 */
#include "Core/AI/AIError.h"
#include "Features/Settings/AISettingsPresentation.h"
#include "Features/Settings/ProviderSectionModel.h"
#include "ProviderFixture.h"
#include "support/FlakySecretStore.h"
#include "support/HangBound.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using SettingsTesting::Vendor;
using Task = AISettingsStore::Task;

// Lets these types serve as table columns and be read back with QFETCH. The macro has to stand at
// global scope, outside any namespace.
Q_DECLARE_METATYPE(Corvelle::ProviderStatus)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The tests read and write the store directly under this account, so it has to equal the one the
// code under test uses.
const QString openAIAccount = QStringLiteral("apikey.openai");

// A provider section's model over a vendor on the loopback server, its settings in memory.
struct Section
{
    // Taking the store as a parameter lets a test pass in one that fails; by default secrets stay
    // in memory.
    explicit Section(std::shared_ptr<SecretStore> store = std::make_shared<InMemorySecretStore>())
        : vendor(std::move(store))
    {
    }
    Vendor vendor;
    InMemoryDefaults defaults;
    AISettingsStore settings{defaults};
    // Held by a QPointer and not owned by a smart pointer, because some tests release or delete
    // the model themselves. The pointer turns null when the model is destroyed.
    QPointer<ProviderSectionModel> model =
        new ProviderSectionModel(AIProviderKind::openAI, vendor.ai, &settings);

    // Runs before the members are destroyed, so the model goes while the vendor and settings it
    // was given still exist. After a test has deleted or cleared it, data() is null and the delete
    // does nothing.
    ~Section() { delete model.data(); }

    // Writes past the model, which learns of the key only when it next asks the store, for
    // instance in appear().
    void storeKey() { vendor.secrets->save(QStringLiteral("sk-test"), openAIAccount); }
    // The spy starts listening only here, so call this right after test(), before the event loop
    // turns: a signal sent earlier would be missed and the wait would run out and return false.
    bool waitForTest()
    {
        QSignalSpy finished(model.data(), &ProviderSectionModel::testFinished);
        return finished.wait(Testing::hangBoundMs);
    }
};

QList<AIModelInfo> listed(const QStringList& ids)
{
    // The id serves as the display name too, which lets the tests compare titles and values with
    // the same strings.
    QList<AIModelInfo> result;
    for (const QString& id : ids)
        result.append(AIModelInfo{id, id});
    return result;
}

// What the model picker offers besides "Recommandé": the ids of its options, in order.
QStringList offered(const ProviderSectionModel* model)
{
    QStringList ids;
    for (const ModelOption& option : model->modelOptions()) {
        // "Recommandé" stands for no choice and carries no value, so it is left out.
        if (option.value)
            ids.append(*option.value);
    }
    return ids;
}

} // namespace

class TestProviderSectionModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- the rules

    void canSave_needsSomethingBesidesBlanks_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("canSave");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("spaces") << QStringLiteral("   ") << false;
        QTest::addRow("tabs and line breaks") << QStringLiteral("\t\n\r\n ") << false;
        // Blanks around a key do not prevent saving; they are trimmed off when it is stored.
        QTest::addRow("key with a trailing line break") << QStringLiteral("sk-1\n") << true;
        QTest::addRow("key in blanks") << QStringLiteral("  sk-1 \t") << true;
    }
    void canSave_needsSomethingBesidesBlanks()
    {
        QFETCH(QString, draft);
        QFETCH(bool, canSave);
        QCOMPARE(ProviderSectionModel::canSave(draft), canSave);
    }

    void statusText_followsStatusAndKey_data()
    {
        QTest::addColumn<ProviderStatus>("status");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("text");
        QTest::addRow("idle with a key")
            << ProviderStatus::idle() << true << QStringLiteral("Clé enregistrée, non testée");
        QTest::addRow("idle without a key")
            << ProviderStatus::idle() << false << QStringLiteral("Aucune clé");
        QTest::addRow("testing") << ProviderStatus::testing() << true << QString();
        QTest::addRow("connected, as it is")
            << ProviderStatus::connected(QStringLiteral("Connecté · gpt-5.5 accessible")) << true
            << QStringLiteral("Connecté · gpt-5.5 accessible");
        // A failure takes precedence over the missing key: "Aucune clé" would hide the reason.
        QTest::addRow("failed, as it is, also without a key")
            << ProviderStatus::failed(QStringLiteral("Erreur du trousseau : code -25291")) << false
            << QStringLiteral("Erreur du trousseau : code -25291");
    }
    void statusText_followsStatusAndKey()
    {
        QFETCH(ProviderStatus, status);
        QFETCH(bool, hasKey);
        QFETCH(QString, text);
        QCOMPARE(ProviderSectionModel::statusText(status, hasKey), text);
    }

    void texts_nameTheVendor()
    {
        QCOMPARE(ProviderSectionModel::keyRowTitle(AIProviderKind::openAI), QStringLiteral("Clé API OpenAI"));
        QCOMPARE(ProviderSectionModel::deleteTitle(AIProviderKind::anthropic),
                 QStringLiteral("Supprimer la clé Anthropic ?"));
        QCOMPARE(ProviderSectionModel::keyPlaceholder(true), QStringLiteral("•••••••• (enregistrée)"));
        QCOMPARE(ProviderSectionModel::keyPlaceholder(false), QStringLiteral("Collez votre clé"));
    }

    void modelOptions_keepAnUnlistedChoice_data()
    {
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("extra"); // index of the option standing for the unlisted choice, or -1
        const QStringList two{QStringLiteral("gpt-5.5"), QStringLiteral("gpt-5.6-luna")};
        QTest::addRow("nothing listed, nothing chosen")
            << QStringList() << std::optional<QString>() << QStringList{QStringLiteral("Recommandé")} << -1;
        QTest::addRow("listed, nothing chosen")
            << two << std::optional<QString>()
            << QStringList{QStringLiteral("Recommandé"), QStringLiteral("gpt-5.5"),
                           QStringLiteral("gpt-5.6-luna")}
            << -1;
        QTest::addRow("chosen among the listed")
            << two << std::optional<QString>(QStringLiteral("gpt-5.6-luna"))
            << QStringList{QStringLiteral("Recommandé"), QStringLiteral("gpt-5.5"),
                           QStringLiteral("gpt-5.6-luna")}
            << -1;
        // The unlisted choice goes between "Recommandé" and the listed models: gpt-4o with two
        // models listed gives four options, with gpt-4o at index 1.
        QTest::addRow("chosen, no longer listed")
            << two << std::optional<QString>(QStringLiteral("gpt-4o"))
            << QStringList{QStringLiteral("Recommandé"), QStringLiteral("gpt-4o"), QStringLiteral("gpt-5.5"),
                           QStringLiteral("gpt-5.6-luna")}
            << 1;
        // Before any listing has arrived, the stored choice still needs an entry, or the picker
        // could not show it as selected.
        QTest::addRow("chosen, nothing listed yet")
            << QStringList() << std::optional<QString>(QStringLiteral("gpt-5.5"))
            << QStringList{QStringLiteral("Recommandé"), QStringLiteral("gpt-5.5")} << 1;
    }
    void modelOptions_keepAnUnlistedChoice()
    {
        QFETCH(QStringList, models);
        QFETCH(std::optional<QString>, selected);
        QFETCH(QStringList, titles);
        QFETCH(int, extra);
        const QList<ModelOption> options = ProviderSectionModel::modelOptions(listed(models), selected);
        QStringList shown;
        for (const ModelOption& option : options)
            shown << option.title;
        QCOMPARE(shown, titles);
        QCOMPARE(options.first().value, std::nullopt);
        if (extra >= 0)
            QCOMPARE(options.at(extra).value, selected);
        // Starts at 1 because "Recommandé" has a title but no value. Every other option must carry
        // the id it shows, including the unlisted one, for which the id is all that is known.
        for (qsizetype i = 1; i < options.size(); ++i)
            QCOMPARE(options.at(i).value, std::optional<QString>(options.at(i).title));
    }

    void selectedModel_emptyEntryIsNoChoice()
    {
        Section s;
        // An empty string is stored here, not an absent value. It must count as no choice; taken
        // literally, it would add a blank option at index 1.
        s.settings.setModel(QString(), AIProviderKind::openAI);
        QCOMPARE(s.model->selectedOptionIndex(), 0);
        // No unlisted choice is offered for it: "Recommandé" alone, chosen.
        QCOMPARE(s.model->modelOptions(), (QList<ModelOption>{{QStringLiteral("Recommandé"), std::nullopt}}));
        // Nothing is listed yet, so gpt-4o gets the extra entry right after "Recommandé", hence
        // index 1.
        s.settings.setModel(QStringLiteral("gpt-4o"), AIProviderKind::openAI);
        QCOMPARE(s.model->selectedOptionIndex(), 1);
    }

    void taskNote_followsVendorsAndModels_data()
    {
        QTest::addColumn<QString>("defaultProvider"); // raw value stored by hand
        QTest::addColumn<QString>("writingProvider"); // empty: none
        QTest::addColumn<QString>("openAIModel");     // empty: none
        QTest::addColumn<QString>("classification");
        QTest::addColumn<QString>("writing");
        QTest::addRow("nothing stored: Anthropic's recommended")
            << QString() << QString() << QString() << QStringLiteral("Modèle utilisé : claude-haiku-5-5")
            << QStringLiteral("Modèle utilisé : claude-sonnet-5-5");
        // The writing vendor overrides the default for that task alone: classification stays with
        // Anthropic, while writing gets OpenAI's recommended gpt-5.5.
        QTest::addRow("writing on OpenAI by itself")
            << QStringLiteral("anthropic") << QStringLiteral("openai") << QString()
            << QStringLiteral("Modèle utilisé : claude-haiku-5-5")
            << QStringLiteral("Modèle utilisé : gpt-5.5");
        // One chosen model replaces both recommendations of its vendor, so the two tasks share
        // gpt-4o.
        QTest::addRow("OpenAI's chosen model for both tasks")
            << QStringLiteral("openai") << QString() << QStringLiteral("gpt-4o")
            << QStringLiteral("Modèle utilisé : gpt-4o") << QStringLiteral("Modèle utilisé : gpt-4o");
        // Falling back to Anthropic also means that gpt-4o, stored for OpenAI, has no effect.
        QTest::addRow("unknown vendor written by hand reads as Anthropic")
            << QStringLiteral("mistral") << QString() << QStringLiteral("gpt-4o")
            << QStringLiteral("Modèle utilisé : claude-haiku-5-5")
            << QStringLiteral("Modèle utilisé : claude-sonnet-5-5");
    }
    void taskNote_followsVendorsAndModels()
    {
        QFETCH(QString, defaultProvider);
        QFETCH(QString, writingProvider);
        QFETCH(QString, openAIModel);
        QFETCH(QString, classification);
        QFETCH(QString, writing);
        InMemoryDefaults defaults;
        // An empty cell leaves its entry unset, so the row exercises the handling of a missing
        // value and not of an empty one. The raw strings are written before the store is built, as
        // if left by an earlier session.
        if (!defaultProvider.isEmpty())
            defaults.setValue(QStringLiteral("ai.defaultProvider"), defaultProvider);
        if (!writingProvider.isEmpty())
            defaults.setValue(QStringLiteral("ai.provider.writing"), writingProvider);
        if (!openAIModel.isEmpty())
            defaults.setValue(QStringLiteral("ai.model.openai"), openAIModel);
        AISettingsStore settings(defaults);
        QCOMPARE(AISettingsPresentation::taskNote(settings, Task::classification), classification);
        QCOMPARE(AISettingsPresentation::taskNote(settings, Task::writing), writing);
    }

    void pickerIndexes_showStoredVendors()
    {
        InMemoryDefaults defaults;
        defaults.setValue(QStringLiteral("ai.defaultProvider"), QStringLiteral("openai"));
        defaults.setValue(QStringLiteral("ai.provider.writing"), QStringLiteral("anthropic"));
        // An unknown vendor for a task reads as "Par défaut", unlike an unknown default vendor,
        // which reads as Anthropic.
        defaults.setValue(QStringLiteral("ai.provider.classification"), QStringLiteral("bogus"));
        AISettingsStore settings(defaults);
        using namespace AISettingsPresentation;
        // An index is only meaningful in the list made for the same picker, so each is looked up
        // there and compared by title.
        QCOMPARE(defaultProviderChoices().at(defaultProviderIndex(settings)).title, QStringLiteral("OpenAI"));
        QCOMPARE(taskProviderChoices().at(taskProviderIndex(settings, Task::writing)).title,
                 QStringLiteral("Anthropic"));
        QCOMPARE(taskProviderChoices().at(taskProviderIndex(settings, Task::classification)).title,
                 QStringLiteral("Par défaut"));
        QCOMPARE(taskProviderChoices().first().value, std::nullopt);
        QCOMPARE(recommendedTitle(AIProviderKind::openAI),
                 QStringLiteral("Utiliser OpenAI : gpt-5.6-luna pour classer, gpt-5.5 pour rédiger"));
        QCOMPARE(recommendedTitle(AIProviderKind::anthropic),
                 QStringLiteral(
                     "Utiliser Anthropic : claude-haiku-5-5 pour classer, claude-sonnet-5-5 pour rédiger"));
    }

    // --- the operations

    void saveKey_storesTheTrimmedKeyAndFetchesNothing()
    {
        Section s;
        // The listing is ready to be served, so an unwanted request would be answered and would
        // show up in the server's record.
        s.vendor.answerListing();
        QVERIFY(!s.model->canSave());
        s.model->setKeyDraft(QStringLiteral("  sk-pasted\n"));
        QVERIFY(s.model->canSave());
        QVERIFY(!s.model->modelPickerEnabled());
        s.model->saveKey();
        QTRY_VERIFY(s.model->hasKey());
        QCOMPARE(s.vendor.secrets->read(openAIAccount), std::optional<QString>(QStringLiteral("sk-pasted")));
        QCOMPARE(s.model->keyDraft(), QString());
        QVERIFY(s.model->hasKey());
        QCOMPARE(s.model->status(), ProviderStatus::idle());
        QCOMPARE(s.model->statusText(), QStringLiteral("Clé enregistrée, non testée"));
        QCOMPARE(s.model->keyPlaceholder(), QStringLiteral("•••••••• (enregistrée)"));
        // The stored key alone enables the picker, before any model has been listed.
        QVERIFY(s.model->modelPickerEnabled());
        QVERIFY(s.model->canTest());
        QVERIFY(s.model->canDelete());
        // The absence of a request can only be judged after giving one time to arrive.
        QTest::qWait(50);
        QVERIFY(s.vendor.server.received.isEmpty());
    }

    void saveKey_failureKeepsTheDraft()
    {
        auto store = std::make_shared<Testing::FlakySecretStore>();
        // Makes the save itself fail, so the error has to travel from the store through the vendor
        // layer to the model's status.
        store->failSaves = true;
        Section s(store);
        s.model->setKeyDraft(QStringLiteral("sk-1"));
        s.model->saveKey();
        QTRY_COMPARE(s.model->status(), ProviderStatus::failed(QStringLiteral("keyring unavailable")));
        // The draft is cleared only by a save that succeeded; here it stays, ready for another
        // attempt.
        QCOMPARE(s.model->keyDraft(), QStringLiteral("sk-1"));
        QVERIFY(!s.model->hasKey());
    }

    void appear_listsTheModelsOfAStoredKey()
    {
        Section s;
        s.vendor.answerListing();
        s.model->appear();
        QVERIFY(!s.model->hasKey());
        // Without a stored key there is nothing to list with, so even after a pause the vendor
        // must not have been asked.
        QTest::qWait(50);
        QVERIFY(s.vendor.server.received.isEmpty());

        s.storeKey();
        // Created before appear(), so that no change of the models can slip by unseen.
        QSignalSpy models(s.model.data(), &ProviderSectionModel::modelsChanged);
        s.model->appear();
        QTRY_VERIFY(s.model->hasKey());
        // The models may already have arrived while the line above was turning the event loop.
        // wait() only notices signals sent after it is called, so the count is looked at first.
        QVERIFY(models.count() || models.wait(Testing::hangBoundMs));
        QCOMPARE(offered(s.model), (QStringList{QStringLiteral("gpt-5.5"), QStringLiteral("gpt-5.6-luna")}));
        QCOMPARE(s.model->status(), ProviderStatus::idle());
        // Listed once: coming back on screen with models does not ask again.
        s.model->appear();
        QTest::qWait(50);
        QCOMPARE(s.vendor.requestsTo("/v1/models"), 1);
    }

    void appear_listingFailureShowsNothing()
    {
        Section s;
        s.storeKey();
        s.vendor.server.setRoute("/v1/models", {500, {}, "{}"});
        // Watches for any status change, even one that is undone before the end, which comparing
        // the final status would miss.
        QSignalSpy status(s.model.data(), &ProviderSectionModel::statusChanged);
        s.model->appear();
        // The request's arrival shows that the listing was really tried; the pause after it leaves
        // time for the 500 to come back and be handled.
        QTRY_COMPARE_WITH_TIMEOUT(s.vendor.requestsTo("/v1/models"), 1, Testing::hangBoundMs);
        QTest::qWait(100);
        QVERIFY(offered(s.model).isEmpty());
        // A listing started by appearing fails silently. Only a test that was asked for reports
        // its failure in the status.
        QCOMPARE(status.count(), 0);
    }

    void test_endsConnected_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("checked");
        // With a model chosen, the test looks up that very model; with none, the listing itself
        // serves as the check of the key.
        QTest::addRow("a model chosen")
            << std::optional<QString>(QStringLiteral("gpt-5.5"))
            << QStringLiteral("Connecté · gpt-5.5 accessible") << QByteArray("/v1/models/gpt-5.5");
        QTest::addRow("no model chosen")
            << std::optional<QString>() << QStringLiteral("Connecté · 2 modèles · choisissez-en un")
            << QByteArray("/v1/models");
    }
    void test_endsConnected()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(QString, message);
        QFETCH(QByteArray, checked);
        Section s;
        s.storeKey();
        s.vendor.answerListing(50);
        s.settings.setModel(selected, AIProviderKind::openAI);
        // The listing the section starts when shown ends first, so that only the test's calls are counted
        // (a listing stopped instead may or may not have reached the vendor).
        s.model->appear();
        // A chosen gpt-5.5 is offered alone until the listing lands, so a size of 2 means that
        // both models have come in.
        QTRY_COMPARE_WITH_TIMEOUT(offered(s.model).size(), 2, Testing::hangBoundMs);
        s.vendor.server.received.clear();
        s.model->test();
        // The status changes inside the call itself, which is what makes the second test() below
        // refusable without any wait.
        QCOMPARE(s.model->status(), ProviderStatus::testing());
        QVERIFY(!s.model->canTest());
        s.model->test(); // refused while one runs
        QVERIFY(s.waitForTest());
        QCOMPARE(s.model->status(), ProviderStatus::connected(message));
        QCOMPARE(offered(s.model), (QStringList{QStringLiteral("gpt-5.5"), QStringLiteral("gpt-5.6-luna")}));
        QVERIFY(s.model->canTest());
        // The check, then the listing, each with the key.
        QList<QByteArray> targets;
        for (const auto& request : s.vendor.server.received) {
            targets << request.target;
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-test"));
        }
        // With gpt-5.5 chosen this is /v1/models/gpt-5.5 and then /v1/models; with no choice it is
        // /v1/models twice. Had the second test() got through, there would be more than two
        // entries.
        QCOMPARE(targets, (QList<QByteArray>{checked, "/v1/models"}));
    }

    void test_failuresShowTheVendorsMessage_data()
    {
        QTest::addColumn<int>("lookupStatus");
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QString>("message");
        QTest::addRow("refused key") << 401 << 401 << AIError::invalidKey().description();
        // The lookup succeeds here and the listing after it fails, which is enough to make the
        // whole test fail.
        QTest::addRow("listing failure") << 200 << 503 << AIError::server(503).description();
    }
    void test_failuresShowTheVendorsMessage()
    {
        QFETCH(int, lookupStatus);
        QFETCH(int, listStatus);
        QFETCH(QString, message);
        Section s;
        s.storeKey();
        s.vendor.answerListing();
        s.model->appear();
        QTRY_COMPARE_WITH_TIMEOUT(offered(s.model).size(), 2, Testing::hangBoundMs);
        const QStringList before = offered(s.model);

        s.settings.setModel(QStringLiteral("gpt-5.5"), AIProviderKind::openAI);
        // The routes are replaced only after the first listing has landed, so there are models to
        // lose. Both carry the same refusal body, yet the message expected for 503 is built from
        // the number alone: the body's text must not show through.
        s.vendor.server.setRoute("/v1/models/gpt-5.5", {lookupStatus, {}, SettingsTesting::openAIKeyRefused});
        s.vendor.server.setRoute("/v1/models", {listStatus, {}, SettingsTesting::openAIKeyRefused});
        s.model->test();
        QVERIFY(s.waitForTest());
        QCOMPARE(s.model->status(), ProviderStatus::failed(message));
        // A failed test leaves the models listed earlier in the picker.
        QCOMPARE(offered(s.model), before);
        QVERIFY(s.model->canTest());
    }

    void deleteKey_keepsTheModelChoices()
    {
        Section s;
        s.storeKey();
        s.vendor.answerListing();
        // Sets the vendor and its recommended models, giving the checks at the end something that
        // a deletion could wrongly wipe.
        s.settings.applyRecommended(AIProviderKind::openAI);
        s.model->appear();
        QTRY_COMPARE_WITH_TIMEOUT(offered(s.model).size(), 2, Testing::hangBoundMs);
        s.model->setConfirmDelete(true);
        s.model->deleteKey();
        // The confirmation closes within the call, whereas the key's removal is only waited for on
        // the next line.
        QVERIFY(!s.model->confirmDelete());
        QTRY_VERIFY(!s.model->hasKey());
        QCOMPARE(s.vendor.secrets->read(openAIAccount), std::nullopt);
        QVERIFY(!s.model->hasKey());
        // The listed models are gone; the picker offers the chosen model alone, kept in the settings.
        QCOMPARE(offered(s.model), QStringList{QStringLiteral("gpt-5.5")});
        QCOMPARE(s.model->statusText(), QStringLiteral("Aucune clé"));
        QVERIFY(!s.model->modelPickerEnabled() && !s.model->canTest() && !s.model->canDelete());
        // The picker's choice and a task's model are separate things: OpenAI shows gpt-5.5 while
        // classification uses gpt-5.6-luna. Deleting the key must leave both alone, and OpenAI as
        // the default vendor.
        QCOMPARE(s.settings.selectedModels().value(AIProviderKind::openAI), QStringLiteral("gpt-5.5"));
        QCOMPARE(s.settings.model(Task::classification), QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(s.settings.defaultProvider(), AIProviderKind::openAI);
    }

    void release_duringATestLetsItLandThenGoes()
    {
        Section s;
        s.storeKey();
        s.vendor.answerListing(300);
        s.model->appear();
        QTRY_VERIFY(s.model->hasKey());
        s.model->test();
        QCOMPARE(s.model->status(), ProviderStatus::testing());
        // A second guarded pointer, since s.model is cleared below while the model's life still
        // has to be followed.
        QPointer<ProviderSectionModel> model = s.model;
        QSignalSpy finished(model.data(), &ProviderSectionModel::testFinished);
        QSignalSpy destroyed(model.data(), &QObject::destroyed);
        std::optional<ProviderStatus> landed;
        // The status is copied while the signal is being delivered, because the model may be gone
        // by the time wait() returns. With the model as context object, the connection ends along
        // with it.
        QObject::connect(model.data(), &ProviderSectionModel::testFinished, model.data(),
                         [&landed, model] { landed = model->status(); });
        // The Handle takes over the bare pointer, and reset() lets go of it as a closing section
        // would. With a test running, that must put off the deletion, not carry it out.
        ProviderSectionModel::Handle(s.model.data()).reset(); // the section is done with it
        // From here the Handle's release decides when the model goes; clearing the pointer keeps
        // the destructor of Section from deleting it as well.
        s.model.clear();
        QVERIFY(model); // the test still runs in it
        QVERIFY(finished.wait(Testing::hangBoundMs));
        QCOMPARE(landed,
                 ProviderStatus::connected(QStringLiteral("Connecté · 2 modèles · choisissez-en un")));
        // The model need not be gone the moment testFinished is sent, so its end is waited for.
        // The count that follows shows it was destroyed exactly once.
        QTRY_VERIFY_WITH_TIMEOUT(model.isNull(), Testing::hangBoundMs);
        QCOMPARE(destroyed.count(), 1);
    }

    void release_whenIdleGoesAtOnce()
    {
        Section s;
        QPointer<ProviderSectionModel> model = s.model;
        ProviderSectionModel::Handle(s.model.data()).reset(); // the section is done with it
        s.model.clear();
        // With no test running there is nothing to wait for, but the deletion may still need a
        // turn of the event loop, so it is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(model.isNull(), Testing::hangBoundMs);
    }

    void deleted_duringATestEndsQuietly()
    {
        Section s;
        s.storeKey();
        // This route never answers, so the test cannot finish by itself and is still pending when
        // the model is deleted.
        s.vendor.server.setRoute("/v1/models", LoopbackHttpServer::Route::never());
        s.model->appear();
        s.model->test();
        // A plain delete, without the Handle that would let the test land first. The QPointer
        // turns null, so the destructor of Section finds nothing left to delete.
        delete s.model.data();
        // Requests must end with the model that made them: no connection to the vendor may stay
        // open behind it.
        QTRY_COMPARE_WITH_TIMEOUT(s.vendor.server.openConnections(), 0, Testing::hangBoundMs);
    }
};

QTEST_MAIN(TestProviderSectionModel)
#include "tst_ProviderSectionModel.moc"
