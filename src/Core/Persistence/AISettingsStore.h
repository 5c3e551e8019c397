#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/EmailPrompt.h"
#include "Core/Persistence/Defaults.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

namespace Corvelle {

// The user's choices about the model providers: the default provider, a provider per task, the
// model of each provider and of each task, the default reply tone and the standing writing
// instructions. One instance per process, owned by the preferences store; main thread only.
//
// `defaultProvider`, `writingInstructions` and `defaultTone` write their key on every set, also of an
// equal value; observers hear only of changes. The three maps may be set directly (notified when
// different) but only the operations below persist them.
class AISettingsStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Corvelle::AIProviderKind defaultProvider READ defaultProvider WRITE setDefaultProvider NOTIFY
                   defaultProviderChanged)
    Q_PROPERTY(QString writingInstructions READ writingInstructions WRITE setWritingInstructions NOTIFY
                   writingInstructionsChanged)
    Q_PROPERTY(
        Corvelle::ReplyTone defaultTone READ defaultTone WRITE setDefaultTone NOTIFY defaultToneChanged)

public:
    // What a model is used for: the triage analysis and classification, or replies and retouches.
    enum class Task
    {
        classification,
        writing
    };
    using TaskProviders = QMap<Task, AIProviderKind>;
    using SelectedModels = QMap<AIProviderKind, QString>;
    using TaskModels = QMap<Task, QString>;

    static const QList<Task>& allTasks();
    static QString taskId(Task task);
    // "Classement" / "Rédaction", looked up in the translation table.
    static QString taskDisplayName(Task task);
    static QString recommendedModel(AIProviderKind provider, Task task);

    // Reads every key; writes nothing. `defaults` must outlive the store.
    explicit AISettingsStore(Defaults& defaults, QObject* parent = nullptr);

    AIProviderKind defaultProvider() const { return m_defaultProvider; }
    void setDefaultProvider(AIProviderKind provider);
    QString writingInstructions() const { return m_writingInstructions; }
    void setWritingInstructions(const QString& instructions);
    ReplyTone defaultTone() const { return m_defaultTone; }
    void setDefaultTone(ReplyTone tone);

    // Set directly, a map is announced when it differs and persisted not at all.
    const TaskProviders& taskProviders() const { return m_taskProviders; }
    void setTaskProviders(const TaskProviders& providers);
    const SelectedModels& selectedModels() const { return m_selectedModels; }
    void setSelectedModels(const SelectedModels& models);
    const TaskModels& taskModels() const { return m_taskModels; }
    void setTaskModels(const TaskModels& models);

    // The task's own provider, else the default one.
    AIProviderKind provider(Task task) const;
    // The task's model when it belongs to the task's provider ("claude…" only for Anthropic), else the
    // provider's selected model, else the recommended one. Never empty in practice.
    std::optional<QString> model(Task task) const;
    // The task's provider with its model, as every caller of a model uses them; none when the model is
    // missing or empty.
    struct TaskModel
    {
        AIProviderKind provider;
        QString model;
    };
    std::optional<TaskModel> chosen(Task task) const;

    // None clears; each persists its key (removed for none).
    void setProvider(std::optional<AIProviderKind> provider, Task task);
    void setModel(std::optional<QString> model, AIProviderKind provider);
    void setModel(std::optional<QString> model, Task task);

    // Makes `provider` the provider of everything with its recommended models.
    void applyRecommended(AIProviderKind provider);

Q_SIGNALS:
    void defaultProviderChanged();
    void writingInstructionsChanged();
    void defaultToneChanged();
    void taskProvidersChanged();
    void selectedModelsChanged();
    void taskModelsChanged();

private:
    Defaults& m_defaults;
    AIProviderKind m_defaultProvider = AIProviderKind::anthropic;
    QString m_writingInstructions;
    ReplyTone m_defaultTone = ReplyTone::professional;
    TaskProviders m_taskProviders;
    SelectedModels m_selectedModels;
    TaskModels m_taskModels;
};

} // namespace Corvelle
