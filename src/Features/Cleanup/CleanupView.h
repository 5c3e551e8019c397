#pragma once

#include "Features/Cleanup/CleanupContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace Corvelle {

class CleanupModel;
class CleanupSetupPage;
class CleanupScanningView;
class CleanupResultsView;
class CleanupConfirmDialog;
namespace DS {
class NoticeHost;
} // namespace DS

// The clean-up screen: the set-up, scanning or results page according to the model's phase, the
// model's notice as a banner over the bottom centre (76 px up on the results page, above its action
// bar, 16 px elsewhere), and the trash confirmation, opened while the model's confirmingClean is set.
// Each time the screen is shown it asks the model to read Mail's accounts (the model reads them once).
// The screen keeps nothing of its own: the model's work goes on while it is hidden or gone.
class CleanupView : public QWidget
{
    Q_OBJECT
public:
    using ContextProvider = std::function<CleanupContext()>;

    // The banner is named cleanupNotice, the confirmation cleanupConfirmDialog.
    CleanupView(CleanupModel* model, ContextProvider context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Distance of the banner from the bottom edge in the current phase: above the results' action bar.
    int noticeBottomMargin() const;
    void refreshPage();
    void refreshNotice();
    void refreshConfirmation();

    QPointer<CleanupModel> m_model;
    ContextProvider m_context;
    QStackedWidget* m_pages;
    CleanupSetupPage* m_setup;
    CleanupScanningView* m_scanning;
    CleanupResultsView* m_results;
    DS::NoticeHost* m_notices;
    QPointer<CleanupConfirmDialog> m_confirmation;
};

} // namespace Corvelle
