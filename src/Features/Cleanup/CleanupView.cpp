#include "Features/Cleanup/CleanupView.h"

#include "Features/Cleanup/CleanupConfirmDialog.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupResultsView.h"
#include "Features/Cleanup/CleanupScanningView.h"
#include "Features/Cleanup/CleanupSetupPage.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Theme.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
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

    if (model) {
        connect(model, &CleanupModel::phaseChanged, this, &CleanupView::refreshPage);
        connect(model, &CleanupModel::noticeChanged, this, &CleanupView::refreshNotice);
        connect(model, &CleanupModel::confirmingCleanChanged, this, &CleanupView::refreshConfirmation);
    }
    refreshPage();
    refreshNotice();
    refreshConfirmation();
}

DS::DSNotice* CleanupView::notice() const
{
    return m_notice;
}

CleanupConfirmDialog* CleanupView::confirmation() const
{
    return m_confirmation;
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
    painter.fillRect(rect(), DS::Palette::background(this));
}

void CleanupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_notice)
        m_notice->setGeometry(noticeGeometry());
}

int CleanupView::noticeBottomMargin() const
{
    return m_model && m_model->phase().kind() == Kind::results ? 76 : 16;
}

QRect CleanupView::noticeGeometry() const
{
    if (!m_notice)
        return {};
    const int w = qMin(width(), m_notice->maximumWidth());
    const int h = m_notice->hasHeightForWidth() ? m_notice->heightForWidth(w) : m_notice->sizeHint().height();
    return QRect((width() - w) / 2, height() - noticeBottomMargin() - h, w, h);
}

void CleanupView::refreshPage()
{
    if (!m_model)
        return;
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
    if (m_notice) {
        // A banner set during a run slides towards the place of the phase it was set in: once the
        // results show, it belongs above their action bar, also while it is still sliding.
        const QRect target = noticeGeometry();
        if (m_noticeEnter && m_noticeEnter->state() == QAbstractAnimation::Running) {
            m_notice->resize(target.size());
            m_noticeEnter->setEndValue(target.topLeft());
        } else {
            m_notice->setGeometry(target);
        }
        m_notice->raise();
    }
}

void CleanupView::refreshNotice()
{
    if (m_notice) {
        // The old banner leaves downwards and fades; a new one takes its place at once.
        DS::DSNotice* old = m_notice;
        m_notice = nullptr;
        if (DS::Theme::instance().reduceMotion() || !isVisible()) {
            // Later: the banner may be the one whose close button is being handled.
            old->hide();
            old->deleteLater();
        } else {
            auto* leave = new QPropertyAnimation(old, "pos", old);
            leave->setDuration(200);
            leave->setEasingCurve(QEasingCurve::OutCubic);
            leave->setEndValue(QPoint(old->x(), height()));
            connect(leave, &QAbstractAnimation::finished, old, &QObject::deleteLater);
            leave->start();
        }
    }
    if (!m_model || !m_model->notice())
        return;
    const CleanupModel::Notice notice = *m_model->notice();
    QPointer<CleanupModel> model = m_model;
    m_notice = new DS::DSNotice(
        notice.text, notice.isError,
        [model] {
            if (model)
                model->setNotice(std::nullopt);
        },
        this);
    m_notice->setObjectName(QStringLiteral("cleanupNotice"));
    const QRect target = noticeGeometry();
    m_notice->setGeometry(target);
    m_notice->show();
    m_notice->raise();
    if (!DS::Theme::instance().reduceMotion() && isVisible()) {
        auto* enter = new QPropertyAnimation(m_notice.data(), "pos", m_notice);
        enter->setDuration(200);
        enter->setEasingCurve(QEasingCurve::OutCubic);
        enter->setStartValue(QPoint(target.x(), height()));
        enter->setEndValue(target.topLeft());
        m_noticeEnter = enter;
        enter->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void CleanupView::refreshConfirmation()
{
    if (!m_model)
        return;
    if (!m_model->confirmingClean()) {
        if (m_confirmation)
            m_confirmation->reject();
        return;
    }
    if (m_confirmation)
        return;
    auto* dialog = new CleanupConfirmDialog(m_model->selection().size(), m_model->selectedBytes(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = dialog;
    QPointer<CleanupModel> model = m_model;
    connect(dialog, &QDialog::accepted, this, [this, model] {
        if (model && m_context)
            model->clean(m_context());
    });
    connect(dialog, &QDialog::finished, this, [model] {
        if (model)
            model->setConfirmingClean(false);
    });
    DS::SheetHost::present(dialog, this);
}

} // namespace Corvelle
