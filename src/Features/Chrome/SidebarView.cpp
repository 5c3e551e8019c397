/*
 * Draws the sidebar column: a destination list that also takes drops, above a footer with the
 * user's name and the settings button. During a drag the list turns the pointer's position into a
 * queue and reports it to the navigation model, whose change returns through the SidebarModel as a
 * row highlight. A drop goes to SidebarModel::dropIds(), and the moved signal it emits on success
 * ends in an undo step. Colours are read while painting, so theme and window activation changes
 * need only a repaint.
 */
#include "Features/Chrome/SidebarView.h"

#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Flow/MoveUndoStep.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

// --- footer

SidebarFooterView::SidebarFooterView(QWidget* parent)
    : QWidget(parent), m_fullName(&SidebarFooterText::systemFullName),
      m_loginName(&SidebarFooterText::systemLoginName)
{
    setObjectName(QStringLiteral("sidebarFooter"));
    m_gear = new ChromeSymbolButton(QStringLiteral("gearshape"), 14, QSize(28, 28), Token::sidebarText,
                                    Token::sidebarTextInactive, this);
    m_gear->setObjectName(QStringLiteral("settingsButton"));
    m_gear->setAccessibleName(tr("Paramètres"));
    m_gear->setToolTip(tr("Paramètres (⌘,)"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(DS::Space::xl, DS::Space::l, DS::Space::xl, DS::Space::l);
    layout->setSpacing(DS::Space::m);
    // The stretch pushes the gear to the right; paintEvent() draws the avatar and name in the
    // space left free.
    layout->addStretch(1);
    layout->addWidget(m_gear);
    connect(m_gear, &QAbstractButton::clicked, this, &SidebarFooterView::settingsRequested);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Both functions must be callable, as each drawing calls them through shownName().
void SidebarFooterView::setNameSource(std::function<QString()> fullName, std::function<QString()> loginName)
{
    m_fullName = std::move(fullName);
    m_loginName = std::move(loginName);
    update();
}

QString SidebarFooterView::shownName() const
{
    return SidebarFooterText::shownName(m_fullName(), m_loginName());
}

QSize SidebarFooterView::sizeHint() const
{
    // The fixed vertical policy holds the footer to this height of 52.
    return QSize(232, 12 + 28 + 12);
}

void SidebarFooterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), DS::Palette::color(Token::sidebar));
    painter.fillRect(QRectF(0, 0, width(), 0.5), DS::Palette::color(Token::line));

    const QColor c = DS::Palette::color(SidebarLook::footerText(chromeIsInactive(this)));
    const QString name = shownName();
    const QRectF avatar(16, (height() - 22) / 2.0, 22, 22);
    painter.setBrush(DS::Palette::color(Token::raised));
    painter.setPen(QPen(DS::Palette::color(Token::lineStrong), 0.5));
    // Inset by half the pen's width, 0.25, so the whole 0.5 outline stays inside the 22 by 22
    // square.
    painter.drawEllipse(avatar.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.setFont(DS::Font::dmSans(11, QFont::Medium));
    painter.setPen(c);
    painter.drawText(avatar, Qt::AlignCenter, SidebarFooterText::avatarLetter(name));

    painter.setFont(DS::Font::dmSans(14, QFont::Normal));
    const qreal x = avatar.right() + 8;
    // The avatar ends at 16 + 22 = 38, so the text starts at 46. With the gear at 188 it is 188 -
    // 8 - 46 = 134 wide; in a very narrow footer the width stops at 0 rather than going negative.
    const QRectF text(x, 0, std::max<qreal>(0, m_gear->geometry().left() - 8 - x), height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, int(text.width())));
}

bool SidebarFooterView::event(QEvent* event)
{
    // paintEvent() picks the text colour from the window's activation, so a change shows only
    // after a repaint. The event still goes on to QWidget.
    if (chromeActivationChanged(event) || event->type() == QEvent::PaletteChange)
        update();
    return QWidget::event(event);
}

namespace {

// The destinations list, and the drop targets.
class SidebarList : public SidebarListView
{
public:
    SidebarList(SidebarModel* model, NavigationModel* navigation, QWidget* parent)
        : SidebarListView(
              model, [model](int row) { return model->activate(row); }, parent),
          m_model(model), m_navigation(navigation)
    {
        // The column's bottom padding.
        setViewportMargins(0, 0, 0, 8);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { track(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { track(event); }

    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        // Empties m_hovered before the call, so the list no longer holds the queue while the
        // navigation model reacts.
        if (m_hovered)
            m_navigation->leaveDropTarget(*std::exchange(m_hovered, std::nullopt));
        event->accept();
    }

    void dropEvent(QDropEvent* event) override
    {
        // No leave event follows a drop, so the hover state is cleared here; the queue is worked
        // out again from the drop position.
        m_hovered.reset();
        const std::optional<WorkQueue> queue = queueAt(event->position().toPoint());
        const bool accepted = event->mimeData()->hasText() && queue &&
                              m_model->dropIds(SidebarModel::idsFromText(event->mimeData()->text()), *queue);
        // dropIds() clears the target too, but is not reached for a drop without text or off the
        // drop rows.
        m_navigation->setDropTarget(std::nullopt);
        if (accepted)
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    std::optional<WorkQueue> queueAt(const QPoint& pos) const
    {
        const QModelIndex index = indexAt(pos);
        return index.isValid() ? m_model->dropQueueAt(index.row()) : std::nullopt;
    }

    // Serves both enter and move, as QDragEnterEvent derives from QDragMoveEvent. Going from
    // waiting to done leaves waiting first, then sets done; going from waiting to a header only
    // leaves waiting and refuses the event.
    void track(QDragMoveEvent* event)
    {
        const std::optional<WorkQueue> queue =
            event->mimeData()->hasText() ? queueAt(event->position().toPoint()) : std::nullopt;
        if (m_hovered && m_hovered != queue)
            m_navigation->leaveDropTarget(*m_hovered);
        m_hovered = queue;
        if (queue) {
            m_navigation->setDropTarget(queue);
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    SidebarModel* m_model;
    NavigationModel* m_navigation;
    std::optional<WorkQueue> m_hovered;
};

} // namespace

SidebarView::SidebarView(SidebarModel* model, QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent), m_undoStack(undoStack), m_model(model)
{
    setObjectName(QStringLiteral("sidebar"));
    auto* list = new SidebarList(m_model, model->navigation(), this);
    m_list = list;
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->setDragDropMode(QAbstractItemView::DropOnly);
    // The row itself shows the target through DropHighlightRole, so Qt's own indicator is off.
    m_list->setDropIndicatorShown(false);
    m_list->setAccessibleName(tr("Barre latérale"));
    connect(m_model, &SidebarModel::moved, this, &SidebarView::moved);
    // A destination set elsewhere (a compose request, the toolbar, a shortcut) takes the keyboard's current
    // row with it: left on the old row, its focus ring reads as the old queue still chosen, and Return
    // would go back there.
    if (NavigationModel* navigation = model->navigation()) {
        connect(navigation, &NavigationModel::destinationChanged, m_list, [this, navigation] {
            const int row = m_model->rowOf(navigation->destination());
            // -1 means a destination without a visible row; the current row then stays where it
            // is.
            if (row >= 0)
                m_list->setCurrentIndex(m_model->index(row));
        });
    }

    m_footer = new SidebarFooterView(this);
    connect(m_footer, &SidebarFooterView::settingsRequested, this, &SidebarView::settingsRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_footer);
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, [this] {
        update();
        m_list->viewport()->update();
    });
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Palette::color(Token::sidebar));
}

// Connected to SidebarModel::moved, so it runs once for each accepted drop. `previous` holds the
// states from before the move, which undoing the step restores.
void SidebarView::moved(const QString& name, const FlowMoves::UndoToken& previous)
{
    // The same step as a move from the list or the reader: undo only.
    MoveUndoStep::push(m_undoStack, m_model->flow(), previous, name);
}

} // namespace Corvelle
