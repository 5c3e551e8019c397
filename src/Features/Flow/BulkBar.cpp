/*
 * Offers batch actions on the ticked messages that are visible, through two rows of the same
 * controls built once, one wide and one compact. Changes in the items, the filters or the batch
 * intent all lead to refresh(), which rewrites the texts of both rows and then calls
 * chooseLayout() to show the one that fits. Replies and moves go out through m_actions, while
 * ticking and unticking write the selection straight to the model's filters. The shadow is a
 * separate widget that has to be larger than the bar.
 */
#include "Features/Flow/BulkBar.h"

#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSet>

namespace Corvelle {

// flow must not be null here, since its signals are connected directly; later uses test m_flow
// because the model may be destroyed before the bar. Both rows have to exist before refresh(),
// which writes to both.
BulkBar::BulkBar(FlowModel* flow, FlowActions actions, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("bulkBar"));
    setFixedHeight(barHeight);
    m_wide = buildLayout(true);
    m_compact = buildLayout(false);
    connect(flow, &FlowModel::itemsChanged, this, &BulkBar::refresh);
    connect(flow->replies(), &FlowReplies::batchIntentChanged, this, &BulkBar::refresh);
    // A filter change can hide or reveal ticked messages without changing the selection, so it has
    // to update the count too. The braced list needs one common pointer type: a signal with
    // different parameters would not compile in it.
    for (auto signal :
         {&FlowFilters::selectionChanged, &FlowFilters::queueChanged, &FlowFilters::natureFilterChanged,
          &FlowFilters::actionFilterChanged, &FlowFilters::priorityFilterChanged,
          &FlowFilters::dossierFilterChanged, &FlowFilters::searchTextChanged})
        connect(flow->filters(), signal, this, &BulkBar::refresh);
    refresh();
}

BulkBar::Layout BulkBar::buildLayout(bool wide)
{
    Layout layout;
    // The bar has no layout of its own, so chooseLayout() sets this row's geometry by hand.
    layout.row = new QWidget(this);
    layout.row->setObjectName(wide ? QStringLiteral("bulkWide") : QStringLiteral("bulkCompact"));
    auto* row = new QHBoxLayout(layout.row);
    row->setContentsMargins(DS::Space::m, 0, DS::Space::m, 0);
    row->setSpacing(DS::Space::s);

    layout.count = DS::label(QString(), DS::Palette::Token::text, DS::Font::strong(), {}, layout.row);
    layout.count->setContentsMargins(DS::Space::xs, 0, DS::Space::xs, 0);
    layout.count->setObjectName(QStringLiteral("bulkCount"));
    row->addWidget(layout.count);

    const QString title = wide ? QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Rédiger avec l'IA"))
                               : QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Rédiger"));
    layout.reply =
        new DS::DSSplitButton(title, QStringLiteral("sparkles"), true, false, QString(), layout.row);
    layout.reply->setObjectName(QStringLiteral("bulkReply"));
    layout.reply->menu()->addSection(tr("Une réponse séparée par message"));
    for (ReplyIntent intent : ReplyIntents::allCases()) {
        // An entry asks for its own intent, captured by value, whereas the main part of the button
        // below uses the model's batch intent.
        layout.reply->menu()->addAction(FlowPresentation::replyEntryTitle(intent), this,
                                        [this, intent] { m_actions.requestReplies(intent); });
    }
    // The intent is read at the click, so the button follows the latest one without being
    // connected again.
    connect(layout.reply, &DS::DSSplitButton::triggered, this, [this] {
        if (m_flow)
            m_actions.requestReplies(m_flow->replies()->batchIntent());
    });
    row->addWidget(layout.reply);

    const QString classify = QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Classer"));
    // The wide layout shows the word alone, the compact one the symbol alone.
    std::optional<QString> symbol;
    if (!wide)
        symbol = QStringLiteral("tray.and.arrow.down");
    auto* classifyButton =
        new DS::DSMenuButton(classify, symbol, DS::DSButtonKind::ghost, true, !wide, layout.row);
    classifyButton->setObjectName(QStringLiteral("bulkState"));
    // tickedIds() runs when the entry is chosen, not when the menu is built, so the move applies
    // to the messages ticked at that moment.
    const auto addMove = [this, classifyButton](const QString& text, WorkState state) {
        classifyButton->menu()->addAction(text, this,
                                          [this, state] { m_actions.moveTo(tickedIds(), state); });
    };
    addMove(tr("Mettre en attente"), WorkState::waiting);
    addMove(tr("Marquer traité"), WorkState::done);
    addMove(tr("Remettre à traiter"), WorkState::toDecide);
    row->addWidget(classifyButton);

    auto* more =
        new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Plus d'actions groupées")),
                             QStringLiteral("ellipsis"), DS::DSButtonKind::icon, true, true, layout.row);
    more->setObjectName(QStringLiteral("bulkMore"));
    more->menu()->addAction(tr("Tout cocher dans la vue"), this, [this] {
        if (!m_flow)
            return;
        // Starts from the current selection, so messages ticked outside the view stay ticked: with
        // A and B ticked and B and C in view, the result is A, B and C.
        QSet<QString> ids = m_flow->filters()->selection();
        for (const WorkItem& item : m_flow->filters()->filteredItems(true))
            ids.insert(item.id);
        m_flow->filters()->setSelection(ids);
    });
    // Clears the whole selection, including ticked messages that the filters currently hide.
    more->menu()->addAction(tr("Tout décocher"), this, [this] {
        if (m_flow)
            m_flow->filters()->setSelection({});
    });
    row->addWidget(more);
    row->addSpacing(DS::Space::xs);
    // Takes the spare width, which pushes the untick button to the right end.
    row->addStretch(1);

    auto* untick =
        new DS::DSIconButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Tout décocher (Échap)")),
                             QStringLiteral("xmark"), true, layout.row);
    untick->setObjectName(QStringLiteral("bulkUntick"));
    connect(untick, &QAbstractButton::clicked, this, [this] {
        if (m_flow)
            m_flow->filters()->setSelection({});
    });
    row->addWidget(untick);
    return layout;
}

// Empty when the model is gone. Ticked messages hidden by a filter are left out, so a batch move
// cannot touch what the user does not see.
QStringList BulkBar::tickedIds() const
{
    QStringList ids;
    if (!m_flow)
        return ids;
    for (const WorkItem& item : m_flow->filters()->checkedVisible())
        ids << item.id;
    return ids;
}

void BulkBar::refresh()
{
    if (!m_flow)
        return;
    const int count = int(m_flow->filters()->checkedVisible().size());
    const QString menuTitle = FlowPresentation::replyMenuTitle(m_flow->replies()->batchIntent());
    // The hidden row is updated too: chooseLayout() measures the wide row even while the compact
    // one is shown, and a stale count would give a wrong width.
    for (Layout* layout : {&m_wide, &m_compact}) {
        layout->count->setText(FlowPresentation::bulkCountText(count, layout == &m_wide));
        QAbstractButton* chevron = layout->reply->menuButton();
        chevron->setToolTip(DS::chooseMenuText(menuTitle));
        chevron->setAccessibleName(DS::chooseMenuText(menuTitle));
    }
    setAccessibleName(tr("Actions groupées, %1 messages cochés").arg(count));
    // Last, because the new count may have changed the wide row's width.
    chooseLayout();
}

void BulkBar::chooseLayout()
{
    // The wide layout when its natural width fits, else the compact one.
    const bool wide = m_wide.row->sizeHint().width() <= width();
    m_wide.row->setVisible(wide);
    m_compact.row->setVisible(!wide);
    m_wide.row->setGeometry(rect());
    m_compact.row->setGeometry(rect());
}

// Prefers the wide row, while minimumSizeHint() accepts the compact one. The gap between the two
// lets a parent layout shrink the bar far enough for chooseLayout() to switch.
QSize BulkBar::sizeHint() const
{
    return QSize(m_wide.row->sizeHint().width(), barHeight);
}

QSize BulkBar::minimumSizeHint() const
{
    return QSize(m_compact.row->sizeHint().width(), barHeight);
}

void BulkBar::resizeEvent(QResizeEvent*)
{
    chooseLayout();
}

void BulkBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-px pen is centred on its path, so the half-pixel inset makes the border cover whole
    // pixels inside the widget: at a width of 400 the path runs from 0.5 to 399.5 and the line
    // fills the first and last pixel columns.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 8, 8);
    p.fillPath(path, DS::Palette::raised());
    p.setPen(QPen(DS::Palette::line(), 1));
    p.drawPath(path);
}

BulkBarShadow::BulkBarShadow(QWidget* parent) : QWidget(parent)
{
    // Lets clicks on the shadow reach the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BulkBarShadow::paintEvent(QPaintEvent*)
{
    // Black at 12 % spread over a 12-px blur, 4 px down: concentric rounded shapes whose opacities add up.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget must extend past the bar by `margin` on each side. The 16 px just hold the 12-px
    // spread plus the 4-px shift: the lowest shape ends exactly at the widget's bottom edge.
    const QRectF bar = QRectF(rect()).adjusted(margin, margin, -margin, -margin).translated(0, 4);
    constexpr int steps = 12;
    // Each shape is 1 px smaller per side than the one before, so the middle receives all 12
    // layers and the outermost ring only one, which makes the fade. The radius grows with i to
    // keep the corners concentric.
    for (int i = steps; i >= 1; --i) {
        QPainterPath path;
        path.addRoundedRect(bar.adjusted(-i, -i, i, i), 8 + i, 8 + i);
        // The alpha per layer is 255 × 0.12 / 12 = 2.55, rounded to 3. Changing the number of
        // steps changes this rounding, and with it the total darkness.
        p.fillPath(path, QColor(0, 0, 0, qRound(255 * 0.12 / steps)));
    }
}

} // namespace Corvelle
