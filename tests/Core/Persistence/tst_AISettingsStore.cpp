#include "Core/Persistence/AISettingsStore.h"
#include "RecordingDefaults.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;
using Task = AISettingsStore::Task;

class TestAISettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshDefaults_readAsDocumentedAndWriteNothing()
    {
        RecordingDefaults defaults;
        AISettingsStore store(defaults);
        QCOMPARE(store.defaultProvider(), AIProviderKind::anthropic);
        QCOMPARE(store.writingInstructions(), QString());
        QCOMPARE(store.defaultTone(), ReplyTone::professional);
        QVERIFY(store.taskProviders().isEmpty() && store.selectedModels().isEmpty());
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-haiku-5-5"));
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-sonnet-5-5"));
        QCOMPARE(defaults.takeWrites(), QStringList());
    }

    void storedValues_areReadStrictly_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("expectedProvider");
        QTest::addColumn<int>("expectedTone");
        QTest::addRow("openai") << QStringLiteral("openai") << QStringLiteral("brief")
                                << int(AIProviderKind::openAI) << int(ReplyTone::brief);
        QTest::addRow("capitals") << QStringLiteral("OpenAI") << QStringLiteral("Brief")
                                  << int(AIProviderKind::anthropic) << int(ReplyTone::professional);
        QTest::addRow("empty") << QString() << QString() << int(AIProviderKind::anthropic)
                               << int(ReplyTone::professional);
    }
    void storedValues_areReadStrictly()
    {
        QFETCH(QString, provider);
        QFETCH(QString, tone);
        QFETCH(int, expectedProvider);
        QFETCH(int, expectedTone);
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("ai.defaultProvider"), provider);
        defaults.seed(QStringLiteral("writing.tone"), tone);
        defaults.seed(QStringLiteral("ai.provider.writing"), QStringLiteral("Anthropic"));
        defaults.seed(QStringLiteral("ai.provider.classification"), QStringLiteral("openai"));
        defaults.seed(QStringLiteral("ai.model.anthropic"), QString());
        AISettingsStore store(defaults);
        QCOMPARE(int(store.defaultProvider()), expectedProvider);
        QCOMPARE(int(store.defaultTone()), expectedTone);
        QCOMPARE(store.taskProviders(),
                 (AISettingsStore::TaskProviders{{Task::classification, AIProviderKind::openAI}}));
        // An empty stored model is loaded and later passed over.
        QCOMPARE(store.selectedModels().value(AIProviderKind::anthropic, QStringLiteral("absent")),
                 QString());
        QCOMPARE(defaults.takeWrites(), QStringList());
    }

    void model_passesOverAModelOfTheOtherVendor()
    {
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("ai.taskModel.writing"), QStringLiteral("gpt-5.5"));
        AISettingsStore store(defaults);
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-sonnet-5-5"));
        store.setModel(QStringLiteral("claude-opus-x"), AIProviderKind::anthropic);
        QCOMPARE(store.model(Task::writing), QStringLiteral("claude-opus-x"));
        store.setProvider(AIProviderKind::openAI, Task::writing);
        QCOMPARE(store.model(Task::writing), QStringLiteral("gpt-5.5"));
        // What a caller uses: the task's provider with that model.
        const std::optional<AISettingsStore::TaskModel> chosen = store.chosen(Task::writing);
        QVERIFY(chosen);
        QCOMPARE(chosen->provider, AIProviderKind::openAI);
        QCOMPARE(chosen->model, QStringLiteral("gpt-5.5"));
    }

    void applyRecommended_thenOverrideClassification()
    {
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("ai.provider.writing"), QStringLiteral("anthropic"));
        defaults.seed(QStringLiteral("ai.model.anthropic"), QStringLiteral("claude-kept"));
        AISettingsStore store(defaults);
        store.applyRecommended(AIProviderKind::openAI);
        QCOMPARE(defaults.takeWrites(), QStringList({QStringLiteral("set ai.defaultProvider"),
                                                     QStringLiteral("remove ai.provider.classification"),
                                                     QStringLiteral("remove ai.provider.writing"),
                                                     QStringLiteral("set ai.model.openai"),
                                                     QStringLiteral("set ai.taskModel.classification"),
                                                     QStringLiteral("set ai.taskModel.writing")}));
        QCOMPARE(store.provider(Task::classification), AIProviderKind::openAI);
        QCOMPARE(store.provider(Task::writing), AIProviderKind::openAI);
        QCOMPARE(store.model(Task::classification), QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(store.model(Task::writing), QStringLiteral("gpt-5.5"));
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.model.openai")), QStringLiteral("gpt-5.5"));
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.defaultProvider")), QStringLiteral("openai"));
        QVERIFY(!defaults.contains(QStringLiteral("ai.provider.classification")));
        QVERIFY(!defaults.contains(QStringLiteral("ai.provider.writing")));
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.model.anthropic")), QStringLiteral("claude-kept"));

        store.setProvider(AIProviderKind::anthropic, Task::classification);
        QCOMPARE(defaults.stringValue(QStringLiteral("ai.provider.classification")),
                 QStringLiteral("anthropic"));
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-kept"));
        store.setModel(std::nullopt, AIProviderKind::anthropic);
        QCOMPARE(store.model(Task::classification), QStringLiteral("claude-haiku-5-5"));
        QVERIFY(!defaults.contains(QStringLiteral("ai.model.anthropic")));
    }

    void setters_writeEveryTimeAndNotifyOnlyOnChange()
    {
        RecordingDefaults defaults;
        AISettingsStore store(defaults);
        QSignalSpy instructions(&store, &AISettingsStore::writingInstructionsChanged);
        QSignalSpy provider(&store, &AISettingsStore::defaultProviderChanged);
        QSignalSpy taskModels(&store, &AISettingsStore::taskModelsChanged);

        store.setWritingInstructions(QString());
        store.setDefaultProvider(AIProviderKind::anthropic);
        QCOMPARE(defaults.takeWrites(), QStringList({QStringLiteral("set writing.instructions"),
                                                     QStringLiteral("set ai.defaultProvider")}));
        QCOMPARE(instructions.count() + provider.count(), 0);

        store.setWritingInstructions(QStringLiteral("Signe Paul."));
        QCOMPARE(instructions.count(), 1);
        QCOMPARE(defaults.takeWrites(), QStringList{QStringLiteral("set writing.instructions")});

        // Applied again, the same task models are written again but not announced.
        store.applyRecommended(AIProviderKind::openAI);
        QCOMPARE(taskModels.count(), 2); // one per task
        defaults.takeWrites();
        store.applyRecommended(AIProviderKind::openAI);
        QCOMPARE(taskModels.count(), 2);
        QCOMPARE(provider.count(), 1);
        QVERIFY(defaults.takeWrites().contains(QStringLiteral("set ai.taskModel.writing")));
    }

    void tasks_identifiersAndNames()
    {
        QCOMPARE(AISettingsStore::taskId(Task::classification), QStringLiteral("classification"));
        QCOMPARE(AISettingsStore::taskDisplayName(Task::classification), QStringLiteral("Classement"));
        QCOMPARE(AISettingsStore::taskDisplayName(Task::writing), QStringLiteral("Rédaction"));
    }
};

QTEST_GUILESS_MAIN(TestAISettingsStore)
#include "tst_AISettingsStore.moc"
