#include "Features/Flow/ReaderPane.h"

#include "Features/Flow/AnalysisPanel.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/MenuRefill.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;
using FlowPresentation::ReaderLayout;

constexpr ReaderLayout layouts[] = {ReaderLayout::wide, ReaderLayout::short_, ReaderLayout::compact};

// Qt adds a widget made inside a window that already stands at the end of the window's Tab chain. This
// moves the controls of such a `part` to just before `next` in that chain, where they would stand had
// `part` been made with the widgets around it; the other controls keep their order. The chain is a
// ring, as QWidget::setTabOrder() takes it: with no control before `next`, the end is that place.
void placeInTabChain(QWidget* part, QWidget* next)
{
    const auto takesFocus = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
    const auto inPart = [part](const QWidget* w) { return w == part || part->isAncestorOf(w); };
    QWidget* before = next->previousInFocusChain();
    while (before != next && (inPart(before) || !takesFocus(before)))
        before = before->previousInFocusChain();
    QWidget* window = part->window();
    QList<QWidget*> controls;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (inPart(w) && takesFocus(w))
            controls << w;
    }
    for (QWidget* control : controls) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
}

} // namespace

// The message body: selectable plain text, 4 px between lines, as tall as its text at the width given.
class ReaderBody : public QTextEdit
{
public:
    explicit ReaderBody(QWidget* parent) : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("readerBody"));
        setReadOnly(true);
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFont(DS::Font::body());
        document()->setDocumentMargin(0);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMaximumWidth(640);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet(QString());
        // The text and highlight colours live in the document: they are set again whenever the
        // appearance changes, or the body would keep the other appearance's text colour.
        connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, &ReaderBody::restyle);
    }

    // Shows the item's body with the reason's quotation highlighted. The same text and quotation
    // again change nothing, so a selection in the body survives a correction of the item.
    void showItem(const WorkItem& item)
    {
        const auto quote = FlowPresentation::quoteRange(item.body, item.urgencyReason.sourceQuote);
        if (m_shown && item.body == m_text && quote == m_quote)
            return;
        m_shown = true;
        m_text = item.body;
        setPlainText(item.body);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(spacing);
        m_quote = quote;
        restyle();
        updateGeometry();
    }

    // Colours the whole text, then the reason's quotation, from the tokens of the current appearance.
    void restyle()
    {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextCharFormat colour;
        colour.setForeground(DS::Palette::text());
        all.setCharFormat(colour); // drops the previous highlight as well
        if (m_quote) {
            QTextCursor quote(document());
            quote.setPosition(int(m_quote->first));
            quote.setPosition(int(m_quote->first + m_quote->second), QTextCursor::KeepAnchor);
            QColor fill = DS::Palette::medium();
            fill.setAlphaF(fill.alphaF() * 0.22);
            QTextCharFormat highlight;
            highlight.setBackground(fill);
            quote.mergeCharFormat(highlight);
        }
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextDocument* copy = document()->clone();
        copy->setTextWidth(std::min(width, 640));
        const int height = qCeil(copy->size().height());
        delete copy;
        return height;
    }
    QSize sizeHint() const override { return QSize(640, heightForWidth(640)); }
    QSize minimumSizeHint() const override { return QSize(100, 20); }

private:
    bool m_shown = false;
    QString m_text;
    std::optional<QPair<qsizetype, qsizetype>> m_quote;
};

// --- action bar

ReaderActionBar::ReaderActionBar(FlowModel* flow, FlowActions actions, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("readerActions"));
    for (int i = 0; i < 3; ++i)
        m_rows[i] = build(layouts[i]);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    choose();
}

ReaderActionBar::Row ReaderActionBar::build(ReaderLayout layout)
{
    Row row{layout};
    row.container = new QWidget(this);
    row.container->setObjectName(layout == ReaderLayout::wide     ? QStringLiteral("readerActionsWide")
                                 : layout == ReaderLayout::short_ ? QStringLiteral("readerActionsShort")
                                                                  : QStringLiteral("readerActionsCompact"));
    auto* line = new QHBoxLayout(row.container);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DS::Space::s);

    // The reply's title depends on the layout alone; the chevron's help names the remembered type.
    const FlowPresentation::ReaderTitles titles = FlowPresentation::readerTitles(layout, WorkState::toDecide);
    row.reply = new DS::DSSplitButton(titles.reply, QStringLiteral("sparkles"), false, true, QString(),
                                      row.container);
    row.reply->setObjectName(QStringLiteral("readerReply"));
    row.reply->setPillShowsSymbol(true);
    row.reply->menu()->addSection(tr("Type de réponse"));
    for (ReplyIntent intent : ReplyIntents::allCases()) {
        row.reply->menu()->addAction(FlowPresentation::replyEntryTitle(intent), row.container,
                                     [this, intent] { m_actions.requestReply(intent, m_item.id); });
    }
    connect(row.reply, &DS::DSSplitButton::triggered, row.container, [this] {
        // The type remembered at the moment of the click.
        if (m_flow)
            m_actions.requestReply(m_flow->replies()->batchIntent(), m_item.id);
    });
    line->addWidget(row.reply);

    if (layout != ReaderLayout::compact) {
        const DS::DSButtonStyle secondary{DS::DSButtonKind::secondary, false};
        row.done = new DS::DSButton(QString(), secondary, row.container);
        row.done->setObjectName(QStringLiteral("readerDone"));
        connect(row.done, &QAbstractButton::clicked, row.container,
                [this] { m_actions.moveTo({m_item.id}, FlowPresentation::toggledDone(m_item.state)); });
        line->addWidget(row.done);
        row.wait = new DS::DSButton(QString(), secondary, row.container);
        row.wait->setObjectName(QStringLiteral("readerWait"));
        connect(row.wait, &QAbstractButton::clicked, row.container,
                [this] { m_actions.moveTo({m_item.id}, FlowPresentation::toggledWait(m_item.state)); });
        line->addWidget(row.wait);
    }
    row.more =
        new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Plus d'actions")),
                             QStringLiteral("ellipsis"), DS::DSButtonKind::icon, false, true, row.container);
    row.more->setObjectName(QStringLiteral("readerMore"));
    line->addWidget(row.more);
    line->addStretch(1);
    return row;
}

void ReaderActionBar::showItem(const WorkItem& item, ReplyIntent intent)
{
    m_item = item;
    for (Row& row : m_rows)
        showItemIn(row, intent);
    updateGeometry();
    choose();
}

void ReaderActionBar::showItemIn(Row& row, ReplyIntent intent)
{
    const FlowPresentation::ReaderTitles titles = FlowPresentation::readerTitles(row.layout, m_item.state);
    const QString choose = DS::chooseMenuText(FlowPresentation::replyMenuTitle(intent));
    row.reply->menuButton()->setToolTip(choose);
    row.reply->menuButton()->setAccessibleName(choose);
    const bool notAnalysed = m_item.processing.isNotAnalysed();
    row.reply->setEnabled(!notAnalysed);
    row.reply->setToolTip(notAnalysed ? tr("Disponible après l'analyse IA du message") : QString());

    if (row.done) {
        row.done->setText(titles.done);
        row.done->setSymbol(titles.doneSymbol);
        row.done->setToolTip(titles.doneHelp);
    }
    if (row.wait) {
        // A done item has no waiting button.
        row.wait->setVisible(!titles.wait.isEmpty());
        row.wait->setText(titles.wait);
        row.wait->setSymbol(titles.waitSymbol);
        row.wait->setToolTip(titles.waitHelp);
    }
    DS::emptyMenu(row.more->menu());
    ReaderPane::fillMoreMenu(row.more->menu(), m_flow, m_item, m_actions,
                             row.layout == ReaderLayout::compact);
}

void ReaderActionBar::choose()
{
    // The first layout whose natural width fits; the last one otherwise.
    int shown = 2;
    for (int i = 0; i < 2; ++i) {
        if (m_rows[i].container->sizeHint().width() <= width()) {
            shown = i;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        m_rows[i].container->setVisible(i == shown);
        m_rows[i].container->setGeometry(rect());
    }
}

void ReaderActionBar::resizeEvent(QResizeEvent*)
{
    choose();
}

QSize ReaderActionBar::sizeHint() const
{
    return m_rows[0].container->sizeHint();
}

QSize ReaderActionBar::minimumSizeHint() const
{
    return QSize(m_rows[2].container->sizeHint().width(), m_rows[0].container->sizeHint().height());
}

// --- menus

void ReaderPane::fillPriorityMenu(QMenu* menu, FlowModel* flow, const WorkItem& item)
{
    QMenu* picker = menu->addMenu(tr("Modifier la priorité"));
    auto* group = new QActionGroup(picker);
    QPointer<FlowModel> guard(flow);
    const QString id = item.id;
    for (Urgency urgency : Urgencies::allCases()) {
        QAction* a =
            picker->addAction(FlowPresentation::urgencyChoiceTitle(urgency), picker, [guard, id, urgency] {
                if (guard)
                    guard->correctUrgency(id, urgency);
            });
        a->setCheckable(true);
        a->setChecked(item.urgency == urgency);
        group->addAction(a);
    }
}

void ReaderPane::fillMoreMenu(QMenu* menu, FlowModel* flow, const WorkItem& item, const FlowActions& actions,
                              bool includesStates)
{
    const QString id = item.id;
    const WorkState state = item.state;
    if (includesStates) {
        menu->addAction(state == WorkState::done ? tr("Rouvrir") : tr("Marquer traité"), menu,
                        [actions, id, state] { actions.moveTo({id}, FlowPresentation::toggledDone(state)); });
        if (state != WorkState::done) {
            menu->addAction(
                state == WorkState::waiting ? tr("Remettre à traiter") : tr("Mettre en attente"), menu,
                [actions, id, state] { actions.moveTo({id}, FlowPresentation::toggledWait(state)); });
        }
        menu->addSeparator();
    }
    fillPriorityMenu(menu, flow, item);
    if (!item.dossier.confirmed && !item.dossier.candidates.isEmpty()) {
        QMenu* confirm = menu->addMenu(tr("Confirmer le dossier"));
        QPointer<FlowModel> guard(flow);
        for (const QString& name : item.dossier.candidates) {
            confirm->addAction(DS::actionText(name), confirm, [guard, id, name] {
                if (guard)
                    guard->confirmDossier(id, name);
            });
        }
    }
    menu->addSeparator();
    const QString summary = item.summary;
    menu->addAction(tr("Copier le résumé"), menu, [summary] {
        // The summary as plain text and nothing else, replacing what the clipboard held.
        auto* data = new QMimeData;
        data->setText(summary);
        QGuiApplication::clipboard()->setMimeData(data);
    });
}

// --- pane

ReaderPane::ReaderPane(FlowModel* flow, FlowActions actions, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reader"));
    m_stack = new QStackedLayout(this);
    m_empty = new DS::DSEmptyState(
        QStringLiteral("envelope.open"), tr("Sélectionnez un message"),
        tr("Sa priorité, la raison de cette priorité et l'action proposée s'affichent ici."), this);
    m_empty->setObjectName(QStringLiteral("readerEmpty"));
    m_stack->addWidget(m_empty);
    m_content = buildContent();
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_empty);
    connect(flow, &FlowModel::itemsChanged, this, &ReaderPane::refresh);
    connect(flow->replies(), &FlowReplies::batchIntentChanged, this, &ReaderPane::refresh);
    for (auto signal :
         {&FlowFilters::focusedIDChanged, &FlowFilters::queueChanged, &FlowFilters::natureFilterChanged,
          &FlowFilters::actionFilterChanged, &FlowFilters::priorityFilterChanged,
          &FlowFilters::dossierFilterChanged, &FlowFilters::searchTextChanged})
        connect(flow->filters(), signal, this, &ReaderPane::refresh);
    refresh();
}

void ReaderPane::refresh()
{
    // While the list shows no message (an empty queue, filters that match nothing) the reader is
    // empty as well; the focus is kept and comes back with the messages.
    const bool listShowsNothing =
        m_flow && m_flow->filters()->countAtLevel(m_flow->filters()->priorityFilter()) == 0;
    const std::optional<WorkItem> item =
        m_flow && !listShowsNothing ? m_flow->filters()->focused() : std::nullopt;
    const std::optional<ReplyIntent> intent =
        m_flow ? std::optional<ReplyIntent>(m_flow->replies()->batchIntent()) : std::nullopt;
    if (item == m_item && intent == m_intent)
        return;
    // The same message changed (a correction, a confirmed dossier, its analysis): the page stays where
    // the user scrolled it. Another message starts at the top.
    const bool sameMessage = item && m_item && item->id == m_item->id;
    m_item = item;
    m_intent = intent;
    if (!item || !intent) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    showItem(*item, *intent);
    if (!sameMessage)
        m_scroll->verticalScrollBar()->setValue(0);
    m_stack->setCurrentWidget(m_content);
}

void ReaderPane::showItem(const WorkItem& item, ReplyIntent intent)
{
    if (!m_bar)
        buildItemControls();
    m_bar->showItem(item, intent);
    m_subject->setText(item.subject);
    m_senderName->setText(item.senderName);
    // The name gives way only after the address has: it keeps its natural width up to a share of a
    // narrow pane, below which both end in "…".
    constexpr int nameShare = 120;
    // Measured with the floor of the name shown before lifted: a selectable label counts its minimum
    // width in its size hint, so a longer name's width would otherwise stay.
    m_senderName->setMinimumWidth(1);
    m_senderName->setMinimumWidth(std::min(m_senderName->sizeHint().width(), nameShare));
    m_senderAddress->setText(QStringLiteral("<") + item.senderAddress + QStringLiteral(">"));
    m_replyTo->setText(item.replyTo.isEmpty() ? QString() : tr("Réponse adressée à %1").arg(item.replyTo));
    m_replyTo->setVisible(!item.replyTo.isEmpty());
    m_meta->setText(FlowPresentation::readerMetaLine(item));
    m_panel->showItem(item);
    m_body->showItem(item);
}

// The page of a message, built once: the header (action bar, subject, sender line) over a line, then
// the scrolling analysis block and body. showItem() puts an item's contents in it. The controls are
// made in the order they show, which is the order Tab walks them; the action bar and the analysis
// block come with the first message (buildItemControls()).
QWidget* ReaderPane::buildContent()
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(content));
    column->addWidget(new DS::DSDivider(content));
    column->addWidget(buildScroller(content), 1);
    return content;
}

// The subject and the sender line, under the action bar once it is built.
QWidget* ReaderPane::buildHeader(QWidget* content)
{
    auto* header = new QWidget(content);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(DS::Space::xxl, DS::Space::l, DS::Space::xxl, DS::Space::l);
    headerColumn->setSpacing(DS::Space::l);
    m_headerColumn = headerColumn;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(DS::Space::s);
    m_subject = DS::label(QString(), Token::text, DS::Font::title(),
                          DS::LabelTrait::wraps | DS::LabelTrait::selectable, header);
    m_subject->setObjectName(QStringLiteral("readerSubject"));
    titles->addWidget(m_subject);

    // Sender line: name and address, the reply-to address when there is one, account, date and state.
    auto* sender = new QVBoxLayout;
    sender->setSpacing(DS::Space::xxs);
    // Every line is one line: a narrow reader elides its end rather than widening the pane.
    constexpr DS::LabelTraits oneLine = DS::LabelTrait::selectable | DS::LabelTrait::cut;
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(DS::Space::xs);
    m_senderName = DS::label(QString(), Token::text, DS::Font::strong(), oneLine, header);
    m_senderName->setObjectName(QStringLiteral("readerSenderName"));
    m_senderAddress = DS::label(QString(), Token::textSecondary, DS::Font::secondary(), oneLine, header);
    m_senderAddress->setObjectName(QStringLiteral("readerSenderAddress"));
    // Name and address keep their natural widths while they fit and shrink when they do not.
    for (QLabel* part : {static_cast<QLabel*>(m_senderName), static_cast<QLabel*>(m_senderAddress)}) {
        part->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        nameRow->addWidget(part);
    }
    nameRow->addStretch(1);
    sender->addLayout(nameRow);
    m_replyTo = DS::label(QString(), Token::textSecondary, DS::Font::secondary(), oneLine, header);
    m_replyTo->setObjectName(QStringLiteral("readerReplyTo"));
    m_replyTo->setVisible(false);
    sender->addWidget(m_replyTo);
    m_meta = DS::label(QString(), Token::textTertiary, DS::Font::meta(), oneLine, header);
    m_meta->setObjectName(QStringLiteral("readerMeta"));
    sender->addWidget(m_meta);
    titles->addLayout(sender);
    headerColumn->addLayout(titles);
    return header;
}

// The scrolling part: the analysis block once it is built, a line and the body.
QScrollArea* ReaderPane::buildScroller(QWidget* content)
{
    m_scroll = new QScrollArea(content);
    DS::setUpPageScroller(m_scroll);
    auto* inner = new QWidget(m_scroll);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(DS::Space::xxl, 0, DS::Space::xxl, 0);
    innerColumn->setSpacing(0);
    m_scrolledColumn = innerColumn;
    innerColumn->addWidget(new DS::DSDivider(inner));
    innerColumn->addSpacing(DS::Space::xl);
    m_body = new ReaderBody(inner);
    innerColumn->addWidget(m_body, 0, Qt::AlignLeft);
    innerColumn->addSpacing(DS::Space::xl);
    innerColumn->addStretch(1);
    m_scroll->setWidget(inner);
    inner->setAutoFillBackground(false);
    return m_scroll;
}

// The action bar above the subject and the analysis block above the body, built for the first message
// shown: most of what they cost is laying out texts that a start showing no message never draws.
void ReaderPane::buildItemControls()
{
    m_bar = new ReaderActionBar(m_flow, m_actions, m_subject->parentWidget());
    m_headerColumn->insertWidget(0, m_bar);
    placeInTabChain(m_bar, m_subject);

    QPointer<FlowModel> flow(m_flow);
    m_panel = new AnalysisPanel(
        m_flow, [flow](QMenu* menu, const WorkItem& item) { fillPriorityMenu(menu, flow, item); },
        m_body->parentWidget());
    m_scrolledColumn->insertWidget(0, m_panel);
    placeInTabChain(m_panel, m_body);
}

void ReaderPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::Palette::background());
}

} // namespace Corvelle
