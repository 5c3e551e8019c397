/*
 * Holds the provider, the key and the phase of the AI step, and runs the save-and-test sequence as
 * a coroutine. The setters emit their signal only on a real change, which is what lets the view
 * write back to the model without looping. saveAndTest() moves the phase to testing and starts
 * run(), which saves the key, resolves the provider, checks access, applies the settings and then
 * reports ready or failed. Once started, run() works from its own arguments and touches the model
 * only after its ticket allows it.
 */
#include "Features/Onboarding/AIStepModel.h"

#include "Core/AI/AIError.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"

namespace Corvelle {

// Without a settings store the provider stays at the member's initial value, anthropic.
AIStepModel::AIStepModel(AIService ai, AISettingsStore* settings, QObject* parent)
    : QObject(parent), m_ai(std::move(ai)), m_settings(settings)
{
    if (settings)
        m_provider = settings->defaultProvider();
}

void AIStepModel::setProvider(AIProviderKind provider)
{
    if (m_provider == provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
}

void AIStepModel::setKey(const QString& key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

void AIStepModel::setPhase(Phase phase)
{
    // Both kind and message are compared. Two identical failures in a row are still both
    // announced, because the testing phase comes between them.
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

bool AIStepModel::canSaveAndTest() const
{
    // Trims as saveAndTest() does, so a key of blanks alone never starts a run.
    return m_phase.kind != Phase::Kind::testing && !Text::trimWhitespaceAndNewlines(m_key).isEmpty();
}

void AIStepModel::saveAndTest()
{
    // Checked here as well as through the button's enabled state, so a second call during a run
    // does nothing.
    if (!canSaveAndTest())
        return;
    // Set before run() is called: the coroutine starts executing inside the call, and a result it
    // reached at once would otherwise be overwritten by testing.
    setPhase({Phase::Kind::testing, {}});
    // The frame keeps itself alive until it ends (a discarded task is detached).
    run(this, m_run.start(), m_ai, m_settings, m_provider, Text::trimWhitespaceAndNewlines(m_key));
}

// Static, with its arguments by value, so they live in the coroutine's frame and stay valid across
// each co_await whatever happens to the model.
QCoro::Task<void> AIStepModel::run(AIStepModel* model, OperationSlot::Ticket ticket, AIService ai,
                                   QPointer<AISettingsStore> settings, AIProviderKind provider, QString key)
{
    const QString classification =
        AISettingsStore::recommendedModel(provider, AISettingsStore::Task::classification);
    // The writing model is named in the success message; the access check below uses the
    // classification model.
    const QString writing = AISettingsStore::recommendedModel(provider, AISettingsStore::Task::writing);
    // Null means no failure so far; failedMessage() returns a text that is not null, so isNull()
    // serves as the flag.
    QString failure;
    // The key store first: a failure there is the key store's (its description names the cause),
    // reported before any vendor is asked.
    std::optional<std::pair<std::shared_ptr<const AIProvider>, QString>> resolved;
    try {
        co_await ai.saveKeyAsync(key, provider);
        resolved = co_await ai.resolveAsync(provider);
    } catch (const std::exception& error) {
        failure = failedMessage(describe(error));
    }
    if (failure.isNull()) {
        try {
            // `resolved` has a value here, since a failure to fill it would have set `failure`. It
            // stays in the frame, so its shared pointer keeps the provider alive during the wait.
            co_await resolved->first->verifyAccess(resolved->second, classification, {});
        } catch (const std::exception& error) {
            // Nothing cancels this run; every client fails with an Error, and anything else still ends it.
            failure = failedMessage(describe(error));
        }
    }
    // The model is gone when its ticket is no longer current (no run replaces a run under way).
    if (!failure.isNull()) {
        if (ticket.finish())
            model->setPhase({Phase::Kind::failed, failure});
        co_return;
    }
    // Tested after the waits because the store may have been destroyed meanwhile. It comes before
    // the ticket check, so the settings are applied even without the model, and before the ready
    // phase is announced.
    if (settings)
        settings->applyRecommended(provider);
    if (ticket.finish()) {
        // The key is emptied while the phase is still testing. In the reverse order, listeners to
        // phaseChanged would find a full key and a finished run, and enable the test button again.
        model->setKey(QString());
        model->setPhase({Phase::Kind::ready, readyMessage(classification, writing)});
    }
}

QString AIStepModel::readyMessage(const QString& classification, const QString& writing)
{
    // Both values go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign inside a model name is not taken for a marker.
    return tr("Clé valide. Classement : %1 · rédaction : %2.").arg(classification, writing);
}

QString AIStepModel::failedMessage(const QString& description)
{
    QString sentence = description;
    static const QString ends = QStringLiteral(".!?…");
    // The empty test comes first because back() needs at least one character. "Délai dépassé"
    // gains a full stop, while "Réessayez !" is left as it is.
    if (!sentence.isEmpty() && !ends.contains(sentence.back()))
        sentence += QLatin1Char('.');
    return tr("Clé refusée ou modèle inaccessible : %1 Vérifiez la clé et le crédit du compte.")
        .arg(sentence);
}

QString AIStepModel::consoleInstruction(AIProviderKind provider)
{
    return tr("Ouvrez la console %1 et connectez-vous, ou créez un compte.")
        .arg(AIProviderKinds::displayName(provider));
}

QString AIStepModel::creditInstruction()
{
    return tr("Achetez du crédit prépayé : 5 à 10 $ suffisent pour des centaines de messages. Désactivez la "
              "recharge automatique et fixez un plafond mensuel (par exemple 10 $) : vous ne paierez jamais "
              "plus.");
}

QString AIStepModel::keyInstruction()
{
    return tr("Créez une clé API, copiez-la, puis collez-la ici.");
}

QString AIStepModel::keyFieldTitle(AIProviderKind provider)
{
    return tr("Clé API %1").arg(AIProviderKinds::displayName(provider));
}

QString AIStepModel::costNote(AIProviderKind provider, int dailyLimit)
{
    return tr("L'IA est facturée par %1, à part de l'abonnement Brivane, sur le crédit que vous achetez. "
              "Classer 1 000 messages coûte moins de 1 $ ; un brouillon, 1 à 4 centimes. Quand le crédit est "
              "épuisé, Brivane vous le dit : rien n'est perdu, il suffit de recharger. Brivane limite aussi "
              "l'analyse à %2 messages par jour (Paramètres › Général).")
        .arg(AIProviderKinds::displayName(provider), QString::number(dailyLimit));
}

} // namespace Corvelle
