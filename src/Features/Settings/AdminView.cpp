#include "Features/Settings/AdminView.h"

#include "Features/Settings/AdminFormComponents.h"
#include "Features/Settings/BenchResultView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DestructiveTextButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/GroupedForm.h"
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

DS::DSButton* button(const QString& title, DS::DSButtonKind kind)
{
    DS::DSButtonStyle style;
    style.kind = kind;
    return new DS::DSButton(title, style);
}

// A label on the left and a value on the right, inside the confirmation panel.
QHBoxLayout* panelRow(const QString& label, const QString& value)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(DS::Space::xl);
    row->addWidget(DS::label(label, AdminForm::token(Tone::primary), DS::Font::body()), 0, Qt::AlignTop);
    auto* shown = DS::label(value, AdminForm::token(Tone::primary), DS::Font::body(),
                            LabelTrait::wraps | LabelTrait::selectable);
    shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(shown, 1);
    return row;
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
    for (DS::FormSection* section : {m_costs, m_cache, m_bench})
        addBlock(section);

    // Section 2 never changes its rows, only the count.
    m_keptRow = new DS::FormValueRow(tr("Analyses gardées"), {});
    m_cache->addRow(m_keptRow);
    auto* clearRow = new QWidget;
    auto* clearLayout = new QHBoxLayout(clearRow);
    clearLayout->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
    auto* clear = new DS::DestructiveTextButton(tr("Vider le cache"));
    clear->setObjectName(QStringLiteral("clearCache"));
    clearLayout->addWidget(clear);
    clearLayout->addStretch(1);
    m_cache->addRow(clearRow);
    connect(clear, &QAbstractButton::clicked, m_model, &AdminModel::clearCache);

    m_resultsTimer.setSingleShot(true);
    m_resultsTimer.setInterval(0);
    connect(&m_resultsTimer, &QTimer::timeout, this, &AdminView::refreshResults);

    connect(m_model, &AdminModel::costsChanged, this, &AdminView::refreshCosts);
    connect(m_model, &AdminModel::cacheChanged, this, &AdminView::refreshCache);
    connect(m_model, &AdminModel::benchStageChanged, this, &AdminView::refreshStage);
    connect(m_model, &AdminModel::progressChanged, this, &AdminView::refreshProgress);
    connect(m_model, &AdminModel::resultsChanged, &m_resultsTimer, qOverload<>(&QTimer::start));

    refreshCosts();
    refreshCache();
    refreshStage();
    refreshResults();
}

QString AdminView::dollars(std::optional<double> value)
{
    return AdminPresentation::dollars(value);
}

QString AdminView::seconds(double value)
{
    return AdminPresentation::seconds(value);
}

void AdminView::refreshCosts()
{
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
    delete m_stageRow;
    m_progress = nullptr;
    m_progressText = nullptr;
    switch (m_model->benchStage()) {
    case BenchStage::noKey:
        m_stageRow = DS::FormValueRow::line(AdminPresentation::noKeyLine());
        break;
    case BenchStage::running:
        m_stageRow = progressRow();
        break;
    case BenchStage::confirming:
        m_stageRow = confirmationPanel();
        break;
    case BenchStage::ready:
        m_stageRow = launchButtons();
        break;
    }
    m_stageRow->setObjectName(QStringLiteral("benchStage"));
    // The stage's buttons replace the row they sit in: their clicks reach the model queued, so that
    // no button dies inside its own click.
    m_bench->addRow(m_stageRow, 0);
    refreshProgress();
}

QWidget* AdminView::launchButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, stagePadding, 0, stagePadding);
    layout->setSpacing(DS::Space::m);
    if (m_model->offersShortcut()) {
        auto* shortcut = button(AdminPresentation::shortcutTitle(), DS::DSButtonKind::secondary);
        shortcut->setObjectName(QStringLiteral("benchShortcut"));
        connect(shortcut, &QAbstractButton::clicked, m_model, &AdminModel::proposeShortcut,
                Qt::QueuedConnection);
        layout->addWidget(shortcut);
    }
    auto* full = button(AdminPresentation::fullBenchTitle(int(m_model->candidates().size())),
                        DS::DSButtonKind::secondary);
    full->setObjectName(QStringLiteral("benchFull"));
    connect(full, &QAbstractButton::clicked, m_model, &AdminModel::proposeFullBench, Qt::QueuedConnection);
    layout->addWidget(full);
    layout->addStretch(1);
    return row;
}

QWidget* AdminView::confirmationPanel()
{
    const AdminPresentation::Confirmation c = m_model->confirmation();
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, stagePadding, 0, stagePadding);
    layout->setSpacing(DS::Space::s);
    layout->addWidget(DS::label(c.title, AdminForm::token(Tone::primary), AdminForm::headline()));
    layout->addLayout(panelRow(c.callsLabel, c.calls));
    layout->addLayout(panelRow(c.recipientsLabel, c.recipients));
    layout->addLayout(panelRow(c.dataLabel, c.data));
    layout->addLayout(panelRow(c.costLabel, c.cost));
    layout->addWidget(DS::label(c.note, AdminForm::token(Tone::secondary), AdminForm::caption()));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(DS::Space::m);
    buttons->addStretch(1);
    auto* cancel = button(c.cancelTitle, DS::DSButtonKind::secondary);
    cancel->setObjectName(QStringLiteral("benchCancel"));
    auto* send = button(c.sendTitle, DS::DSButtonKind::primary);
    send->setObjectName(QStringLiteral("benchSend"));
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    layout->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, m_model, &AdminModel::dismissConfirmation,
            Qt::QueuedConnection);
    connect(send, &QAbstractButton::clicked, m_model, &AdminModel::confirm, Qt::QueuedConnection);
    return panel;
}

QWidget* AdminView::progressRow()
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
    connect(stop, &QAbstractButton::clicked, m_model, &AdminModel::stop, Qt::QueuedConnection);
    layout->addWidget(stop);
    return row;
}

void AdminView::refreshProgress()
{
    if (!m_progress)
        return;
    const ClassificationBench::Phase phase = m_model->phase();
    m_progress->setProgress(phase.done, phase.total);
    const QString text = AdminPresentation::progressText(phase.done, phase.total);
    m_progressText->setText(text);
    // The width of the longest figure, so that the bar does not move as the digits change.
    QString widest = AdminPresentation::progressText(phase.total, phase.total);
    for (QChar& ch : widest) {
        if (ch.isDigit())
            ch = QLatin1Char('0');
    }
    m_progressText->setMinimumWidth(m_progressText->fontMetrics().horizontalAdvance(widest) + 2);
}

void AdminView::refreshResults()
{
    const QList<BenchResult> results = m_model->results();
    // Blocks are kept while they show the same setting at the same place.
    qsizetype kept = 0;
    while (kept < m_resultViews.size() && kept < results.size() &&
           m_resultViews[kept]->block().label == results[kept].config.label)
        ++kept;
    while (m_resultViews.size() > kept)
        delete m_resultViews.takeLast();
    for (qsizetype i = 0; i < results.size(); ++i) {
        const AdminPresentation::ResultBlock block = AdminPresentation::resultBlock(results[i]);
        if (i < kept) {
            m_resultViews[i]->setBlock(block);
        } else {
            auto* view = new BenchResultView(block);
            m_resultViews.append(view);
            m_bench->addRow(view);
        }
    }
}

} // namespace Corvelle
