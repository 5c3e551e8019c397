#pragma once

#include "Features/Onboarding/MailStepModel.h"
#include "Features/Onboarding/OnboardingComponents.h"

#include <QWidget>

class QVBoxLayout;

namespace Corvelle {

namespace DS {
class DSButton;
}

// The onboarding's first step, "Accès à Apple Mail": the explanation, the status of the request to
// Mail and the footer ("Plus tard" until access is granted; "Autoriser l'accès à Mail", then
// "Continuer"). Shows what its MailStepModel says (handed in; it must outlive the step); asks Mail
// nothing until the button is clicked.
class MailStep final : public QWidget
{
    Q_OBJECT

public:
    MailStep(MailStepModel* model, UrlOpener open, QWidget* parent = nullptr);

    MailStepModel* model() const { return m_model; }

Q_SIGNALS:
    // "Plus tard" or "Continuer": the sheet moves to the AI step.
    void next();

private:
    void refresh();

    MailStepModel* m_model;
    UrlOpener m_open;
    QWidget* m_status = nullptr;
    QVBoxLayout* m_column;
    StepFooter* m_footer;
    DS::DSButton* m_allow;
    DS::DSButton* m_continue;
};

} // namespace Corvelle
