/*
 * Shows the administration page as three sections, costs, cache and benchmark, over an AdminModel
 * that holds the state. The constructor builds the lasting widgets, connects the model's signals,
 * then runs the refreshes once for what the model already holds. Clicks go straight to the model;
 * what they change comes back as a signal, and the matching refresh function reads the model
 * again. In the benchmark section a stack shows one page per stage, with the result blocks added
 * below it.
 */
#include "Features/Settings/AdminView.h"

#include "Features/Settings/AdminFormComponents.h"
#include "Features/Settings/BenchResultView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DestructiveTextButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/GroupedForm.h"
#include "Features/Shared/PageStack.h"
#include "Features/Shared/ProgressBar.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using AdminPresentation::BenchStage;
using AdminPresentation::Tone;

namespace {

using DS::LabelTrait;

// The rows of the bench's stage keep 10 px above and below, and the progress 10 px between the bar,
// its figures and the stop button: between two steps of the spacing scale, the stage's own measure.
constexpr int stagePadding = 10;
constexpr int progressSpacing = 10;

// The button has no parent yet: it gets one when the layout it is added to belongs to a widget.
DS::DSButton* button(const QString& title, DS::DSButtonKind kind)
{
    DS::DSButtonStyle style;
    style.kind = kind;
    return new DS::DSButton(title, style);
}

} // namespace

AdminView::AdminView(AdminModel* model, QWidget* parent)
    : DS::ScrollingPage(QMargins(DS::Space::page, DS::Space::xxl, DS::Space::page, DS::Space::xxl), parent),
      m_model(model)
{
    setObjectName(QStringLiteral("adminPage"));
    m_costs = new DS::FormSection(tr("Coûts de la dernière analyse"));
    m_cache = new DS::FormSection(tr("Cache chiffré des analyses"));
    m_bench = new DS::FormSection(tr("Banc d'essai du classement"));
    m_bench->setFooter(AdminPresentation::footer());
    m_costs->setObjectName(QStringLiteral("costsSection"));
    m_cache->setObjectName(QStringLiteral("cacheSection"));
    m_bench->setObjectName(QStringLiteral("benchSection"));
    // The order of this list is the order in which the sections are added to the page.
    for (DS::FormSection* section : {m_costs, m_cache, m_bench})
        addBlock(section);
    // These two builders create the widgets that the refresh functions write to, so they must run
    // before the first refresh below.
    buildCacheSection();
    // The stage is the section's first row; refreshResults() adds its blocks after it.
    m_bench->addRow(buildStages());

    // Gathers bursts: each resultsChanged restarts the timer, so three of them before control
    // returns to the event loop lead to one refresh. It also runs after the code that emitted the
    // signal has returned.
    m_resultsTimer.setSingleShot(true);
    m_resultsTimer.setInterval(0);
    connect(&m_resultsTimer, &QTimer::timeout, this, &AdminView::refreshResults);

    connect(m_model, &AdminModel::costsChanged, this, &AdminView::refreshCosts);
    connect(m_model, &AdminModel::cacheChanged, this, &AdminView::refreshCache);
    connect(m_model, &AdminModel::benchStageChanged, this, &AdminView::refreshStage);
    connect(m_model, &AdminModel::progressChanged, this, &AdminView::refreshProgress);
    // QTimer::start is overloaded; this picks the one without arguments, which uses the interval
    // of 0 set above.
    connect(m_model, &AdminModel::resultsChanged, &m_resultsTimer, qOverload<>(&QTimer::start));

    refreshCosts();
    refreshCache();
    // Also fills the page it shows, which is why the progress, confirmation and launch buttons
    // have no call of their own here.
    refreshStage();
    refreshResults();
}

// The cached analyses' count and "Vider le cache"; the rows never change, only the count.
void AdminView::buildCacheSection()
{
    // The value stays blank until refreshCache() fills it.
    m_keptRow = new DS::FormValueRow(tr("Analyses gardées"), {});
    m_cache->addRow(m_keptRow);
    auto* clearRow = new QWidget;
    auto* clearLayout = new QHBoxLayout(clearRow);
    clearLayout->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
    auto* clear = new DS::DestructiveTextButton(tr("Vider le cache"));
    clear->setObjectName(QStringLiteral("clearCache"));
    clearLayout->addWidget(clear);
    // The stretch takes the spare width, so the button stays on the left at its own size.
    clearLayout->addStretch(1);
    m_cache->addRow(clearRow);
    // The new count comes back through cacheChanged, which the model emits only if the count
    // differs from the one shown.
    connect(clear, &QAbstractButton::clicked, m_model, &AdminModel::clearCache);
}

// The bench's stage: one page per state, each built once; refreshStage() shows the model's.
QWidget* AdminView::buildStages()
{
    m_stages = new DS::PageStack;
    m_stages->setObjectName(QStringLiteral("benchStage"));
    m_noKeyPage = DS::FormValueRow::line(AdminPresentation::noKeyLine());
    m_launchPage = buildLaunchButtons();
    m_confirmationPage = buildConfirmation();
    m_progressPage = buildProgressRow();
    // refreshStage() selects pages by these pointers, so all four are in the stack before it first
    // runs.
    for (QWidget* page : {m_noKeyPage, m_launchPage, m_confirmationPage, m_progressPage})
        m_stages->addPage(page);
    return m_stages;
}

// Ready: the shortcut when its key is there, and the full bench.
QWidget* AdminView::buildLaunchButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, stagePadding, 0, stagePadding);
    layout->setSpacing(DS::Space::m);
    m_shortcut = button(AdminPresentation::shortcutTitle(), DS::DSButtonKind::secondary);
    m_shortcut->setObjectName(QStringLiteral("benchShortcut"));
    // The click sends nothing yet: it sets the pending settings, and the stage moves to
    // confirming.
    connect(m_shortcut, &QAbstractButton::clicked, m_model, &AdminModel::proposeShortcut);
    layout->addWidget(m_shortcut);
    // The title carries the number of candidates, known only once the keys are read, so
    // refreshLaunchButtons() sets it.
    m_full = button(QString(), DS::DSButtonKind::secondary);
    m_full->setObjectName(QStringLiteral("benchFull"));
    connect(m_full, &QAbstractButton::clicked, m_model, &AdminModel::proposeFullBench);
    layout->addWidget(m_full);
    layout->addStretch(1);
    return row;
}

// Confirming: what would be sent, to whom and at what cost, with "Annuler" and the send button.
QWidget* AdminView::buildConfirmation()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, stagePadding, 0, stagePadding);
    layout->setSpacing(DS::Space::s);
    // The panel is built with blank texts; refreshConfirmation() fills them each time the stage
    // turns to confirming.
    m_confirmTitle = DS::label({}, AdminForm::token(Tone::primary), AdminForm::headline());
    layout->addWidget(m_confirmTitle);
    m_calls = addPanelRow(layout);
    m_recipients = addPanelRow(layout);
    m_data = addPanelRow(layout);
    m_cost = addPanelRow(layout);
    m_confirmNote = DS::label({}, AdminForm::token(Tone::secondary), AdminForm::caption());
    layout->addWidget(m_confirmNote);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(DS::Space::m);
    buttons->addStretch(1);
    m_cancel = button(QString(), DS::DSButtonKind::secondary);
    m_cancel->setObjectName(QStringLiteral("benchCancel"));
    m_send = button(QString(), DS::DSButtonKind::primary);
    m_send->setObjectName(QStringLiteral("benchSend"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    // Adding the inner layout to the panel's layout also gives its two buttons the panel as
    // parent.
    layout->addLayout(buttons);
    connect(m_cancel, &QAbstractButton::clicked, m_model, &AdminModel::dismissConfirmation);
    // confirm() sends the settings pending in the model, the same ones the panel's texts were made
    // from.
    connect(m_send, &QAbstractButton::clicked, m_model, &AdminModel::confirm);
    return panel;
}

// A label on the left and a value on the right, inside the confirmation panel.
AdminView::PanelRow AdminView::addPanelRow(QVBoxLayout* panel)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(DS::Space::xl);
    // Holds plain pointers for later filling; the labels themselves belong to the panel once the
    // row is added to its layout.
    PanelRow shown;
    shown.label = DS::label({}, AdminForm::token(Tone::primary), DS::Font::body());
    row->addWidget(shown.label, 0, Qt::AlignTop);
    // Wrapping matters for the recipients, which come one per line, and for the long description
    // of the data.
    shown.value = DS::label({}, AdminForm::token(Tone::primary), DS::Font::body(),
                            LabelTrait::wraps | LabelTrait::selectable);
    // Both sides are aligned to the top, so the label stays level with the first line of a value
    // that takes several.
    shown.value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(shown.value, 1);
    panel->addLayout(row);
    return shown;
}

// Running: the progress bar, its figures and "Arrêter".
QWidget* AdminView::buildProgressRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, stagePadding, 0, stagePadding);
    layout->setSpacing(progressSpacing);
    m_progress = new DS::ProgressBar;
    layout->addWidget(m_progress, 1, Qt::AlignVCenter);
    m_progressText = DS::label({}, AdminForm::token(Tone::primary), DS::Font::body());
    m_progressText->setObjectName(QStringLiteral("benchProgressText"));
    m_progressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_progressText);
    auto* stop = button(AdminPresentation::stopTitle(), DS::DSButtonKind::secondary);
    stop->setObjectName(QStringLiteral("benchStop"));
    // Only asks the bench to cancel; this page stays until the bench's phase says that the run is
    // over.
    connect(stop, &QAbstractButton::clicked, m_model, &AdminModel::stop);
    layout->addWidget(stop);
    return row;
}

void AdminView::refreshCosts()
{
    // The number of rows varies, so the section is refilled whole: two usages with a duration give
    // 2 + 3 rows, and the two at the end make 7. With no analysis there are 3, the line and those
    // two.
    m_costs->removeRows();
    const QList<AdminPresentation::Row> rows = m_model->costRows();
    if (rows.isEmpty())
        m_costs->addRow(DS::FormValueRow::line(AdminPresentation::noAnalysisLine()));
    for (const AdminPresentation::Row& row : rows)
        m_costs->addRow(new DS::FormValueRow(row.label, row.value));
    for (const AdminPresentation::Row& row : {m_model->fromCacheRow(), m_model->analysesTodayRow()})
        m_costs->addRow(new DS::FormValueRow(row.label, row.value));
}

void AdminView::refreshCache()
{
    m_keptRow->setValue(QString::number(m_model->cachedAnalyses()));
}

void AdminView::refreshStage()
{
    switch (m_model->benchStage()) {
    case BenchStage::noKey:
        m_stages->setCurrentPage(m_noKeyPage);
        break;
    case BenchStage::running:
        // A page opened during a run may have had no progressChanged yet, so the figures are read
        // before the bar is shown.
        refreshProgress();
        m_stages->setCurrentPage(m_progressPage);
        break;
    case BenchStage::confirming:
        // Filled before it is shown, so that texts of an earlier proposal do not appear.
        refreshConfirmation();
        m_stages->setCurrentPage(m_confirmationPage);
        break;
    case BenchStage::ready:
        refreshLaunchButtons();
        m_stages->setCurrentPage(m_launchPage);
        break;
    }
}

void AdminView::refreshLaunchButtons()
{
    // The model sets the shortcut's offer and the candidates before it announces the stage, so
    // both are up to date here.
    m_shortcut->setVisible(m_model->offersShortcut());
    m_full->setText(AdminPresentation::fullBenchTitle(int(m_model->candidates().size())));
}

void AdminView::refreshConfirmation()
{
    const AdminPresentation::Confirmation c = m_model->confirmation();
    m_confirmTitle->setText(c.title);
    const auto fill = [](const PanelRow& row, const QString& label, const QString& value) {
        row.label->setText(label);
        row.value->setText(value);
    };
    fill(m_calls, c.callsLabel, c.calls);
    fill(m_recipients, c.recipientsLabel, c.recipients);
    fill(m_data, c.dataLabel, c.data);
    fill(m_cost, c.costLabel, c.cost);
    m_confirmNote->setText(c.note);
    m_cancel->setText(c.cancelTitle);
    m_send->setText(c.sendTitle);
}

void AdminView::refreshProgress()
{
    // One copy serves the bar and the text, so both show the same step.
    const ClassificationBench::Phase phase = m_model->phase();
    m_progress->setProgress(phase.done, phase.total);
    const QString text = AdminPresentation::progressText(phase.done, phase.total);
    m_progressText->setText(text);
    // The width of the longest figure, so that the bar does not move as the digits change.
    QString widest = AdminPresentation::progressText(phase.total, phase.total);
    // Digits can differ in width, so each becomes 0 and the measure depends only on their number:
    // a total of 112 is measured as 000 / 000. Other characters stay, since the translation may
    // change them.
    for (QChar& ch : widest) {
        if (ch.isDigit())
            ch = QLatin1Char('0');
    }
    // Measured with the label's own font, plus 2 px. It is a minimum, so a wider text can still
    // widen the label.
    m_progressText->setMinimumWidth(m_progressText->fontMetrics().horizontalAdvance(widest) + 2);
}

void AdminView::refreshResults()
{
    const QList<BenchResult> results = m_model->results();
    // Blocks are kept while they show the same setting at the same place.
    qsizetype kept = 0;
    // Counts the blocks that match from the start and stops at the first difference. With blocks
    // A, B, C and results A, C, only A is kept: B and C are deleted and C is built anew, which
    // keeps the rows in the order of the results.
    while (kept < m_resultViews.size() && kept < results.size() &&
           m_resultViews[kept]->block().label == results[kept].config.label)
        ++kept;
    // Each pointer leaves the list before its widget is deleted. Afterwards the list holds exactly
    // the kept blocks, so those appended below land at the index of their result; with no results
    // it ends up empty.
    while (m_resultViews.size() > kept)
        delete m_resultViews.takeLast();
    for (qsizetype i = 0; i < results.size(); ++i) {
        const AdminPresentation::ResultBlock block = AdminPresentation::resultBlock(results[i]);
        if (i < kept) {
            // The label alone decided that the block stays; its counters, costs and cases may have
            // changed, so its content is set again.
            m_resultViews[i]->setBlock(block);
        } else {
            auto* view = new BenchResultView(block);
            m_resultViews.append(view);
            m_bench->addRow(view);
        }
    }
}

} // namespace Corvelle
