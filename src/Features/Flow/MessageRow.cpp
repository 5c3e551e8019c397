#include "Features/Flow/MessageRow.h"

#include "Features/Flow/FlowListModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/Marks.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace Corvelle {

namespace {

constexpr int leadingInset = 12;
constexpr int trailingInset = 16;
constexpr int verticalInset = 9;
constexpr int tickWidth = 16;
constexpr int tickHeight = 18;
constexpr int partSpacing = 8;
constexpr int lineSpacing = 2;
constexpr int minimumGap = 8;

QFont mediumMeta()
{
    return DS::Font::dmSans(11, QFont::Medium);
}

// The width a one-line text needs, rounded up so that eliding never cuts it.
int naturalWidth(const QString& text, const QFont& font)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// Draws `text` on one line in `rect`, elided at the right.
void drawLine(QPainter* p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft)
{
    p->setFont(font);
    p->setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    p->drawText(rect, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

} // namespace

MessageRow::MessageRow(FlowModel* flow, QObject* parent) : QStyledItemDelegate(parent), m_flow(flow) {}

int MessageRow::rowHeight()
{
    const int third = std::max(lineHeight(DS::Font::secondary()), lineHeight(DS::Font::meta()));
    return verticalInset + lineHeight(DS::Font::strong()) + lineSpacing + lineHeight(DS::Font::body()) +
           lineSpacing + third + verticalInset;
}

QRect MessageRow::tickRect(const QRect& rowRect)
{
    return QRect(rowRect.left() + leadingInset, rowRect.top() + verticalInset, tickWidth, tickHeight);
}

DS::Palette::Token MessageRow::fillToken(bool focused, bool ticked, bool hovered, bool* clear)
{
    using FlowPresentation::RowFill;
    *clear = false;
    switch (FlowPresentation::rowFill(focused, ticked, hovered)) {
    case RowFill::selected:
        return DS::Palette::Token::selected;
    case RowFill::accentSoft:
        return DS::Palette::Token::accentSoft;
    case RowFill::hover:
        return DS::Palette::Token::hover;
    case RowFill::clear:
        break;
    }
    *clear = true;
    return DS::Palette::Token::background;
}

QSize MessageRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 300, rowHeight());
}

void MessageRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* list = qobject_cast<const FlowListModel*>(index.model());
    if (!list || !m_flow)
        return;
    const WorkItem& item = list->itemAt(index.row());
    const QWidget* widget = option.widget;
    const QRect r = option.rect;
    const bool focused = m_flow->focusedID() == item.id;
    const bool ticked = m_flow->selection().contains(item.id);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    bool clear = false;
    const DS::Palette::Token fill = fillToken(focused, ticked, hovered, &clear);
    if (!clear)
        p->fillRect(r, DS::Palette::color(fill, widget));
    if (focused)
        p->fillRect(QRect(r.left(), r.top(), 2, r.height()), DS::Palette::accent(widget));
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), DS::Palette::lineFaint(widget));

    // Tick box: the check symbol when ticked, else the priority mark without its label.
    const QRectF tick(tickRect(r));
    if (ticked) {
        const QRectF symbol(tick.center().x() - 6.5, tick.center().y() - 6.5, 13, 13);
        DS::Icons::paint(*p, symbol, QStringLiteral("checkmark.square.fill"), DS::Palette::accent(widget));
    } else {
        const QRectF mark(tick.center().x() - 4, tick.center().y() - 4, 8, 8);
        p->setPen(Qt::NoPen);
        p->setBrush(DS::Palette::color(DS::priorityToken(item.priorityLevel()), widget));
        p->drawRoundedRect(mark, 2, 2);
    }

    // The three-line block.
    const int left = r.left() + leadingInset + tickWidth + partSpacing;
    const int right = r.right() + 1 - trailingInset;
    const int width = std::max(0, right - left);
    int y = r.top() + verticalInset;

    // 1. sender ... short date
    const QString date = FlowPresentation::shortDate(item.receivedLabel);
    const int strongHeight = lineHeight(DS::Font::strong());
    const int dateWidth = std::min(width, naturalWidth(date, DS::Font::meta()));
    drawLine(p, QRect(right - dateWidth, y, dateWidth, strongHeight), date, DS::Font::meta(),
             DS::Palette::textTertiary(widget), Qt::AlignRight);
    drawLine(p, QRect(left, y, std::max(0, width - dateWidth - minimumGap), strongHeight), item.senderName,
             DS::Font::strong(), DS::Palette::text(widget));
    y += strongHeight + lineSpacing;

    // 2. subject
    const int bodyHeight = lineHeight(DS::Font::body());
    drawLine(p, QRect(left, y, width, bodyHeight), item.subject, DS::Font::body(), DS::Palette::text(widget));
    y += bodyHeight + lineSpacing;

    // 3. summary ... state mark
    using Kind = FlowPresentation::StateMark::Kind;
    const FlowPresentation::StateMark mark = FlowPresentation::stateMark(item);
    const QFont markFont =
        (mark.kind == Kind::draftReady || mark.kind == Kind::failed) ? mediumMeta() : DS::Font::meta();
    DS::Palette::Token markToken = DS::Palette::Token::textTertiary;
    if (mark.kind == Kind::draftReady)
        markToken = DS::Palette::Token::ready;
    else if (mark.kind == Kind::notAnalysed)
        markToken = DS::Palette::Token::textSecondary;
    else if (mark.kind == Kind::failed)
        markToken = DS::Palette::Token::critical;
    const int thirdHeight = std::max(lineHeight(DS::Font::secondary()), lineHeight(DS::Font::meta()));
    const QFontMetrics markMetrics(markFont);
    const int markWidth = std::min(width, naturalWidth(mark.text, markFont));
    const QRect markRect(right - markWidth, y, markWidth, thirdHeight);
    drawLine(p, markRect, mark.text, markFont, DS::Palette::color(markToken, widget), Qt::AlignRight);
    if (mark.kind == Kind::notAnalysed) {
        const qreal baseline =
            markRect.top() + (markRect.height() - markMetrics.height()) / 2.0 + markMetrics.ascent();
        p->setPen(DS::DottedUnderlineRenderer::pen(DS::Palette::textSecondary(widget)));
        p->drawLine(QLineF(markRect.left(), baseline + DS::DottedUnderlineRenderer::baselineOffset,
                           markRect.right(), baseline + DS::DottedUnderlineRenderer::baselineOffset));
    }
    drawLine(p, QRect(left, y, std::max(0, width - markWidth - minimumGap), thirdHeight), item.summary,
             DS::Font::secondary(), DS::Palette::textTertiary(widget));
    p->restore();
}

void MessageRow::fillContextMenu(QMenu* menu, FlowModel* flow, const WorkItem& item,
                                 const FlowActions& actions)
{
    const QString id = item.id;
    QMenu* reply = menu->addMenu(tr("Répondre avec l'IA"));
    for (ReplyIntent intent : ReplyIntents::allCases()) {
        reply->addAction(ReplyIntents::label(intent), menu,
                         [actions, intent, id] { actions.requestReply(intent, id); });
    }
    menu->addSeparator();
    const bool done = item.state == WorkState::done;
    menu->addAction(done ? tr("Rouvrir") : tr("Marquer traité"), menu, [actions, id, done] {
        actions.moveTo({id}, done ? WorkState::toDecide : WorkState::done);
    });
    QAction* hold = menu->addAction(tr("Mettre en attente"), menu,
                                    [actions, id] { actions.moveTo({id}, WorkState::waiting); });
    hold->setEnabled(item.state != WorkState::waiting);
    menu->addSeparator();
    const bool ticked = flow->selection().contains(id);
    QPointer<FlowModel> guard(flow);
    menu->addAction(ticked ? tr("Décocher") : tr("Cocher"), menu, [guard, id] {
        if (guard)
            guard->toggleSelection(id);
    });
}

QMimeData* MessageRow::dragData(const WorkItem& item)
{
    auto* data = new QMimeData;
    data->setText(item.id);
    return data;
}

QPixmap MessageRow::dragPreview(const QString& title, const QWidget* widget)
{
    const QString hint = tr("Déposer sur un état de la barre latérale");
    const QFontMetrics strong(DS::Font::strong());
    const QFontMetrics meta(DS::Font::meta());
    const int width = 16 + std::max(strong.horizontalAdvance(title), meta.horizontalAdvance(hint));
    const int height = 16 + strong.height() + 2 + meta.height();
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(DS::roundedPath(QRectF(0, 0, width, height), 6, DS::allCorners), DS::Palette::raised(widget));
    drawLine(&p, QRect(8, 8, width - 16, strong.height()), title, DS::Font::strong(),
             DS::Palette::text(widget));
    drawLine(&p, QRect(8, 8 + strong.height() + 2, width - 16, meta.height()), hint, DS::Font::meta(),
             DS::Palette::textSecondary(widget));
    return pixmap;
}

} // namespace Corvelle
