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
// OnboardingModel, which whoever opens the sheet builds and hands in. Its height is its content's at
// that width, followed as a step's status comes and goes; the sheet host scrolls it when the window
// is lower. Every way the sheet ends —
// skipping, "Commencer" or a dismissal — marks onboarding completed before the sheet closes; the
// caller lowers the application's flag when it has finished. Opened with open(); no default button.
class OnboardingView final : public QDialog
{
    Q_OBJECT

public:
    // The model must outlive the sheet; links open through `openUrl` (null: the desktop's).
    explicit OnboardingView(OnboardingModel* model, UrlOpener openUrl = {}, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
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
