#pragma once

#include "Features/Onboarding/OnboardingComponents.h"
#include "Features/Onboarding/OnboardingModel.h"

#include <QDialog>
#include <QPointer>

class QVBoxLayout;

namespace Corvelle {

namespace DS {
class DSButton;
class TokenLabel;
} // namespace DS

// The onboarding's third step, "Vos données": what stays on this computer, what goes to the chosen
// provider and when, and that nothing happens without the user; then "Commencer".
class PrivacyStep final : public QWidget
{
    Q_OBJECT

public:
    explicit PrivacyStep(QWidget* parent = nullptr);

Q_SIGNALS:
    void finish();
};

// The first-run presentation, a sheet 560 px wide over the main window: the step counter with
// "Passer la présentation" (and Escape) on the first two steps, the step's title and the step itself
// (MailStep, AIStep, PrivacyStep), each built when it becomes current over its model from the
// OnboardingModel, which whoever opens the sheet builds and hands in. Every way the sheet ends —
// skipping, "Commencer" or a dismissal — marks onboarding completed before the sheet closes; the
// caller lowers the application's flag when it has finished. Opened with open(); no default button.
class OnboardingView final : public QDialog
{
    Q_OBJECT

public:
    // The model must outlive the sheet; links open through `openUrl`.
    explicit OnboardingView(OnboardingModel* model, UrlOpener openUrl = systemUrlOpener(),
                            QWidget* parent = nullptr);

    // The height the sheet's frame keeps from the first step on (about the tallest step, the AI one),
    // so that moving between steps does not make it jump; a step that needs more still grows it.
    static constexpr int stableHeight = 580;

    OnboardingModel* model() const { return m_model; }
    // Called by a step whose content changed height.
    void stepResized() { fitHeight(); }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStep();
    void fitHeight();

    OnboardingModel* m_model;
    UrlOpener m_openUrl;
    QVBoxLayout* m_column;
    DS::TokenLabel* m_counter;
    DS::DSButton* m_skip;
    DS::TokenLabel* m_title;
    QPointer<QWidget> m_step;
    bool m_closing = false;
};

} // namespace Corvelle
