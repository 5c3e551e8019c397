#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvelle {

class PreferencesStore;

// The onboarding sheet's state: the current step, moved on by each step's own `next` and never back,
// and the completion (skipping, "Commencer" or any other way the sheet closes). Main thread only;
// one model per presentation of the sheet, so a new presentation starts again on the first step.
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

    // `preferences` may go away before the model: completing then marks nothing.
    explicit OnboardingModel(PreferencesStore* preferences, QObject* parent = nullptr);

    Step step() const { return m_step; }
    // mail -> ai -> privacy; nothing on the last step.
    void next();
    // "Passer la présentation" and its Escape shortcut exist on the first two steps only.
    bool canSkip() const { return m_step != Step::privacy; }
    // Marks onboarding completed in the preferences (written at once), then announces completed().
    // Skipping, finishing and closing the sheet any other way all come here; again is harmless.
    void complete();
    bool isCompleted() const { return m_completed; }

    // "Accès à Apple Mail", "Intelligence artificielle", "Vos données".
    static QString title(Step step);
    // "Étape n sur 3".
    static QString counter(Step step);

Q_SIGNALS:
    void stepChanged();
    void completed();

private:
    QPointer<PreferencesStore> m_preferences;
    Step m_step = Step::mail;
    bool m_completed = false;
};

} // namespace Corvelle
