/*
 * Moves the onboarding through its steps and records its completion. The step models are children
 * of this object and die with it, while the preferences are held through a QPointer and tested
 * before completion is written. complete() may be entered repeatedly: the preference is set on
 * each call, the signal goes out once.
 */
#include "Features/Onboarding/OnboardingModel.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Onboarding/AIStepModel.h"
#include "Features/Onboarding/MailStepModel.h"

#include <QCoreApplication>

namespace Corvelle {

OnboardingModel::OnboardingModel(Services services, QObject* parent)
    : QObject(parent), m_preferences(services.preferences),
      m_mailStep(new MailStepModel(*services.mail, this)),
      m_aiStep(new AIStepModel(std::move(services.ai),
                               services.preferences ? services.preferences->ai() : nullptr, this))
{
}

PreferencesStore* OnboardingModel::preferences() const
{
    return m_preferences;
}

void OnboardingModel::next()
{
    if (m_step == Step::privacy)
        return;
    // Relies on consecutive enum values: mail 0 becomes ai 1, then privacy 2, where the guard
    // above stops.
    m_step = Step(int(m_step) + 1);
    Q_EMIT stepChanged();
}

void OnboardingModel::complete()
{
    if (m_preferences)
        m_preferences->setOnboardingCompleted(true);
    const bool first = !m_completed;
    // Set before the signal, because OnboardingView answers completed() by closing, and its done()
    // calls complete() again.
    m_completed = true;
    if (first)
        Q_EMIT completed();
}

QString OnboardingModel::title(Step step)
{
    switch (step) {
    case Step::mail:
        return tr("Accès à Apple Mail");
    case Step::ai:
        return tr("Intelligence artificielle");
    case Step::privacy:
        return tr("Vos données");
    }
    return {};
}

QString OnboardingModel::counter(Step step)
{
    // Step values start at 0, so ai (1) reads "Étape 2 sur 3".
    return tr("Étape %1 sur %2").arg(int(step) + 1).arg(stepCount);
}

} // namespace Corvelle
