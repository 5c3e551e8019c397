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
        colour.setForeground(DS::Palette::text(this));
        all.setCharFormat(colour); // drops the previous highlight as well
        if (m_quote) {
            QTextCursor quote(document());
            quote.setPosition(int(m_quote->first));
            quote.setPosition(int(m_quote->first + m_quote->second), QTextCursor::KeepAnchor);
            QColor fill = DS::Palette::medium(this);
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

protected:
    void changeEvent(QEvent* event) override
    {
        QTextEdit::changeEvent(event);
        // A window forced into one appearance changes the palette without a theme signal.
        if (event->type() == QEvent::PaletteChange)
            restyle();
    }

private:
    bool m_shown = false;
    QString m_text;
    std::optional<QPair<qsizetype, qsizetype>> m_quote;
};

// --- action bar

ReaderActionBar::ReaderActionBar(FlowModel* flow, const WorkItem& item, const FlowActions& actions,
                                 QWidget* parent)
    : QWidget(parent), m_flow(flow), m_item(item), m_actions(actions)
{
    setObjectName(QStringLiteral("readerActions"));
    for (int i = 0; i < 3; ++i)
        m_rows[i] = build(layouts[i]);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    choose();
}

QWidget* ReaderActionBar::build(ReaderLayout layout)
{
    const FlowPresentation::ReaderTitles titles = FlowPresentation::readerTitles(layout, m_item.state);
    const QString id = m_item.id;
    const WorkState state = m_item.state;
    const FlowActions actions = m_actions;
    auto* container = new QWidget(this);
    container->setObjectName(layout == ReaderLayout::wide     ? QStringLiteral("readerActionsWide")
                             : layout == ReaderLayout::short_ ? QStringLiteral("readerActionsShort")
                                                              : QStringLiteral("readerActionsCompact"));
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DS::Space::s);

    const QString menuTitle =
        m_flow ? FlowPresentation::replyMenuTitle(m_flow->replies()->batchIntent()) : QString();
    auto* reply =
        new DS::DSSplitButton(titles.reply, QStringLiteral("sparkles"), false, true, menuTitle, container);
    reply->setObjectName(QStringLiteral("readerReply"));
    reply->setPillShowsSymbol(true);
    reply->menu()->addSection(tr("Type de réponse"));
    for (ReplyIntent intent : ReplyIntents::allCases()) {
        reply->menu()->addAction(FlowPresentation::replyEntryTitle(intent), container,
                                 [actions, intent, id] { actions.requestReply(intent, id); });
    }
    QPointer<FlowModel> guard(m_flow);
    connect(reply, &DS::DSSplitButton::triggered, container, [guard, actions, id] {
        // The type remembered at the moment of the click.
        if (guard)
            actions.requestReply(guard->replies()->batchIntent(), id);
    });
    if (m_item.processing.isNotAnalysed()) {
        reply->setEnabled(false);
        reply->setToolTip(tr("Disponible après l'analyse IA du message"));
    }
    row->addWidget(reply);

    const DS::DSButtonStyle secondary{DS::DSButtonKind::secondary, false};
    if (!titles.done.isEmpty()) {
        auto* done = new DS::DSButton(titles.done, secondary, container);
        done->setObjectName(QStringLiteral("readerDone"));
        done->setSymbol(titles.doneSymbol);
        done->setToolTip(titles.doneHelp);
        connect(done, &QAbstractButton::clicked, container,
                [actions, id, state] { actions.moveTo({id}, FlowPresentation::toggledDone(state)); });
        row->addWidget(done);
    }
    if (!titles.wait.isEmpty()) {
        auto* wait = new DS::DSButton(titles.wait, secondary, container);
        wait->setObjectName(QStringLiteral("readerWait"));
        wait->setSymbol(titles.waitSymbol);
        wait->setToolTip(titles.waitHelp);
        connect(wait, &QAbstractButton::clicked, container,
                [actions, id, state] { actions.moveTo({id}, FlowPresentation::toggledWait(state)); });
        row->addWidget(wait);
    }
    auto* more =
        new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Plus d'actions")),
                             QStringLiteral("ellipsis"), DS::DSButtonKind::icon, false, true, container);
    more->setObjectName(QStringLiteral("readerMore"));
    ReaderPane::fillMoreMenu(more->menu(), m_flow, m_item, m_actions, layout == ReaderLayout::compact);
    row->addWidget(more);
    row->addStretch(1);
    return container;
}

void ReaderActionBar::choose()
{
    // The first layout whose natural width fits; the last one otherwise.
    int shown = 2;
    for (int i = 0; i < 2; ++i) {
        if (m_rows[i]->sizeHint().width() <= width()) {
            shown = i;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        m_rows[i]->setVisible(i == shown);
        m_rows[i]->setGeometry(rect());
    }
}

void ReaderActionBar::resizeEvent(QResizeEvent*)
{
    choose();
}

QSize ReaderActionBar::sizeHint() const
{
    return QSize(m_rows[0]->sizeHint().width(), m_rows[0]->sizeHint().height());
}

QSize ReaderActionBar::minimumSizeHint() const
{
    return QSize(m_rows[2]->sizeHint().width(), m_rows[0]->sizeHint().height());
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
    if (item == m_item && intent == m_intent && (m_bar || !item))
        return;
    // The same message changed (a correction, a confirmed dossier, its analysis): the page stays where
    // the user scrolled it. Another message starts at the top.
    const bool sameMessage = item && m_item && item->id == m_item->id;
    m_item = item;
    m_intent = intent;
    if (!item) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    showItem(*item);
    if (!sameMessage)
        m_scroll->verticalScrollBar()->setValue(0);
    m_stack->setCurrentWidget(m_content);
}

void ReaderPane::showItem(const WorkItem& item)
{
    // The action bar and the analysis block hold the item they act on: each is replaced where it
    // stands. The old ones go later, as one of their own menus may be what changed the item.
    auto* bar = new ReaderActionBar(m_flow, item, m_actions, m_header);
    if (m_bar) {
        delete m_headerColumn->replaceWidget(m_bar, bar);
        m_bar->hide();
        m_bar->deleteLater();
    } else {
        m_headerColumn->insertWidget(0, bar);
    }
    m_bar = bar;

    m_subject->setText(item.subject);
    m_senderName->setText(item.senderName);
    // The name gives way only after the address has: it keeps its natural width up to a share of a
    // narrow pane, below which both end in "…".
    constexpr int nameShare = 120;
    m_senderName->setMinimumWidth(std::min(m_senderName->sizeHint().width(), nameShare));
    m_senderAddress->setText(QStringLiteral("<") + item.senderAddress + QStringLiteral(">"));
    m_replyTo->setText(item.replyTo.isEmpty() ? QString() : tr("Réponse adressée à %1").arg(item.replyTo));
    m_replyTo->setVisible(!item.replyTo.isEmpty());
    m_meta->setText(FlowPresentation::readerMetaLine(item));

    QPointer<FlowModel> flow(m_flow);
    auto* panel = new AnalysisPanel(
        m_flow, item, [flow, item](QMenu* menu) { fillPriorityMenu(menu, flow, item); }, m_inner);
    if (m_panel) {
        delete m_innerColumn->replaceWidget(m_panel, panel);
        m_panel->hide();
        m_panel->deleteLater();
    } else {
        m_innerColumn->insertWidget(0, panel);
    }
    m_panel = panel;
    m_body->showItem(item);
    restoreTabOrder();
}

void ReaderPane::restoreTabOrder()
{
    // A new bar and panel join the end of the window's Tab chain while the body keeps its place: the
    // page's stops are put back in the order they show, where the page's first stop stood.
    QList<QWidget*> stops;
    const auto addStops = [&stops](QWidget* root) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (w->focusPolicy() & Qt::TabFocus)
                stops << w;
        }
    };
    addStops(m_bar);
    if (m_scroll->focusPolicy() & Qt::TabFocus)
        stops << m_scroll;
    addStops(m_panel);
    stops << m_body;
    // The stop before the page: the nearest one behind the body that lies outside the pane (the old bar
    // and panel, waiting for their deletion, are passed over).
    QWidget* before = nullptr;
    for (QWidget* w = m_body->previousInFocusChain(); w && w != m_body; w = w->previousInFocusChain()) {
        if (w != this && !isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
            before = w;
            break;
        }
    }
    if (before)
        stops.prepend(before);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

// The page of a message, built once: the header (action bar, subject, sender line) over a line, then
// the scrolling analysis block and body. showItem() puts an item's contents in it.
QWidget* ReaderPane::buildContent()
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(content);
    m_headerColumn = new QVBoxLayout(m_header);
    m_headerColumn->setContentsMargins(DS::Space::xxl, DS::Space::l, DS::Space::xxl, DS::Space::l);
    m_headerColumn->setSpacing(DS::Space::l);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(DS::Space::s);
    m_subject = DS::label(QString(), Token::text, DS::Font::title(),
                          DS::LabelTrait::wraps | DS::LabelTrait::selectable, m_header);
    m_subject->setObjectName(QStringLiteral("readerSubject"));
    titles->addWidget(m_subject);

    // Sender line: name and address, the reply-to address when there is one, account, date and state.
    auto* sender = new QVBoxLayout;
    sender->setSpacing(DS::Space::xxs);
    // Every line is one line: a narrow reader elides its end rather than widening the pane.
    constexpr DS::LabelTraits oneLine = DS::LabelTrait::selectable | DS::LabelTrait::cut;
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(DS::Space::xs);
    m_senderName = DS::label(QString(), Token::text, DS::Font::strong(), oneLine, m_header);
    m_senderName->setObjectName(QStringLiteral("readerSenderName"));
    m_senderAddress = DS::label(QString(), Token::textSecondary, DS::Font::secondary(), oneLine, m_header);
    m_senderAddress->setObjectName(QStringLiteral("readerSenderAddress"));
    // Name and address keep their natural widths while they fit and shrink when they do not.
    for (QLabel* part : {static_cast<QLabel*>(m_senderName), static_cast<QLabel*>(m_senderAddress)}) {
        part->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        nameRow->addWidget(part);
    }
    nameRow->addStretch(1);
    sender->addLayout(nameRow);
    m_replyTo = DS::label(QString(), Token::textSecondary, DS::Font::secondary(), oneLine, m_header);
    m_replyTo->setObjectName(QStringLiteral("readerReplyTo"));
    m_replyTo->setVisible(false);
    sender->addWidget(m_replyTo);
    m_meta = DS::label(QString(), Token::textTertiary, DS::Font::meta(), oneLine, m_header);
    m_meta->setObjectName(QStringLiteral("readerMeta"));
    sender->addWidget(m_meta);
    titles->addLayout(sender);
    m_headerColumn->addLayout(titles);
    column->addWidget(m_header);
    column->addWidget(new DS::DSDivider(content));

    m_scroll = new QScrollArea(content);
    DS::setUpPageScroller(m_scroll);
    m_inner = new QWidget(m_scroll);
    m_innerColumn = new QVBoxLayout(m_inner);
    m_innerColumn->setContentsMargins(DS::Space::xxl, 0, DS::Space::xxl, 0);
    m_innerColumn->setSpacing(0);
    m_innerColumn->addWidget(new DS::DSDivider(m_inner));
    m_innerColumn->addSpacing(DS::Space::xl);
    m_body = new ReaderBody(m_inner);
    m_innerColumn->addWidget(m_body, 0, Qt::AlignLeft);
    m_innerColumn->addSpacing(DS::Space::xl);
    m_innerColumn->addStretch(1);
    m_scroll->setWidget(m_inner);
    m_inner->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    return content;
}

void ReaderPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::Palette::background(this));
}

} // namespace Corvelle
