/*
 * Builds the page that lists the scan's candidate groups above an action bar, and keeps it in step
 * with the clean-up model. The widgets are created once, empty; the refresh methods then fill
 * them, first from the constructor and later on the model's signals. Control runs the other way
 * through the buttons, which only call the model and change no widget themselves, so what the page
 * shows comes back through a signal. Group sections are reused by kind across rebuilds, while the
 * dividers between them are made anew each time.
 */
#include "Features/Cleanup/CleanupResultsView.h"

#include "Features/Cleanup/CleanupGroupSection.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/ProgressBar.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// The column is at most 820 px wide, its side paddings included.
constexpr int maximumContentWidth = 820 - 2 * DS::PageColumn::sidePadding;

// The action bar's raised background.
class RaisedBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DS::Palette::raised());
    }
};

// Sets the kind alone; the style's other fields keep their defaults.
DS::DSButtonStyle buttonStyle(DS::DSButtonKind kind)
{
    DS::DSButtonStyle s;
    s.kind = kind;
    return s;
}

} // namespace

// The order matters: the build methods create the labels, buttons and layouts that the slots use
// through plain pointers, so connecting or refreshing comes after them. The four calls at the end
// show the model's present state, since signals report later changes only.
CleanupResultsView::CleanupResultsView(CleanupModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("cleanupResults"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The stretch of 1 gives the column the spare height; the divider and the action bar below
    // have none and stay at the bottom of the page.
    page->addWidget(buildColumn(), 1);
    page->addWidget(new DS::DSDivider(this));
    page->addWidget(buildActionBar());
    connectControls();
    connectModel();
    rebuildGroups();
    refreshTotals();
    refreshSelection();
    refreshPhase();
}

// The scrolling column: the summary, a line, then the groups or the empty state.
QWidget* CleanupResultsView::buildColumn()
{
    auto* scroll = new DS::PageColumn(maximumContentWidth, this);
    scroll->setObjectName(QStringLiteral("cleanupResultsScroll"));
    m_scroll = scroll;
    QWidget* column = scroll->column();

    scroll->addBlock(buildSummary(column));
    scroll->addBlock(new DS::DSDivider(column));

    m_empty = new DS::DSEmptyState(QStringLiteral("checkmark.seal"), tr("Rien à proposer dans ce dossier"),
                                   std::nullopt, column);
    m_empty->setObjectName(QStringLiteral("cleanupEmptyResults"));
    // A fixed height keeps the empty state from stretching or shrinking with the column.
    m_empty->setFixedHeight(220);
    scroll->addBlock(m_empty);
    // Starts empty and apart from the other blocks, so that rebuildGroups() can take sections out
    // and put them back in without touching the summary or the empty state.
    m_groupsLayout = new QVBoxLayout;
    m_groupsLayout->setContentsMargins(0, 0, 0, 0);
    m_groupsLayout->setSpacing(0);
    scroll->addBlocks(m_groupsLayout);
    return m_scroll;
}

// The scan's summary: what can be reclaimed, what was scanned and protected, and "Recommencer".
QWidget* CleanupResultsView::buildSummary(QWidget* column)
{
    auto* summary = new QWidget(column);
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(0, DS::Space::xxl, 0, DS::Space::xxl);
    summaryRow->setSpacing(DS::Space::xl);
    auto* summaryTexts = new QVBoxLayout;
    summaryTexts->setSpacing(DS::Space::xs);
    summaryTexts->addWidget(new DS::DSSectionHeader(tr("Analyse terminée"), nullptr, summary));
    // This label and the two below start without text; refreshTotals() fills them.
    m_reclaimable = DS::label({}, Token::text, DS::Font::title(), {}, summary);
    m_reclaimable->setObjectName(QStringLiteral("reclaimableLine"));
    summaryTexts->addWidget(m_reclaimable);
    m_scanned = DS::label({}, Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, summary);
    m_scanned->setObjectName(QStringLiteral("scannedLine"));
    summaryTexts->addWidget(m_scanned);
    auto* protectedRow = new QHBoxLayout;
    protectedRow->setContentsMargins(0, DS::Space::xxs, 0, 0);
    protectedRow->setSpacing(DS::Space::s);
    protectedRow->addWidget(new DS::SymbolView(QStringLiteral("shield"), Token::textTertiary, 12, summary), 0,
                            Qt::AlignTop);
    m_protected = DS::label({}, Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::wraps, summary);
    m_protected->setObjectName(QStringLiteral("protectedLine"));
    protectedRow->addWidget(m_protected, 1);
    summaryTexts->addLayout(protectedRow);
    summaryRow->addLayout(summaryTexts, 1);
    summaryRow->addSpacing(DS::Space::l);
    m_restart = new DS::DSButton(tr("Recommencer"), buttonStyle(DS::DSButtonKind::secondary), summary);
    m_restart->setObjectName(QStringLiteral("restartButton"));
    m_restart->setSymbol(QStringLiteral("arrow.counterclockwise"));
    m_restart->setToolTip(tr("Choisir un autre dossier ou relancer l'analyse"));
    summaryRow->addWidget(m_restart, 0, Qt::AlignTop);
    return summary;
}

// The action bar: the selection and the trash button, or during a run its progress and its stop.
QWidget* CleanupResultsView::buildActionBar()
{
    auto* bar = new RaisedBar(this);
    bar->setObjectName(QStringLiteral("cleanupActionBar"));
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(DS::Space::page, DS::Space::l, DS::Space::page, DS::Space::l);
    barLayout->setSpacing(0);
    // Both bars sit in the same layout, one above the other; refreshPhase() shows one and hides
    // the other, so the visible one takes the place.
    barLayout->addWidget(buildIdleBar(bar));
    barLayout->addWidget(buildRunBar(bar));
    return bar;
}

// Out of a run: the selection's summary and note, and the trash button.
QWidget* CleanupResultsView::buildIdleBar(QWidget* bar)
{
    m_idleBar = new QWidget(bar);
    auto* idle = new QHBoxLayout(m_idleBar);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(DS::Space::xl);
    auto* idleTexts = new QVBoxLayout;
    idleTexts->setSpacing(DS::Space::xxs);
    m_selection = DS::label({}, Token::text, DS::Font::strong(), {}, m_idleBar);
    m_selection->setObjectName(QStringLiteral("selectionSummary"));
    idleTexts->addWidget(m_selection);
    // One line at most: in a narrow window it is cut with "…" before it reaches the button.
    auto* note = DS::label(
        tr("Mis à la corbeille de Mail, récupérables. Détection indicative : relisez votre sélection."),
        Token::textTertiary, DS::Font::meta(), DS::LabelTrait::cut, m_idleBar);
    note->setObjectName(QStringLiteral("trashNote"));
    idleTexts->addWidget(note);
    idle->addLayout(idleTexts, 1);
    idle->addSpacing(DS::Space::l);
    m_trash =
        new DS::DSButton(tr("Mettre à la corbeille…"), buttonStyle(DS::DSButtonKind::primary), m_idleBar);
    m_trash->setObjectName(QStringLiteral("trashButton"));
    m_trash->setSymbol(QStringLiteral("trash"));
    idle->addWidget(m_trash, 0, Qt::AlignVCenter);
    return m_idleBar;
}

// During a run: its title and progress, the stop button and, once asked, the stopping indicator.
QWidget* CleanupResultsView::buildRunBar(QWidget* bar)
{
    m_runBar = new QWidget(bar);
    auto* run = new QHBoxLayout(m_runBar);
    run->setContentsMargins(0, 0, 0, 0);
    run->setSpacing(DS::Space::xl);
    auto* runColumn = new QWidget(m_runBar);
    // The cap keeps the progress bar from running across the whole of a wide window.
    runColumn->setMaximumWidth(520);
    auto* runTexts = new QVBoxLayout(runColumn);
    runTexts->setContentsMargins(0, 0, 0, 0);
    runTexts->setSpacing(DS::Space::s);
    auto* runTitle = new QHBoxLayout;
    runTitle->addWidget(DS::label(tr("Mise à la corbeille"), Token::text, DS::Font::strong(), {}, runColumn));
    runTitle->addStretch(1);
    m_runProgress = DS::label({}, Token::textSecondary, DS::Font::secondary(), {}, runColumn);
    m_runProgress->setObjectName(QStringLiteral("runProgress"));
    runTitle->addWidget(m_runProgress);
    runTexts->addLayout(runTitle);
    m_runBarFill = new DS::ProgressBar(runColumn);
    m_runBarFill->setObjectName(QStringLiteral("runProgressBar"));
    runTexts->addWidget(m_runBarFill);
    run->addWidget(runColumn, 1);
    run->addStretch(0);
    m_stop = new DS::DSButton(tr("Arrêter après ce lot"), buttonStyle(DS::DSButtonKind::secondary), m_runBar);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    run->addWidget(m_stop, 0, Qt::AlignVCenter);
    // Shares the end of the row with the stop button: refreshPhase() shows the button until a stop
    // is asked for, then this indicator instead.
    m_stopping =
        new DS::BusyRow(tr("Arrêt après le lot en cours…"), Token::textSecondary, DS::Font::secondary(),
                        m_runBar, DS::BusyRow::defaultIndicatorSize, DS::Space::s);
    m_stopping->setObjectName(QStringLiteral("stoppingIndicator"));
    run->addWidget(m_stopping, 0, Qt::AlignVCenter);
    return m_runBar;
}

// "Recommencer", the trash button (which only asks for the confirmation) and the stop.
void CleanupResultsView::connectControls()
{
    connect(m_restart, &QAbstractButton::clicked, this, [this] {
        // m_model is a QPointer and turns null when the model is destroyed, so each handler checks
        // it at the moment of the click.
        if (m_model)
            m_model->restart();
    });
    connect(m_trash, &QAbstractButton::clicked, this, [this] {
        // The selection is checked again here, so the confirmation is not asked for nothing even
        // if the button's enabled state lags behind.
        if (m_model && !m_model->selection().isEmpty())
            m_model->setConfirmingClean(true);
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        // The button stays as it is until the model reports the stopping phase; refreshPhase()
        // then swaps it for the indicator.
        if (m_model)
            m_model->cancel();
    });
}

// The page follows the model.
void CleanupResultsView::connectModel()
{
    // Without a model nothing is connected, and the refresh methods return early, leaving the
    // labels empty.
    CleanupModel* model = m_model;
    if (!model)
        return;
    // Qt calls the slots of a signal in the order they were connected, so the sections are rebuilt
    // before the totals are written.
    connect(model, &CleanupModel::groupsChanged, this, &CleanupResultsView::rebuildGroups);
    connect(model, &CleanupModel::groupsChanged, this, &CleanupResultsView::refreshTotals);
    // The braced list needs one type for all its entries, so a signal with other parameters cannot
    // join it and needs its own connect call. The accounts belong here because the account's name
    // is looked up in that list: it can change the label although the chosen name stays the same.
    for (auto signal : {&CleanupModel::protectedCountChanged, &CleanupModel::scannedCountChanged,
                        &CleanupModel::scannedBytesChanged, &CleanupModel::accountsChanged,
                        &CleanupModel::accountNameChanged, &CleanupModel::mailboxChanged})
        connect(model, signal, this, &CleanupResultsView::refreshTotals);
    connect(model, &CleanupModel::selectionChanged, this, &CleanupResultsView::refreshSelection);
    connect(model, &CleanupModel::phaseChanged, this, &CleanupResultsView::refreshPhase);
}

// Brings the sections in line with the model's groups in three steps: keep the sections whose kind
// is still present, remove the rest with all dividers, then lay everything out again in the
// model's order. Going from groups A and B to B and C updates and keeps B, deletes A and creates
// C. Without a model the list is empty and the empty state shows.
void CleanupResultsView::rebuildGroups()
{
    const QList<CleanupGroup> groups = m_model ? m_model->groups() : QList<CleanupGroup>();
    // Sections whose group is still there stay (with their paging); the others go.
    QHash<CleanupKind, CleanupGroupSection*> kept;
    for (const CleanupGroup& group : groups) {
        // take() also removes the entry, so after this loop m_sections holds just the sections
        // whose group is gone. Sections are keyed by kind, so the list must hold each kind at most
        // once.
        if (CleanupGroupSection* section = m_sections.take(group.kind)) {
            section->setGroup(group);
            kept.insert(group.kind, section);
        }
    }
    // removeWidget() takes a widget out of the layout without deleting it. Sections therefore
    // survive this step, to be added again or deleted below, whereas dividers carry no state and
    // are simply replaced.
    for (QWidget* w : std::as_const(m_order)) {
        m_groupsLayout->removeWidget(w);
        if (!qobject_cast<CleanupGroupSection*>(w))
            delete w; // a divider
    }
    m_order.clear();
    for (CleanupGroupSection* gone : std::as_const(m_sections))
        delete gone;
    // Must come before the next loop: the old hash still holds pointers to the sections just
    // deleted, and the lookup by kind would find them if such a kind were asked for.
    m_sections = kept;
    // New sections and dividers get the same parent widget as the empty state.
    QWidget* column = m_empty->parentWidget();
    for (const CleanupGroup& group : groups) {
        CleanupGroupSection* section = m_sections.value(group.kind);
        if (!section) {
            section = new CleanupGroupSection(m_model, group, column);
            m_sections.insert(group.kind, section);
        }
        // Kept sections are added again along with the new ones, so a changed order of the groups
        // shows up in the layout.
        m_groupsLayout->addWidget(section);
        auto* divider = new DS::DSDivider(column);
        m_groupsLayout->addWidget(divider);
        // Records what was put in the layout, so that the next rebuild can take out exactly these
        // widgets.
        m_order << section << divider;
    }
    m_empty->setVisible(groups.isEmpty());
}

// Rewrites all three summary lines whichever value changed, so one slot can serve all the signals
// about totals, account and folder.
void CleanupResultsView::refreshTotals()
{
    if (!m_model)
        return;
    m_reclaimable->setText(CleanupPresentation::reclaimableLine(m_model->reclaimableBytes()));
    const QString label =
        CleanupPresentation::accountLabel(m_model->accounts(), m_model->accountName(), m_model->mailbox());
    m_scanned->setText(
        CleanupPresentation::scannedLine(m_model->scannedBytes(), m_model->scannedCount(), label));
    m_protected->setText(CleanupPresentation::protectedLine(m_model->protectedCount()));
}

// The count, the size and the button's state are set together from the same selection, so the
// button is enabled just when the summary counts at least one message.
void CleanupResultsView::refreshSelection()
{
    if (!m_model)
        return;
    m_selection->setText(
        CleanupPresentation::selectionSummary(m_model->selection().size(), m_model->selectedBytes()));
    m_trash->setEnabled(!m_model->selection().isEmpty());
}

void CleanupResultsView::refreshPhase()
{
    if (!m_model)
        return;
    const CleanupModel::Phase& phase = m_model->phase();
    const auto kind = phase.kind();
    // Going back is possible only in these two phases; in the others, a run being stopped
    // included, the button is off.
    m_restart->setEnabled(kind == CleanupModel::Phase::Kind::setup ||
                          kind == CleanupModel::Phase::Kind::results);
    const bool running = phase.isTrashing();
    // The run bar is filled before it shows: shown first, it would be laid out once with both the
    // stop button and the stopping indicator, and that width would hold the page wide for a pass.
    if (running) {
        // The text and the bar come from the same two counts: 30 done of 120 gives "25 % · 30 /
        // 120" and a fill of 0.25.
        m_runProgress->setText(CleanupPresentation::runProgressText(phase.done(), phase.total()));
        m_runBarFill->setValue(CleanupPresentation::runFraction(phase.done(), phase.total()));
        const bool stopping = kind == CleanupModel::Phase::Kind::stopping;
        // Once a stop has been asked for, the button goes away, so it cannot be clicked twice.
        m_stop->setVisible(!stopping);
        m_stopping->setVisible(stopping);
    }
    // At the start of a run the idle bar is hidden before the run bar appears, so the two do not
    // add up their heights.
    m_idleBar->setVisible(!running);
    m_runBar->setVisible(running);
}

} // namespace Corvelle
