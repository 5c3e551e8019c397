/*
 * Switches between the three clean-up pages and places the notice and the confirmation over them,
 * driven by three model signals that each have their own refresh method. User actions travel the
 * other way: dismissing a notice or closing the dialog changes the model's state. The context
 * provider is called each time work is started, so loading and cleaning get current values.
 */
#include "Features/Cleanup/CleanupView.h"

#include "Features/Cleanup/CleanupConfirmDialog.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupResultsView.h"
#include "Features/Cleanup/CleanupScanningView.h"
#include "Features/Cleanup/CleanupSetupPage.h"
#include "Features/Shared/NoticeHost.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Corvelle {

using Kind = CleanupModel::Phase::Kind;

CleanupView::CleanupView(CleanupModel* model, ContextProvider context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(std::move(context))
{
    setObjectName(QStringLiteral("cleanupScreen"));
    m_pages = new QStackedWidget(this);
    m_setup = new CleanupSetupPage(model, m_context, m_pages);
    m_scanning = new CleanupScanningView(model, m_pages);
    m_results = new CleanupResultsView(model, m_pages);
    m_pages->addWidget(m_setup);
    m_pages->addWidget(m_scanning);
    m_pages->addWidget(m_results);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages);
    m_notices = new DS::NoticeHost(this);

    if (model) {
        connect(model, &CleanupModel::phaseChanged, this, &CleanupView::refreshPage);
        connect(model, &CleanupModel::noticeChanged, this, &CleanupView::refreshNotice);
        connect(model, &CleanupModel::confirmingCleanChanged, this, &CleanupView::refreshConfirmation);
    }
    // The model may already be in the middle of a run when this screen is built, so its present
    // state is applied at once.
    refreshPage();
    refreshNotice();
    refreshConfirmation();
}

void CleanupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_model && m_context)
        m_model->loadAccounts(m_context());
}

void CleanupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Palette::background());
}

int CleanupView::noticeBottomMargin() const
{
    return m_model && m_model->phase().kind() == Kind::results ? 76 : 16;
}

void CleanupView::refreshPage()
{
    if (!m_model)
        return;
    // Cleaning and stopping keep the results page in view, yet noticeBottomMargin() gives them 16,
    // because it returns 76 for the results phase alone.
    switch (m_model->phase().kind()) {
    case Kind::setup:
    case Kind::loadingAccounts:
        m_pages->setCurrentWidget(m_setup);
        break;
    case Kind::scanning:
        m_pages->setCurrentWidget(m_scanning);
        break;
    case Kind::results:
    case Kind::cleaning:
    case Kind::stopping:
        m_pages->setCurrentWidget(m_results);
        break;
    }
    // A banner set during a run slides towards the place of the phase it was set in: once the results
    // show, it belongs above their action bar, also while it is still sliding.
    m_notices->setBottomMargin(noticeBottomMargin());
}

void CleanupView::refreshNotice()
{
    if (!m_model || !m_model->notice()) {
        m_notices->clear();
        return;
    }
    const CleanupModel::Notice notice = *m_model->notice();
    m_notices->setBottomMargin(noticeBottomMargin());
    // The callback clears the notice in the model and not just the banner, so the two agree. It
    // holds a guarded pointer because the model may be gone by the time it is called.
    m_notices->show(
        notice.text, notice.isError,
        [model = m_model] {
            if (model)
                model->setNotice(std::nullopt);
        },
        QStringLiteral("cleanupNotice"));
}

void CleanupView::refreshConfirmation()
{
    if (!m_model)
        return;
    if (!m_model->confirmingClean()) {
        // Covers a flag that the model drops by itself while the dialog is open; rejecting closes
        // the dialog without starting the clean-up.
        if (m_confirmation)
            m_confirmation->reject();
        return;
    }
    // A repeated signal while the dialog is open must not present a second one.
    if (m_confirmation)
        return;
    auto* dialog = new CleanupConfirmDialog(m_model->selection().size(), m_model->selectedBytes(), this);
    // Closing deletes the dialog, which turns the guarded m_confirmation null and lets the next
    // request open a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = dialog;
    QPointer<CleanupModel> model = m_model;
    connect(dialog, &QDialog::accepted, this, [this, model] {
        if (model && m_context)
            model->clean(m_context());
    });
    // finished is emitted for acceptance and rejection alike, so the model's flag is lowered
    // however the dialog ends; left set, it would no longer match the screen.
    connect(dialog, &QDialog::finished, this, [model] {
        if (model)
            model->setConfirmingClean(false);
    });
    DS::SheetHost::present(dialog, this);
}

} // namespace Corvelle
