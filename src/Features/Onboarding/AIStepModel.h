#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/AIService.h"
#include "Core/Support/OperationSlot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvelle {

class AISettingsStore;

// The onboarding's AI step: the provider chosen, the key typed and the outcome of "Enregistrer et
// tester", which saves the key in the keychain, checks it against the provider's recommended
// classification model and, when the check passes, applies that provider's recommended settings.
//
// Main thread only; the key store is reached off the window's thread (AIService's tasks), so the
// window stays live while a keyring prompts or does not answer. saveAndTest() starts a run that is not kept
// and cannot be cancelled: it goes on when the model is destroyed (the key stays saved and, on success, the
// settings are applied), only its messages are then shown nowhere. The run keeps its own copy of the AI
// service, reaches the settings store weakly and the model through its ticket: its slot's token is never
// handed down.
class AIStepModel final : public QObject
{
    Q_OBJECT

public:
    struct Phase
    {
        enum class Kind
        {
            idle,
            testing,
            ready,
            failed,
        };
        Kind kind = Kind::idle;
        QString message; // ready: the success text; failed: the failure text
        bool operator==(const Phase&) const = default;
    };

    // The provider starts as the settings' default provider.
    AIStepModel(AIService ai, AISettingsStore* settings, QObject* parent = nullptr);

    AIProviderKind provider() const { return m_provider; }
    void setProvider(AIProviderKind provider);
    const QString& key() const { return m_key; }
    void setKey(const QString& key);
    const Phase& phase() const { return m_phase; }

    // Enabled while the key holds more than white space and no run is under way.
    bool canSaveAndTest() const;
    // Starts a run for the provider chosen now with the trimmed key; nothing when it cannot start.
    void saveAndTest();
    // The footer's button: "Continuer" (primary) once a run succeeded, else "Continuer sans clé".
    bool continuesWithKey() const { return m_phase.kind == Phase::Kind::ready; }

    // "Clé valide. Classement : <model> · rédaction : <model>."
    static QString readyMessage(const QString& classification, const QString& writing);
    // "Clé refusée ou modèle inaccessible : <description> Vérifiez la clé et le crédit du compte.", the
    // description ended with a full stop where it has none of its own (a network failure's system text,
    // "Connection refused"), so that it reads as a sentence before the next one.
    static QString failedMessage(const QString& description);
    // The three numbered instructions' texts, and the field's title, for a provider.
    static QString consoleInstruction(AIProviderKind provider);
    static QString creditInstruction();
    static QString keyInstruction();
    static QString keyFieldTitle(AIProviderKind provider);
    // The cost note's text for a provider and the daily analysis limit.
    static QString costNote(AIProviderKind provider, int dailyLimit);

Q_SIGNALS:
    void providerChanged();
    void keyChanged();
    void phaseChanged();

private:
    void setPhase(Phase phase);
    // `model` is reached only while `ticket` is current.
    static QCoro::Task<void> run(AIStepModel* model, OperationSlot::Ticket ticket, AIService ai,
                                 QPointer<AISettingsStore> settings, AIProviderKind provider, QString key);

    AIService m_ai;
    QPointer<AISettingsStore> m_settings;
    AIProviderKind m_provider = AIProviderKind::anthropic;
    QString m_key;
    Phase m_phase;
    OperationSlot m_run;
};

} // namespace Corvelle
