#include "Features/Flow/ReviewSheet.h"

#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/ReviewProposalList.h"
#include "Features/Flow/ReviewProposalsModel.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Disclosure.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;
using Kind = ReplyProposal::Status::Kind;

// Off the spacing scale: the header's controls and the editor's blocks stand 10 px apart, as the header
// stands 10 px above the counts; the counts stand 14 px apart.
constexpr int blockSpacing = 10;
constexpr int headerBottom = 10;
constexpr int countSpacing = 14;

QFont mediumSecondary()
{
    return DS::Font::dmSans(12, QFont::Medium);
}

// A text editor that asks for no more height than its box's minimum: it takes the room the sheet has
// left, and a short sheet does not scroll its blocks for height the editor only prefers.
class BoxedTextEdit final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return QSize(QPlainTextEdit::sizeHint().width(), 0); }
};

// A plain-text editor drawn on the raised colour inside a rounded, bordered box, at least 160 px high.
QPlainTextEdit* boxedEditor(QWidget** box, const char* name, QWidget* parent)
{
    auto* frame = new DS::Box(Token::raised, Token::lineStrong, parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(DS::Space::s, DS::Space::xs, DS::Space::xs, DS::Space::xs);
    auto* editor = new BoxedTextEdit(frame);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(DS::Font::body());
    editor->viewport()->setAutoFillBackground(false);
    editor->setAutoFillBackground(false);
    editor->setVerticalScrollBar(new DS::ThinScroller(Qt::Vertical, editor));
    editor->setTabChangesFocus(true);
    layout->addWidget(editor);
    frame->setMinimumHeight(160);
    *box = frame;
    return editor;
}

// The original message under its disclosure: as tall as its text up to a cap, then it scrolls with the
// thin scroller, so that a long original can be read to its end without pushing the editor away.
class OriginalScroll : public QScrollArea
{
public:
    static constexpr int cap = 180;

    explicit OriginalScroll(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("originalScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBar(new DS::ThinScroller(Qt::Vertical, this));
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    QSize sizeHint() const override { return QSize(QScrollArea::sizeHint().width(), textHeight()); }
    QSize minimumSizeHint() const override { return QSize(0, std::min(textHeight(), 48)); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // The text's height follows the width: the layout asks again.
        updateGeometry();
    }
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }

private:
    int textHeight() const
    {
        const QWidget* text = widget();
        if (!text)
            return 0;
        const int width = viewport()->width() > 1 ? viewport()->width() : 400;
        return std::min(text->heightForWidth(width), cap);
    }
};

// The editor's blocks inside their scroll area. With a wrapping warning among them, their minimum is
// the one of the warnings laid out a few characters wide, far taller than at the width they have: the
// area then takes their height for that width instead (QScrollArea asks for it), and scrolls only when
// that is taller than the room.
class EditorBlocks final : public QWidget
{
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override
    {
        const QSize base = QWidget::minimumSizeHint();
        if (layout() && layout()->hasHeightForWidth())
            return QSize(base.width(), 0);
        return base;
    }
};

// The line between the proposal list and the editor area: 1 px of the line colour over the body's whole
// height. (A rounded box that narrow fills nothing.)
class ListLine final : public QWidget
{
public:
    explicit ListLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("proposalListLine"));
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DS::Palette::line());
    }
};

} // namespace

ReviewSheet::ReviewSheet(FlowModel* flow, QWidget* parent)
    : QDialog(parent), m_flow(flow), m_window(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("reviewSheet"));
    setWindowTitle(tr("Revue des réponses"));
    fitToWindow();
    // The host moves the sheet into its frame; the window it was built for stays the one it shows over.
    if (m_window)
        m_window->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    buildHeader(column);
    buildSummary(column);
    buildBody(column);
    connectActions();
    refresh();
}

// Header: title, badge, "Fermer".
void ReviewSheet::buildHeader(QBoxLayout* column)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(DS::Space::xxl, DS::Space::xl, DS::Space::xxl, headerBottom);
    header->setSpacing(blockSpacing);
    m_title = DS::label(QString(), Token::text, DS::Font::listTitle(), {}, this);
    m_title->setObjectName(QStringLiteral("reviewTitle"));
    m_badge = new DS::SimulatedBadge(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Simulées")), this);
    m_badge->setObjectName(QStringLiteral("simulatedBadge"));
    m_close = new DS::DSButton(tr("Fermer"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    m_close->setObjectName(QStringLiteral("closeReview"));
    header->addWidget(m_title);
    header->addWidget(m_badge);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);
}

// Summary: the counts and the batch state, over a line.
void ReviewSheet::buildSummary(QBoxLayout* column)
{
    auto* summary = new QHBoxLayout;
    summary->setContentsMargins(DS::Space::xxl, 0, DS::Space::xxl, DS::Space::l);
    summary->setSpacing(countSpacing);
    const struct
    {
        DS::TokenLabel** label;
        Token token;
        const char* name;
    } counts[] = {
        {&m_ready, Token::ready, "countReady"},
        {&m_remaining, Token::textSecondary, "countRemaining"},
        {&m_skipped, Token::textSecondary, "countSkipped"},
        {&m_failed, Token::critical, "countFailed"},
        {&m_excluded, Token::textTertiary, "countExcluded"},
    };
    for (const auto& count : counts) {
        *count.label = DS::label(QString(), count.token, mediumSecondary(), {}, this);
        (*count.label)->setObjectName(QString::fromLatin1(count.name));
        summary->addWidget(*count.label);
    }
    m_batchState = DS::label(QString(), Token::textSecondary, DS::Font::caption(), {}, this);
    m_batchState->setObjectName(QStringLiteral("batchState"));
    summary->addStretch(1);
    summary->addWidget(m_batchState);
    column->addLayout(summary);
    column->addWidget(new DS::DSDivider(this));
}

// Body: the list, a line, the editor area.
void ReviewSheet::buildBody(QBoxLayout* column)
{
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* list = new QScrollArea(this);
    list->setObjectName(QStringLiteral("proposalList"));
    list->setFixedWidth(220);
    DS::setUpPageScroller(list);
    list->setWidget(new ReviewProposalList(new ReviewProposalsModel(m_flow, this)));
    body->addWidget(list);
    body->addWidget(new ListLine(this));

    m_editorArea = new QStackedWidget(this);
    m_empty =
        new DS::DSEmptyState(QStringLiteral("tray"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Aucune proposition à revoir")),
                             std::nullopt, m_editorArea);
    m_empty->setObjectName(QStringLiteral("reviewEmpty"));
    m_editorArea->addWidget(m_empty);
    m_emptyWithNote = new DS::DSEmptyState(
        QStringLiteral("tray"),
        QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Aucune proposition à revoir")),
        QStringLiteral(
            QT_TRANSLATE_NOOP("Localizable", "Les messages écartés sont listés à gauche avec leur raison.")),
        m_editorArea);
    m_emptyWithNote->setObjectName(QStringLiteral("reviewEmptyWithNote"));
    m_editorArea->addWidget(m_emptyWithNote);

    buildEditorPage();
    body->addWidget(m_editorArea, 1);
    column->addLayout(body, 1);
}

// The editor page: recipient, subject, the original under its disclosure, then the generating row,
// the failure block or the review block; under them the review's footer. The blocks above the footer
// scroll when the sheet is too short for them (a short window), so the footer never leaves the view.
void ReviewSheet::buildEditorPage()
{
    m_editorPage = new QWidget(m_editorArea);
    m_editorPage->setObjectName(QStringLiteral("reviewEditor"));
    auto* page = new QVBoxLayout(m_editorPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* scroll = new QScrollArea(m_editorPage);
    scroll->setObjectName(QStringLiteral("reviewEditorScroll"));
    DS::setUpPageScroller(scroll);
    auto* blocks = new EditorBlocks;
    blocks->setObjectName(QStringLiteral("reviewEditorBlocks"));
    auto* editor = new QVBoxLayout(blocks);
    editor->setContentsMargins(DS::Space::xxl, DS::Space::xl, DS::Space::xxl, 0);
    editor->setSpacing(blockSpacing);
    m_recipient = DS::label(QString(), Token::text, DS::Font::strong(), DS::LabelTrait::cut, blocks);
    m_recipient->setObjectName(QStringLiteral("recipient"));
    m_subject =
        DS::label(QString(), Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::cut, blocks);
    m_subject->setObjectName(QStringLiteral("originalSubject"));
    editor->addWidget(m_recipient);
    editor->addWidget(m_subject);
    m_disclosure = new DS::Disclosure(tr("Message original"), blocks);
    m_disclosure->setObjectName(QStringLiteral("originalDisclosure"));
    editor->addWidget(m_disclosure, 0, Qt::AlignLeft);
    auto* originalScroll = new OriginalScroll(blocks);
    m_original = DS::label(QString(), Token::text, DS::Font::secondary(),
                           DS::LabelTrait::wraps | DS::LabelTrait::keyboardSelectable, originalScroll);
    m_original->setObjectName(QStringLiteral("originalBody"));
    originalScroll->setWidget(m_original);
    originalScroll->setVisible(false);
    editor->addWidget(originalScroll);
    m_originalScroll = originalScroll;
    connect(m_disclosure, &QAbstractButton::toggled, originalScroll, &QWidget::setVisible);

    buildGenerating(editor);
    buildFailure(editor);
    buildReviewBlock(editor);
    editor->addStretch(0);
    scroll->setWidget(blocks);
    page->addWidget(scroll, 1);
    buildFooter(page);
    m_editorArea->addWidget(m_editorPage);
}

// Generating.
void ReviewSheet::buildGenerating(QBoxLayout* editor)
{
    m_generating = new DS::BusyRow(tr("L'IA rédige la réponse…"), Token::textSecondary, DS::Font::secondary(),
                                   editor->parentWidget());
    m_generating->setContentsMargins(0, DS::Space::xs, 0, 0);
    editor->addWidget(m_generating);
}

// Failed: the reason, and under it the text the proposal kept, read-only but selectable.
void ReviewSheet::buildFailure(QBoxLayout* editor)
{
    m_failure = new QWidget(editor->parentWidget());
    auto* failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, DS::Space::xs, 0, 0);
    failure->setSpacing(blockSpacing);
    m_failureReason =
        DS::dsWarning(QString(), QStringLiteral("xmark.octagon"), DS::Font::secondary(), m_failure);
    m_failureReason->setObjectName(QStringLiteral("failureReason"));
    failure->addWidget(m_failureReason);
    m_failedText = boxedEditor(&m_failedBox, "failedText", m_failure);
    m_failedText->setReadOnly(true);
    m_failedText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    failure->addWidget(m_failedBox, 1);
    editor->addWidget(m_failure, 1);
}

// Review block: uncertainty, the editor, the warnings.
void ReviewSheet::buildReviewBlock(QBoxLayout* editor)
{
    m_review = new QWidget(editor->parentWidget());
    auto* review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, DS::Space::xs, 0, 0);
    review->setSpacing(DS::Space::m);
    m_uncertainty =
        DS::dsWarning(QString(), QStringLiteral("questionmark.circle"), DS::Font::secondary(), m_review);
    m_uncertainty->setObjectName(QStringLiteral("uncertainty"));
    review->addWidget(m_uncertainty);
    m_editor = boxedEditor(&m_editorBox, "replyEditor", m_review);
    review->addWidget(m_editorBox, 1);
    m_stale = DS::dsWarning(tr("Périmée : un nouveau message est arrivé dans la conversation. Relisez "
                               "l'original."),
                            QStringLiteral("clock.arrow.circlepath"), DS::Font::secondary(), m_review);
    m_stale->setObjectName(QStringLiteral("staleWarning"));
    review->addWidget(m_stale);
    m_placeholders =
        DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle"), DS::Font::secondary(), m_review);
    m_placeholders->setObjectName(QStringLiteral("placeholderWarning"));
    review->addWidget(m_placeholders);
    editor->addWidget(m_review, 1);
}

// The review's footer, under the scrolling blocks: the note, "Passer" and "Valider". It stands as far
// under the review block as the block's own parts stand apart.
void ReviewSheet::buildFooter(QBoxLayout* page)
{
    m_footer = new QWidget(m_editorPage);
    m_footer->setObjectName(QStringLiteral("reviewFooter"));
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(DS::Space::xxl, DS::Space::m, DS::Space::xxl, DS::Space::xl);
    footer->setSpacing(DS::Space::m);
    m_note = DS::label(QString(), Token::textTertiary, DS::Font::meta(), DS::LabelTrait::wraps, m_footer);
    m_note->setObjectName(QStringLiteral("reviewNote"));
    m_skip = new DS::DSButton(tr("Passer"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, m_footer);
    m_skip->setObjectName(QStringLiteral("skipProposal"));
    m_validate = new DS::DSButton(tr("Valider"), DS::DSButtonStyle{DS::DSButtonKind::primary}, m_footer);
    m_validate->setObjectName(QStringLiteral("validateProposal"));
    m_validate->setToolTip(tr("Valider ce brouillon (⌘↩)"));
    footer->addWidget(m_note, 1);
    footer->addWidget(m_skip, 0, Qt::AlignVCenter);
    footer->addWidget(m_validate, 0, Qt::AlignVCenter);
    page->addWidget(m_footer);
}

void ReviewSheet::connectActions()
{
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        if (m_flow)
            m_flow->replies()->skipCurrent();
    });
    connect(m_validate, &QAbstractButton::clicked, this, &ReviewSheet::validate);
    // The portable form of Command-Return; the keypad's Enter as well.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_validate->isEnabled())
                validate();
        });
    }
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing && m_flow)
            m_flow->replies()->updateCurrentText(m_editor->toPlainText());
    });

    if (m_flow) {
        connect(m_flow, &FlowModel::itemsChanged, this, &ReviewSheet::refresh);
        for (auto signal : {&FlowReplies::proposalsChanged, &FlowReplies::exclusionsChanged,
                            &FlowReplies::reviewIndexChanged, &FlowReplies::batchIntentChanged})
            connect(m_flow->replies(), signal, this, &ReviewSheet::refresh);
    }
}

bool ReviewSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void ReviewSheet::fitToWindow()
{
    setFixedSize(DS::SheetHost::sizeWithin(preferredSize(), m_window ? m_window->size() : QSize()));
}

void ReviewSheet::validate()
{
    if (m_flow)
        m_flow->replies()->validateCurrent();
}

void ReviewSheet::refresh()
{
    if (!m_flow)
        return;
    const QList<ReplyProposal>& proposals = m_flow->replies()->proposals();
    m_title->setText(FlowPresentation::reviewTitle(
        FlowPresentation::reviewIntent(proposals, m_flow->replies()->batchIntent())));
    m_badge->setVisible(FlowPresentation::reviewIsSimulated(proposals, m_flow->items()));

    const FlowReplies::ReviewSummary summary = m_flow->replies()->reviewSummary();
    m_ready->setText(tr("%1 prêt(s)").arg(summary.validated));
    m_remaining->setText(tr("%1 à revoir").arg(summary.remaining));
    m_skipped->setText(tr("%1 passé(s)").arg(summary.skipped));
    m_failed->setText(tr("%1 échec(s)").arg(summary.failed));
    m_failed->setVisible(summary.failed >= 1);
    m_excluded->setText(tr("%1 écarté(s)").arg(summary.excluded));
    m_excluded->setVisible(summary.excluded >= 1);
    const bool finished = FlowPresentation::batchFinished(summary);
    m_batchState->setText(finished ? tr("Lot terminé") : tr("Lot non terminé"));
    m_batchState->setToken(finished ? Token::ready : Token::textSecondary);

    refreshEditor();
}

void ReviewSheet::refreshEditor()
{
    const std::optional<ReplyProposal> proposal = m_flow->replies()->currentProposal();
    const WorkItem* item = nullptr;
    if (proposal) {
        for (const WorkItem& w : m_flow->items()) {
            if (w.id == proposal->id) {
                item = &w;
                break;
            }
        }
    }
    if (!proposal || !item) {
        m_editorArea->setCurrentWidget(m_flow->replies()->exclusions().isEmpty() ? m_empty : m_emptyWithNote);
        return;
    }
    m_editorArea->setCurrentWidget(m_editorPage);
    m_recipient->setText(tr("À : %1").arg(proposal->recipient));
    m_subject->setText(tr("Objet d'origine : %1").arg(item->subject));
    if (m_original->text() != item->body) {
        m_original->setText(item->body);
        m_originalScroll->verticalScrollBar()->setValue(0);
        m_originalScroll->updateGeometry();
    }

    const Kind kind = proposal->status.kind();
    m_generating->setVisible(kind == Kind::generating);
    m_failure->setVisible(kind == Kind::failed);
    const bool reviewing = kind == Kind::toReview || kind == Kind::validated || kind == Kind::skipped;
    m_review->setVisible(reviewing);
    m_footer->setVisible(reviewing);
    if (kind == Kind::failed) {
        m_failureReason->setText(proposal->status.reason());
        m_failedBox->setVisible(!proposal->text.isEmpty());
        if (m_failedText->toPlainText() != proposal->text)
            m_failedText->setPlainText(proposal->text);
        return;
    }
    if (kind == Kind::generating)
        return;

    m_uncertainty->setVisible(item->uncertainty.has_value());
    if (item->uncertainty)
        m_uncertainty->setText(tr("Doute de l'analyse : %1").arg(*item->uncertainty));
    if (m_editor->toPlainText() != proposal->text) {
        // The model's text replaces the shown one (another proposal, or a text that arrived); an edit
        // of the user's own comes back equal and leaves the cursor where it is.
        m_syncing = true;
        m_editor->setPlainText(proposal->text);
        m_syncing = false;
    }
    const bool editable = kind == Kind::toReview;
    m_editor->setEnabled(editable);
    m_editor->setAccessibleName(tr("Texte de la réponse à %1").arg(item->senderName));
    const bool stale = m_flow->replies()->isStale(*proposal);
    m_stale->setVisible(stale);
    const QString placeholders = FlowPresentation::placeholderLine(proposal->text);
    m_placeholders->setVisible(!placeholders.isEmpty());
    m_placeholders->setText(placeholders);
    m_note->setText(FlowPresentation::reviewNote(item->isReal));
    m_skip->setEnabled(editable);
    m_validate->setEnabled(FlowPresentation::canValidate(*proposal, stale));
}

} // namespace Corvelle
