#pragma once

#include "Core/AI/AIService.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvelle {

class AIStepModel;
class MailIntegrationService;
class MailStepModel;
class PreferencesStore;

// The onboarding sheet's state: the current step, moved on by each step's own `next` and never back,
// and the completion (skipping, "Commencer" or any other way the sheet closes). Main thread only;
// one model per presentation of the sheet, so a new presentation starts again on the first step.
//
// It owns the models of its Mail and AI steps (its children, built with it), which the sheet hands
// to each step's view: a step's view goes when the step is left, its model stays until this one
// goes, and an AI run started on the step goes on after that by itself.
class OnboardingModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)

public:
    enum class Step
    {
        mail = 0,
        ai = 1,
        privacy = 2,
    };
    Q_ENUM(Step)
    static constexpr int stepCount = 3;

    struct Services
    {
        MailIntegrationService* mail = nullptr; // required; must outlive the model
        AIService ai;
        // May go away before the model: completing then marks nothing.
        PreferencesStore* preferences = nullptr;
    };

    explicit OnboardingModel(Services services, QObject* parent = nullptr);

    MailStepModel* mailStep() const { return m_mailStep; }
    AIStepModel* aiStep() const { return m_aiStep; }
    // The preferences, or null once gone.
    PreferencesStore* preferences() const;

    Step step() const { return m_step; }
    // mail -> ai -> privacy; nothing on the last step.
    void next();
    // "Passer la présentation" and its Escape shortcut exist on the first two steps only.
    bool canSkip() const { return m_step != Step::privacy; }
    // Marks onboarding completed in the preferences (written at once), then announces completed().
    // Skipping, finishing and closing the sheet any other way all come here; again is harmless.
    void complete();

    // "Accès à Apple Mail", "Intelligence artificielle", "Vos données".
    static QString title(Step step);
    // "Étape n sur 3".
    static QString counter(Step step);

Q_SIGNALS:
    void stepChanged();
    void completed();

private:
    QPointer<PreferencesStore> m_preferences;
    MailStepModel* m_mailStep;
    AIStepModel* m_aiStep;
    Step m_step = Step::mail;
    bool m_completed = false;
};

} // namespace Corvelle
