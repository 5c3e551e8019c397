/*
 * Lays out the flow's screen and routes what the user does on it. A drag on the divider emits
 * widths that the workspace holds in m_dragWidth and lays out at once; the width reaches the
 * preferences only when the drag ends. Reply requests from the list and the reader arrive through
 * m_actions at request(), which goes to run() directly or by way of the time-slot prompt, with
 * m_pendingSingleID carrying the message across that wait. State changes go to the flow's moves
 * and then onto the undo stack. The review sheet follows the flow's own reviewing state.
 */
#include "Features/Flow/FlowWorkspaceView.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Flow/MoveUndoStep.h"
#include "Features/Flow/ReaderPane.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Corvelle {

// --- divider

PaneDivider::PaneDivider(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paneDivider"));
    setCursor(Qt::SizeHorCursor);
    // The handle paints nothing but its line, so the panes under its other 8 px stay visible.
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

// The new limits count from the next mouse move; a width already reported is not clamped again.
void PaneDivider::setRange(double lower, double upper)
{
    m_lower = lower;
    m_upper = upper;
}

void PaneDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Half of the 9-px handle is 4, so the line is drawn at x = 4, which layOut() makes the first
    // pixel after the list.
    p.fillRect(QRect(width() / 2, 0, 1, height()), DS::Palette::line());
}

void PaneDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Also marks the left button as held: moves without a press position are ignored.
    m_pressX = event->position().x();
}

void PaneDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressX)
        return;
    // Measured in the divider's own coordinates, which follow the divider as the list widens: the
    // translation is the pointer's move relative to where the press was, plus how far the divider moved.
    const double translation = event->position().x() - *m_pressX + (m_start ? m_width - *m_start : 0.0);
    // The 1-px threshold holds only until the drag starts; after that, coming back to the press
    // point is reported too.
    if (!m_start && std::abs(translation) < 1)
        return;
    // The start width stays fixed for the whole drag, while m_width follows each layout. With a
    // press at x = 4 and a start of 420, moving to 14 gives 430; once the divider has moved 10 px,
    // the same pointer reads 4 again and 4 - 4 + 10 still gives 430.
    if (!m_start)
        m_start = m_width;
    const double width = FlowPresentation::draggedWidth(*m_start, translation, m_lower, m_upper);
    Q_EMIT changed(width);
}

void PaneDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressX.reset();
    if (!m_start)
        return; // a press without movement
    m_start.reset();
    Q_EMIT ended();
}

// --- time-slot prompt

SlotPromptDialog::SlotPromptDialog(const QString& slotText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("slotPrompt"));
    setWindowTitle(tr("Créneaux à proposer"));
    // Blocks only the window it belongs to and returns at once, so the answer comes through
    // finished().
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    // The prompt's blocks stand 10 px apart, between the m and l steps, as in the folder-reading sheet.
    constexpr int blockSpacing = 10;
    column->setContentsMargins(DS::Space::sheet);
    column->setSpacing(blockSpacing);
    column->addWidget(
        DS::label(tr("Créneaux à proposer"), DS::Palette::Token::text, DS::Font::title(), {}, this));
    column->addWidget(DS::label(tr("Seuls les créneaux saisis ici apparaîtront. Laissé vide, un repère à "
                                   "compléter bloquera la validation."),
                                DS::Palette::Token::textSecondary, DS::Font::secondary(),
                                DS::LabelTrait::wraps, this));
    m_field = new QLineEdit(slotText, this);
    m_field->setObjectName(QStringLiteral("slotsField"));
    m_field->setPlaceholderText(tr("Par exemple : mardi 10 h ou mercredi 15 h"));
    m_field->setFont(DS::Font::body());
    column->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new DS::DSButton(tr("Annuler"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    auto* prepare = new DS::DSButton(tr("Préparer"), DS::DSButtonStyle{DS::DSButtonKind::primary}, this);
    cancel->setObjectName(QStringLiteral("slotsCancel"));
    prepare->setObjectName(QStringLiteral("slotsPrepare"));
    buttons->addWidget(cancel);
    buttons->addWidget(prepare);
    column->addLayout(buttons);
    // Same path as Escape: both end in finished() with a rejected result.
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(prepare, &QAbstractButton::clicked, this, &QDialog::accept);
    setMinimumWidth(360);
}

// The text exactly as typed, neither trimmed nor checked; empty is a possible answer.
QString SlotPromptDialog::slotText() const
{
    return m_field->text();
}

// --- workspace

FlowWorkspaceView::FlowWorkspaceView(FlowModel* flow, PreferencesStore* preferences, QUndoStack* undo,
                                     Parts parts, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_preferences(preferences), m_undo(undo), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("flowWorkspace"));
    // Filled before the list and the reader are built, since both receive the actions in their
    // construction.
    m_actions.request = [this](ReplyIntent intent, const std::optional<QString>& single) {
        request(intent, single);
    };
    m_actions.move = [this](const QStringList& ids, WorkState state) { move(ids, state); };

    m_list = new MessageListView(flow, m_actions, this);
    if (m_parts.makeStatusBar)
        m_list->setStatusBar(m_parts.makeStatusBar(m_list));
    m_reader =
        m_parts.makeReader ? m_parts.makeReader(m_actions, this) : new ReaderPane(flow, m_actions, this);
    m_divider = new PaneDivider(this);
    // The handle overlaps each neighbour by about 4 px and must stand above them to receive the
    // mouse there.
    m_divider->raise();
    connect(m_divider, &PaneDivider::changed, this, [this](double width) {
        m_dragWidth = width;
        layOut();
    });
    connect(m_divider, &PaneDivider::ended, this, [this] {
        // Stored before the drag width is dropped, so that no layout in between falls back to the
        // width from before the drag.
        if (m_dragWidth && m_preferences)
            m_preferences->setFlowListWidth(*m_dragWidth);
        m_dragWidth.reset();
        layOut();
    });
    if (m_preferences)
        connect(m_preferences, &PreferencesStore::flowListWidthChanged, this, &FlowWorkspaceView::layOut);
    // However the sheet closes, the review ends; the workspace never starts one. The review ending
    // elsewhere (a folder switch, the model) closes the sheet.
    DS::SheetBinding::Setup review;
    review.wanted = [this] { return m_flow && m_flow->replies()->isReviewing() && m_parts.makeReviewSheet; };
    review.build = [this](QWidget*) { return m_parts.makeReviewSheet(this); };
    review.lower = [this] {
        if (m_flow)
            m_flow->replies()->setReviewing(false);
    };
    m_review = new DS::SheetBinding(this, std::move(review));
    // The flow is used unchecked here, so it must not be null at construction; the later checks
    // cover a flow destroyed while the workspace lives.
    m_review->watch(flow->replies(), &FlowReplies::isReviewingChanged);
}

void FlowWorkspaceView::request(ReplyIntent intent, const std::optional<QString>& single)
{
    if (!m_flow)
        return;
    // Set on every request, also to nothing, so an id left from an earlier request cannot turn a
    // batch into a single reply.
    m_pendingSingleID = single;
    if (intent != ReplyIntent::proposeSlots) {
        run(intent, std::nullopt);
        return;
    }
    // Read again for each prompt: text typed into a cancelled one is not offered the next time.
    m_slotsDraft = m_flow->replies()->validatedSlots();
    // Calling reject() instead would run the old prompt's handler below, which clears the id just
    // stored.
    if (m_slotPrompt)
        m_slotPrompt->deleteLater();
    auto* prompt = new SlotPromptDialog(m_slotsDraft, this);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    m_slotPrompt = prompt;
    // WA_DeleteOnClose deletes through the event loop, so the field can still be read here.
    connect(prompt, &QDialog::finished, this, [this, prompt](int result) {
        m_slotsDraft = prompt->slotText();
        if (result == QDialog::Accepted)
            run(ReplyIntent::proposeSlots, m_slotsDraft);
        else
            m_pendingSingleID.reset();
    });
    DS::SheetHost::present(prompt, this);
}

void FlowWorkspaceView::run(ReplyIntent intent, const std::optional<QString>& slotText)
{
    if (!m_flow)
        return;
    // No value leaves the validated slots alone; an empty text is a value and replaces them.
    if (slotText)
        m_flow->replies()->setValidatedSlots(*slotText);
    if (m_flow->replies()->batchIntent() != intent)
        m_flow->replies()->setBatchIntent(intent);
    // Taken and cleared in one step, so the id serves one run only.
    const std::optional<QString> single = std::exchange(m_pendingSingleID, std::nullopt);
    if (single)
        m_flow->replies()->prepareReply(*single, intent);
    else
        m_flow->replies()->prepare(m_flow->filters()->checkedVisible(), intent);
}

void FlowWorkspaceView::move(const QStringList& ids, WorkState state)
{
    if (!m_flow)
        return;
    // The move is made first; the token it returns passes to the undo step.
    FlowMoves::UndoToken token = m_flow->moves()->move(ids, state);
    const QString name = state == WorkState::done ? tr("Marquer traité") : tr("Changer d'état");
    MoveUndoStep::push(m_undo, m_flow, std::move(token), name);
}

void FlowWorkspaceView::layOut()
{
    // 420 stands in for the stored width when there are no preferences.
    const double stored = m_preferences ? m_preferences->flowListWidth() : 420.0;
    const auto layout = FlowPresentation::listWidthLayout(width(), stored, m_dragWidth);
    const int list = qRound(layout.width);
    m_list->setGeometry(0, 0, list, height());
    // With a list of 420 px the line is at x = 420 and the reader starts at 421; in a window
    // narrower than that its width stops at 0.
    m_reader->setGeometry(list + 1, 0, std::max(0, width() - list - 1), height());
    m_divider->setGeometry(list - PaneDivider::handleWidth / 2, 0, PaneDivider::handleWidth, height());
    // The divider gets the unrounded width, so that a drag does not start from a rounded value.
    m_divider->setWidth(layout.width);
    m_divider->setRange(layout.lower, layout.upper);
}

void FlowWorkspaceView::resizeEvent(QResizeEvent*)
{
    layOut();
}

void FlowWorkspaceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::Palette::background());
}

} // namespace Corvelle
