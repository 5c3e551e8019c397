/*
 * Keeps the AI choices in memory and mirrors them to `Defaults` under string keys. The constructor
 * loads every key once; after that the getters answer from the members alone. `provider` and
 * `model` resolve a task through a chain of fallbacks, and `chosen` pairs their results. The
 * per-task and per-provider setters write or remove their key first, then pass an edited copy of
 * the map to the matching map setter, which replaces the member and notifies.
 */
#include "Core/Persistence/AISettingsStore.h"

#include <QCoreApplication>

namespace Corvelle {

namespace {

// These names and the prefixes below are the stored format: changing one makes the value saved
// under the old name unreachable.
const QString kDefaultProvider = QStringLiteral("ai.defaultProvider");
const QString kInstructions = QStringLiteral("writing.instructions");
const QString kTone = QStringLiteral("writing.tone");

QString providerKey(AISettingsStore::Task task)
{
    return QStringLiteral("ai.provider.") + AISettingsStore::taskId(task);
}

QString modelKey(AIProviderKind provider)
{
    return QStringLiteral("ai.model.") + AIProviderKinds::rawValue(provider);
}

// The prefix differs from that of `modelKey`, so a task's model and a provider's model never share
// a key. For writing the key is "ai.taskModel.writing".
QString taskModelKey(AISettingsStore::Task task)
{
    return QStringLiteral("ai.taskModel.") + AISettingsStore::taskId(task);
}

} // namespace

const QList<AISettingsStore::Task>& AISettingsStore::allTasks()
{
    static const QList<Task> tasks{Task::classification, Task::writing};
    return tasks;
}

QString AISettingsStore::taskId(Task task)
{
    // The id ends up in stored keys, so it has to stay stable and untranslated, unlike the display
    // name.
    return task == Task::classification ? QStringLiteral("classification") : QStringLiteral("writing");
}

QString AISettingsStore::taskDisplayName(Task task)
{
    return task == Task::classification ? QCoreApplication::translate("AISettingsStore", "Classement")
                                        : QCoreApplication::translate("AISettingsStore", "Rédaction");
}

QString AISettingsStore::recommendedModel(AIProviderKind provider, Task task)
{
    if (provider == AIProviderKind::openAI)
        return task == Task::classification ? QStringLiteral("gpt-5.6-luna") : QStringLiteral("gpt-5.5");
    // Every provider other than OpenAI gets these names. Their "claude" prefix matters: `model`
    // uses it to tell whether a task's model fits the provider.
    return task == Task::classification ? QStringLiteral("claude-haiku-5-5")
                                        : QStringLiteral("claude-sonnet-5-5");
}

AISettingsStore::AISettingsStore(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    // Anything but exactly "openai", a missing key included, gives Anthropic. The setter writes
    // the provider's raw value, so this literal has to match it for the choice to survive a
    // restart.
    m_defaultProvider = m_defaults.stringValue(kDefaultProvider) == QStringLiteral("openai")
                            ? AIProviderKind::openAI
                            : AIProviderKind::anthropic;
    m_writingInstructions = m_defaults.stringValue(kInstructions).value_or(QString());
    m_defaultTone = ReplyTones::fromId(m_defaults.stringValue(kTone).value_or(QString()))
                        .value_or(ReplyTone::professional);
    for (Task task : allTasks()) {
        if (const auto raw = m_defaults.stringValue(providerKey(task))) {
            // An unrecognised provider is skipped and the task follows the default one; the stored
            // key is left as it is.
            if (const auto provider = AIProviderKinds::fromRawValue(*raw))
                m_taskProviders.insert(task, *provider);
        }
    }
    for (AIProviderKind provider : AIProviderKinds::allCases()) {
        if (const auto model = m_defaults.stringValue(modelKey(provider)))
            m_selectedModels.insert(provider, *model);
    }
    for (Task task : allTasks()) {
        if (const auto model = m_defaults.stringValue(taskModelKey(task)))
            m_taskModels.insert(task, *model);
    }
}

void AISettingsStore::setDefaultProvider(AIProviderKind provider)
{
    if (m_defaults.assign(m_defaultProvider, provider, kDefaultProvider, AIProviderKinds::rawValue(provider)))
        Q_EMIT defaultProviderChanged();
}

void AISettingsStore::setWritingInstructions(const QString& instructions)
{
    if (m_defaults.assign(m_writingInstructions, instructions, kInstructions, instructions))
        Q_EMIT writingInstructionsChanged();
}

void AISettingsStore::setDefaultTone(ReplyTone tone)
{
    if (m_defaults.assign(m_defaultTone, tone, kTone, ReplyTones::id(tone)))
        Q_EMIT defaultToneChanged();
}

void AISettingsStore::setTaskProviders(const TaskProviders& providers)
{
    // `setProvider` also comes through here, so setting the same provider again rewrites its key
    // but sends no signal.
    if (providers == m_taskProviders)
        return;
    m_taskProviders = providers;
    Q_EMIT taskProvidersChanged();
}

void AISettingsStore::setSelectedModels(const SelectedModels& models)
{
    if (models == m_selectedModels)
        return;
    m_selectedModels = models;
    Q_EMIT selectedModelsChanged();
}

void AISettingsStore::setTaskModels(const TaskModels& models)
{
    if (models == m_taskModels)
        return;
    m_taskModels = models;
    Q_EMIT taskModelsChanged();
}

AIProviderKind AISettingsStore::provider(Task task) const
{
    return m_taskProviders.value(task, m_defaultProvider);
}

std::optional<QString> AISettingsStore::model(Task task) const
{
    const AIProviderKind p = provider(task);
    const QString taskModel = m_taskModels.value(task);
    // Both sides must agree: "claude-haiku-5-5" under OpenAI gives true against false and is
    // passed over, while any name without the prefix is accepted for OpenAI. A model passed over
    // stays in the map and applies again once the task returns to a matching provider.
    if (!taskModel.isEmpty() &&
        taskModel.startsWith(QStringLiteral("claude")) == (p == AIProviderKind::anthropic))
        return taskModel;
    const QString selected = m_selectedModels.value(p);
    if (!selected.isEmpty())
        return selected;
    // This last fallback means the result always holds a value.
    return recommendedModel(p, task);
}

std::optional<AISettingsStore::TaskModel> AISettingsStore::chosen(Task task) const
{
    const std::optional<QString> chosenModel = model(task);
    if (!chosenModel || chosenModel->isEmpty())
        return std::nullopt;
    return TaskModel{provider(task), *chosenModel};
}

void AISettingsStore::setProvider(std::optional<AIProviderKind> provider, Task task)
{
    // Edited as a copy because `setTaskProviders` compares it with the member: changed in place,
    // the two would be equal and no signal would go out.
    TaskProviders next = m_taskProviders;
    if (provider) {
        next.insert(task, *provider);
        m_defaults.setValue(providerKey(task), AIProviderKinds::rawValue(*provider));
    } else {
        next.remove(task);
        m_defaults.remove(providerKey(task));
    }
    setTaskProviders(next);
}

void AISettingsStore::setModel(std::optional<QString> model, AIProviderKind provider)
{
    SelectedModels next = m_selectedModels;
    // An empty string is not a clear: it is stored as such, and `model` then passes over it. Only
    // `nullopt` removes the key.
    if (model) {
        next.insert(provider, *model);
        m_defaults.setValue(modelKey(provider), *model);
    } else {
        next.remove(provider);
        m_defaults.remove(modelKey(provider));
    }
    setSelectedModels(next);
}

void AISettingsStore::setModel(std::optional<QString> model, Task task)
{
    TaskModels next = m_taskModels;
    if (model) {
        next.insert(task, *model);
        m_defaults.setValue(taskModelKey(task), *model);
    } else {
        next.remove(task);
        m_defaults.remove(taskModelKey(task));
    }
    setTaskModels(next);
}

void AISettingsStore::applyRecommended(AIProviderKind provider)
{
    setDefaultProvider(provider);
    // The tasks' own providers must go, or a task set to another provider would keep it and
    // `model` would reject the names set below. Each step notifies separately, so a directly
    // connected slot can run before the later steps are done.
    setProvider(std::nullopt, Task::classification);
    setProvider(std::nullopt, Task::writing);
    // The provider's general model is the writing one. For OpenAI this ends with "gpt-5.5" for the
    // provider and for writing, and "gpt-5.6-luna" for classification; the other provider's
    // selected model is untouched.
    setModel(recommendedModel(provider, Task::writing), provider);
    setModel(recommendedModel(provider, Task::classification), Task::classification);
    setModel(recommendedModel(provider, Task::writing), Task::writing);
}

} // namespace Corvelle
