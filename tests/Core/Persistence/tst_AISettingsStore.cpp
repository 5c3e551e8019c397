/*
 * Checks an AI settings store against in-memory defaults that log each write, so both the
 * resulting values and the exact keys touched can be asserted. A test seeds keys unlogged, builds
 * a store on them, calls setters, then drains the log with takeWrites() and reads the keys back. A
 * drain empties the log, so a comparison covers only the writes since the previous one. Saved
 * state is checked by building a second store on the same defaults, as a new launch would. Several
 * tests follow the model choice for a task: its own model first, then the one selected for its
 * provider, then a built-in one.
 */
#include "Core/Persistence/AISettingsStore.h"
#include "RecordingDefaults.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using Task = AISettingsStore::Task;

// Qt Test runs the private slots one after another on one object. A slot ending in _data fills the
// table for the slot named before the suffix, which then runs once per row. The class has no
// members, so no test can depend on what another one left behind.
class TestAISettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // On empty defaults the store must answer with its built-in values and only read: the drained
    // log at the end is still empty, so building a store never freezes today's built-in values
    // into the saved settings.
    void freshDefaults_readAsDocumentedAndWriteNothing()
    {
        RecordingDefaults defaults;
        AISettingsStore store(defaults);
        QCOMPARE(store.defaultProvider(), AIProviderKind::anthropic);
        QCOMPARE(store.writingInstructions(), QString());
        QCOMPARE(store.defaultTone(), ReplyTone::professional);
        // Both maps stay empty while model() still answers below, so the built-in models come from
        // a fallback at lookup time and not from entries filled in at start.
        QVERIFY(store.taskProviders().isEmpty() && store.selectedModels().isEmpty());
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-haiku-5-5"));
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-sonnet-5-5"));
        QCOMPARE(defaults.takeWrites(), QStringList());
    }

    // Enumerators travel as int, and the test casts the store's answers the same way. The last
    // column is the text found under the tone key once the tone as read has been set again.
    void storedValues_areReadStrictly_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("expectedProvider");
        QTest::addColumn<int>("expectedTone");
        QTest::addColumn<QString>("rewrittenTone");
        QTest::addRow("openai") << QStringLiteral("openai") << QStringLiteral("brief")
                                << int(AIProviderKind::openAI) << int(ReplyTone::brief)
                                << QStringLiteral("brief");
        // Identifiers match case and all: "OpenAI" is not "openai" and "Brief" is not "brief", so
        // both settings fall back as if nothing were stored.
        QTest::addRow("capitals") << QStringLiteral("OpenAI") << QStringLiteral("Brief")
                                  << int(AIProviderKind::anthropic) << int(ReplyTone::professional)
                                  << QStringLiteral("professional");
        // A key that exists but holds an empty text matches no identifier, so it gives the same
        // result as a missing key.
        QTest::addRow("empty") << QString() << QString() << int(AIProviderKind::anthropic)
                               << int(ReplyTone::professional) << QStringLiteral("professional");
    }
    void storedValues_areReadStrictly()
    {
        QFETCH(QString, provider);
        QFETCH(QString, tone);
        QFETCH(int, expectedProvider);
        QFETCH(int, expectedTone);
        QFETCH(QString, rewrittenTone);
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("ai.defaultProvider"), provider);
        defaults.seed(QStringLiteral("writing.tone"), tone);
        // The capital A makes this entry unreadable, while the classification entry next to it is
        // good. The map expected below holds classification alone, so a bad entry is dropped
        // without taking its neighbour with it.
        defaults.seed(QStringLiteral("ai.provider.writing"), QStringLiteral("Anthropic"));
        defaults.seed(QStringLiteral("ai.provider.classification"), QStringLiteral("openai"));
        // The lookup below supplies "absent" for a missing entry and still gets an empty text,
        // which shows that the empty model really is in the map.
        defaults.seed(QStringLiteral("ai.model.anthropic"), QString());
        AISettingsStore store(defaults);
        QCOMPARE(int(store.defaultProvider()), expectedProvider);
        QCOMPARE(int(store.defaultTone()), expectedTone);
        QCOMPARE(store.taskProviders(),
                 (AISettingsStore::TaskProviders{{Task::classification, AIProviderKind::openAI}}));
        // An empty stored model is loaded and later passed over.
        QCOMPARE(store.selectedModels().value(AIProviderKind::anthropic, QStringLiteral("absent")),
                 QString());
        // Unreadable values are passed over, not repaired: the stored text stays as it was until a
        // setter replaces it.
        QCOMPARE(defaults.takeWrites(), QStringList());

        // The next set of the tone rewrites its key, even with the tone read.
        store.setDefaultTone(store.defaultTone());
        QCOMPARE(defaults.takeWrites(), QStringList{QStringLiteral("set writing.tone")});
        // In the "capitals" row the stored "Brief" was read as professional, so the set leaves
        // "professional" under the key. In the "openai" row "brief" is written back unchanged.
        QCOMPARE(defaults.stringValue(QStringLiteral("writing.tone")), rewrittenTone);
    }

    // A task's own model counts only while it belongs to the task's current provider. One that
    // does not is skipped at lookup but stays in the settings.
    void model_passesOverAModelOfTheOtherVendor()
    {
        RecordingDefaults defaults;
        // No provider is stored, so writing runs on the default one, anthropic, and this model
        // does not fit it. The lookup moves on to the built-in model.
        defaults.seed(QStringLiteral("ai.taskModel.writing"), QStringLiteral("gpt-5.5"));
        AISettingsStore store(defaults);
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-sonnet-5-5"));
        // This overload takes a provider and sets the model for every task that runs on it without
        // a usable model of its own. The overload taking a Task sets that task's own model.
        store.setModel(QStringLiteral("claude-opus-x"), AIProviderKind::anthropic);
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-opus-x"));
        // Changing the provider makes the seeded task model fit again, so "gpt-5.5" returns
        // without having been set anew.
        store.setProvider(AIProviderKind::openAI, Task::writing);
        QCOMPARE(store.model(Task::writing), QStringLiteral("gpt-5.5"));
        // What a caller uses: the task's provider with that model.
        const std::optional<AISettingsStore::TaskModel> chosen = store.chosen(Task::writing);
        // A failed QVERIFY leaves the test function, so the optional is not dereferenced below
        // when it is empty.
        QVERIFY(chosen);
        QCOMPARE(chosen->provider, AIProviderKind::openAI);
        QCOMPARE(chosen->model, QStringLiteral("gpt-5.5"));
    }

    void applyRecommended_thenOverrideClassification()
    {
        RecordingDefaults defaults;
        // The two seeds have opposite fates: the task's own provider has to go, or writing would
        // stay on anthropic, while the model kept for the other provider must survive.
        defaults.seed(QStringLiteral("ai.provider.writing"), QStringLiteral("anthropic"));
        defaults.seed(QStringLiteral("ai.model.anthropic"), QStringLiteral("claude-kept"));
        AISettingsStore store(defaults);
        store.applyRecommended(AIProviderKind::openAI);
        // The comparison covers the order as well as the keys. Classification had no provider of
        // its own, yet its key is removed all the same. The list is built inside parentheses
        // because the preprocessor would otherwise take its commas for macro argument separators.
        QCOMPARE(defaults.takeWrites(), QStringList({QStringLiteral("set ai.defaultProvider"),
                                                     QStringLiteral("remove ai.provider.classification"),
                                                     QStringLiteral("remove ai.provider.writing"),
                                                     QStringLiteral("set ai.model.openai"),
                                                     QStringLiteral("set ai.taskModel.classification"),
                                                     QStringLiteral("set ai.taskModel.writing")}));
        QCOMPARE(store.provider(Task::classification), AIProviderKind::openAI);
        QCOMPARE(store.provider(Task::writing), AIProviderKind::openAI);
        // Classification gets "gpt-5.6-luna" although the provider's selected model is "gpt-5.5",
        // which shows that a task's own model comes before the provider's.
        QCOMPARE(store.model(Task::classification), QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(store.model(Task::writing), QStringLiteral("gpt-5.5"));
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.model.openai")), QStringLiteral("gpt-5.5"));
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.defaultProvider")), QStringLiteral("openai"));
        QVERIFY(!defaults.contains(QStringLiteral("ai.provider.classification")));
        QVERIFY(!defaults.contains(QStringLiteral("ai.provider.writing")));
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.model.anthropic")), QStringLiteral("claude-kept"));

        // Moving classification back leaves its own model "gpt-5.6-luna" with the wrong provider,
        // so it is skipped and the seeded "claude-kept" is used. Once that is cleared too, the
        // built-in "claude-haiku-5-5" is what remains.
        store.setProvider(AIProviderKind::anthropic, Task::classification);
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.provider.classification")),
                 QStringLiteral("anthropic"));
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-kept"));
        // Passing no model removes the key instead of storing an empty text.
        store.setModel(std::nullopt, AIProviderKind::anthropic);
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-haiku-5-5"));
        QVERIFY(!defaults.contains(QStringLiteral("ai.model.anthropic")));
    }

    void setters_writeEveryTimeAndNotifyOnlyOnChange()
    {
        RecordingDefaults defaults;
        AISettingsStore store(defaults);
        QSignalSpy instructions(&store, &AISettingsStore::writingInstructionsChanged);
        QSignalSpy tone(&store, &AISettingsStore::defaultToneChanged);
        QSignalSpy provider(&store, &AISettingsStore::defaultProviderChanged);
        QSignalSpy taskModels(&store, &AISettingsStore::taskModelsChanged);

        // These three values equal what a fresh store already reports, so nothing changes and no
        // signal may come, but each key is still written.
        store.setWritingInstructions(QString());
        store.setDefaultTone(ReplyTone::professional);
        store.setDefaultProvider(AIProviderKind::anthropic);
        QCOMPARE(defaults.takeWrites(),
                 QStringList({QStringLiteral("set writing.instructions"), QStringLiteral("set writing.tone"),
                              QStringLiteral("set ai.defaultProvider")}));
        QCOMPARE(instructions.count() + tone.count() + provider.count(), 0);

        store.setWritingInstructions(QStringLiteral("Signe Paul."));
        store.setDefaultTone(ReplyTone::formal);
        QCOMPARE(instructions.count(), 1);
        QCOMPARE(tone.count(), 1);
        QCOMPARE(defaults.takeWrites(), QStringList({QStringLiteral("set writing.instructions"),
                                                     QStringLiteral("set writing.tone")}));
        QCOMPARE(defaults.stringValue(QStringLiteral("writing.tone")), QStringLiteral("formal"));
        // A temporary second store reads the tone from the defaults alone, so the value cannot
        // come from the first store's memory.
        QCOMPARE(AISettingsStore(defaults).defaultTone(), ReplyTone::formal);

        // Applied again, the same task models are written again but not announced.
        store.applyRecommended(AIProviderKind::openAI);
        QCOMPARE(taskModels.count(), 2); // one per task
        // Drops the writes of the first application, so that the check at the end can only be met
        // by the second.
        defaults.takeWrites();
        store.applyRecommended(AIProviderKind::openAI);
        QCOMPARE(taskModels.count(), 2);
        // The single change is from anthropic to openAI in the first application. Setting
        // anthropic earlier and openAI a second time changed nothing.
        QCOMPARE(provider.count(), 1);
        QVERIFY(defaults.takeWrites().contains(QStringLiteral("set ai.taskModel.writing")));
    }

    // Set directly, a map is announced when it changes, used at once and written nowhere.
    void maps_setDirectly_areAnnouncedOnChangeAndNotPersisted()
    {
        RecordingDefaults defaults;
        AISettingsStore store(defaults);
        QSignalSpy providers(&store, &AISettingsStore::taskProvidersChanged);
        QSignalSpy selected(&store, &AISettingsStore::selectedModelsChanged);
        QSignalSpy taskModels(&store, &AISettingsStore::taskModelsChanged);
        const AISettingsStore::TaskProviders writingByOpenAI{{Task::writing, AIProviderKind::openAI}};
        const AISettingsStore::SelectedModels openAIModel{{AIProviderKind::openAI, QStringLiteral("gpt-x")}};
        const AISettingsStore::TaskModels classificationModel{
            {Task::classification, QStringLiteral("claude-y")}};
        // The first pass changes all three maps and the second sets equal ones, so each signal
        // count stays at 1.
        for (int pass = 0; pass < 2; ++pass) {
            store.setTaskProviders(writingByOpenAI);
            store.setSelectedModels(openAIModel);
            store.setTaskModels(classificationModel);
        }
        QCOMPARE(providers.count(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(taskModels.count(), 1);
        QCOMPARE(store.taskProviders(), writingByOpenAI);
        QCOMPARE(store.selectedModels(), openAIModel);
        QCOMPARE(store.taskModels(), classificationModel);
        // Writing has no model of its own, so it goes through its provider openAI to "gpt-x".
        // Classification stays on the default provider, and its own "claude-y" fits there.
        QCOMPARE(store.model(Task::writing), QStringLiteral("gpt-x"));
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-y"));

        QCOMPARE(defaults.takeWrites(), QStringList());
        // With nothing written, a new store finds neither the maps nor their models and answers
        // with the built-in ones.
        AISettingsStore relaunched(defaults);
        QCOMPARE(relaunched.model(Task::writing), QStringLiteral("claude-sonnet-5-5"));
        QCOMPARE(relaunched.model(Task::classification), QStringLiteral("claude-haiku-5-5"));
    }

    // A task's own model is kept under its key; none removes the key and the task falls back.
    void taskModel_isPersistedAndNoneRemovesIt()
    {
        RecordingDefaults defaults;
        AISettingsStore store(defaults);
        QSignalSpy changed(&store, &AISettingsStore::taskModelsChanged);
        store.setModel(QStringLiteral("claude-opus-x"), Task::writing);
        QCOMPARE(defaults.takeWrites(), QStringList{QStringLiteral("set ai.taskModel.writing")});
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.taskModel.writing")),
                 QStringLiteral("claude-opus-x"));
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-opus-x"));
        QCOMPARE(AISettingsStore(defaults).model(Task::writing), QStringLiteral("claude-opus-x"));

        store.setModel(std::nullopt, Task::writing);
        QCOMPARE(defaults.takeWrites(), QStringList{QStringLiteral("remove ai.taskModel.writing")});
        QVERIFY(!defaults.contains(QStringLiteral("ai.taskModel.writing")));
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-sonnet-5-5"));
        // One signal for setting the model and one for removing it.
        QCOMPARE(changed.count(), 2);
    }

    // The identifier is spelled like the end of stored keys such as "ai.provider.classification",
    // whereas the display name is French text for the user.
    void tasks_identifiersAndNames()
    {
        QCOMPARE(AISettingsStore::taskId(Task::classification), QStringLiteral("classification"));
        QCOMPARE(AISettingsStore::taskDisplayName(Task::classification), QStringLiteral("Classement"));
        QCOMPARE(AISettingsStore::taskDisplayName(Task::writing), QStringLiteral("Rédaction"));
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// by hand because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAISettingsStore)
#include "tst_AISettingsStore.moc"
