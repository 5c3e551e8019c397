/*
 * Shows the progress of a running scan and lets the user abandon it. The model's signals lead to
 * refresh(), which rewrites the labels and the bar and then hands over to refreshElapsed(), which
 * decides whether the waiting indicator and the elapsed time are shown and whether the timer runs.
 * The timer, and the show event, call refreshElapsed() alone. Cancelling goes to the model, and
 * the page changes when the model reports back.
 */
#include "Features/Cleanup/CleanupScanningView.h"

#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/ProgressBar.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

CleanupScanningView::CleanupScanningView(CleanupModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("cleanupScanning"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DS::Space::l);
    m_title = DS::label({}, Token::text, DS::Font::title(), DS::LabelTrait::wraps, content);
    m_title->setObjectName(QStringLiteral("scanningTitle"));
    column->addWidget(m_title);
    m_bar = new DS::ProgressBar(content);
    m_bar->setObjectName(QStringLiteral("scanProgressBar"));
    m_bar->setAccessibleName(tr("Avancement de l'analyse"));
    column->addWidget(m_bar);
    auto* stageRow = new QHBoxLayout;
    m_stage = DS::label({}, Token::textSecondary, DS::Font::body(), {}, content);
    m_stage->setObjectName(QStringLiteral("scanStage"));
    m_percent = DS::label({}, Token::textSecondary, DS::Font::body(), {}, content);
    m_percent->setObjectName(QStringLiteral("scanPercent"));
    m_activity = new DS::ActivityIndicator(14, content);
    m_activity->setObjectName(QStringLiteral("scanActivity"));
    m_elapsed = DS::label({}, Token::textSecondary, DS::Font::body(), {}, content);
    m_elapsed->setObjectName(QStringLiteral("scanElapsed"));
    m_elapsed->setAccessibleName(tr("Temps écoulé"));
    stageRow->setSpacing(DS::Space::m);
    stageRow->addWidget(m_stage);
    stageRow->addWidget(m_activity, 0, Qt::AlignVCenter);
    stageRow->addWidget(m_elapsed);
    stageRow->addStretch(1);
    stageRow->addWidget(m_percent);
    column->addLayout(stageRow);
    column->addWidget(DS::label(tr("Seuls l'expéditeur, l'objet, la taille et la date sont lus."),
                                Token::textTertiary, DS::Font::secondary(), {}, content));
    column->addSpacing(DS::Space::m);
    DS::DSButtonStyle style;
    style.kind = DS::DSButtonKind::secondary;
    m_cancel = new DS::DSButton(tr("Annuler"), style, content);
    m_cancel->setObjectName(QStringLiteral("cancelScanButton"));
    column->addWidget(m_cancel, 0, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DS::toolColumn(content, this));

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts while the focus is on this page or one of its children, so it does not cancel a
    // scan from elsewhere in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Going through click() gives the key and the button a single path to the model.
    connect(escape, &QShortcut::activated, m_cancel, &QAbstractButton::click);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->cancel();
    });
    m_tick = new QTimer(this);
    // The seconds are read twice per second, so a new value appears about half a second late at
    // worst.
    m_tick->setInterval(500);
    connect(m_tick, &QTimer::timeout, this, &CleanupScanningView::refreshElapsed);
    if (model) {
        connect(model, &CleanupModel::scanProgressChanged, this, &CleanupScanningView::refresh);
        connect(model, &CleanupModel::phaseChanged, this, &CleanupScanningView::refresh);
        connect(model, &CleanupModel::mailboxChanged, this, &CleanupScanningView::refresh);
    }
    // The signals report later changes only, so the first contents are filled in here.
    refresh();
}

void CleanupScanningView::refresh()
{
    if (!m_model)
        return;
    const int p = m_model->scanProgress();
    m_title->setText(CleanupPresentation::scanningTitle(m_model->mailbox()));
    // The percentage becomes a fraction, 37 giving 0.37. The divisor must be a floating-point
    // number: integer division would give 0 for values below 100.
    m_bar->setValue(p / 100.0);
    m_bar->setAccessibleDescription(CleanupPresentation::percentText(p));
    m_stage->setText(CleanupPresentation::stageLabel(p) + QChar(0x2026));
    m_percent->setText(CleanupPresentation::percentText(p));
    refreshElapsed();
}

// Runs on each tick, after each refresh() and when the page is shown. Starting a QTimer that
// already runs begins its interval again, which loses nothing here because the text has just been
// set.
void CleanupScanningView::refreshElapsed()
{
    // True only with a live model, so the elapsed time can be read below without another test.
    // Both the phase and the progress count: a model that is not scanning shows no clock, even if
    // its progress still reads as not begun.
    const bool waiting = m_model && m_model->phase().kind() == CleanupModel::Phase::Kind::scanning &&
                         CleanupPresentation::awaitsFirstProgress(m_model->scanProgress());
    m_activity->setVisible(waiting);
    m_elapsed->setVisible(waiting);
    if (waiting)
        m_elapsed->setText(CleanupPresentation::elapsedText(m_model->scanElapsedSeconds()));
    // The clock is read only while there is something to show.
    if (waiting && isVisible())
        m_tick->start();
    else
        m_tick->stop();
}

void CleanupScanningView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer is stopped while the page is hidden, so the text may be out of date; this rewrites
    // it and starts the ticks again if the scan is still waiting.
    refreshElapsed();
}

void CleanupScanningView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A model signal that arrives after this does not restart the timer, as refreshElapsed() also
    // requires the page to be visible.
    m_tick->stop();
}

} // namespace Corvelle
