#pragma once

#include "Features/Onboarding/AIStepModel.h"
#include "Features/Onboarding/OnboardingComponents.h"
#include "Features/Shared/LinkButton.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace Corvelle {

class PreferencesStore;
namespace DS {
class DSButton;
class TokenLabel;
} // namespace DS

// The onboarding's second step, "Intelligence artificielle": the provider choice, three numbered
// instructions with links into the provider's console, the masked key field with "Enregistrer et
// tester", the test's outcome, the cost note (which follows the daily analysis limit) and the footer.
// Shows what its AIStepModel says (handed in; it must outlive the step); a run started here goes on
// after the step is left. The cost note follows `preferences` while they last.
class AIStep final : public QWidget
{
    Q_OBJECT

public:
    AIStep(AIStepModel* model, PreferencesStore* preferences, UrlOpener open, QWidget* parent = nullptr);

    AIStepModel* model() const { return m_model; }

Q_SIGNALS:
    // "Continuer" or "Continuer sans clé": the sheet moves to the privacy step.
    void next();

private:
    void providerChanged();
    void phaseChanged();
    void refreshCostNote();

    AIStepModel* m_model;
    QPointer<PreferencesStore> m_preferences;
    QVBoxLayout* m_column = nullptr;
    DS::DSButton* m_anthropic = nullptr;
    DS::DSButton* m_openAI = nullptr;
    DS::TokenLabel* m_consoleText = nullptr;
    DS::LinkButton* m_consoleLink = nullptr;
    DS::LinkButton* m_billingLink = nullptr;
    QLineEdit* m_key = nullptr;
    DS::DSButton* m_test = nullptr;
    QWidget* m_status = nullptr;
    DS::TokenLabel* m_costText = nullptr;
    DS::DSButton* m_continue = nullptr;
};

} // namespace Corvelle
