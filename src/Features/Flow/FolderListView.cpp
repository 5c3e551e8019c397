#include "Features/Flow/FolderListView.h"

#include "Features/Flow/FolderListModel.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/RowFill.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// A section header's text starts where the folder symbols of the rows under it start, 10 px into a row.
constexpr int folderHeaderInset = 10;

// A section header of the folder list: the title as it stands (account names and "Favoris" are never
// looked up), on the opaque background, so that the header pinned over the list hides the rows under it.
DS::TokenLabel* folderSectionHeader(const QString& title, QWidget* parent)
{
    auto* header = DS::label(title, Token::textTertiary, DS::Font::caption(), DS::LabelTrait::cut, parent);
    header->setObjectName(QStringLiteral("folderSectionHeader"));
    header->setContentsMargins(folderHeaderInset, DS::Space::s, folderHeaderInset, DS::Space::xs);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    return header;
}

// A folder row is 26 px high, inset from the list's sides; its star is a 26-px square at its right end.
constexpr int folderRowHeight = 26;
constexpr int starSize = 26;

// A folder row as drawn: inside the list's side insets, over the whole width of the viewport.
QRect drawnRow(const QRect& item, const QWidget* viewport)
{
    return QRect(DS::Space::xs, item.y(), viewport->width() - 2 * DS::Space::xs, item.height());
}

// The star of a folder row, within the drawn row's rectangle in the viewport.
QRect starRect(const QRect& row)
{
    return QRect(row.right() + 1 - starSize, row.y(), starSize, starSize);
}

// The choose half of a folder row: symbol, path, optionally the account, and the check when chosen.
void paintChooseArea(QPainter& p, const QModelIndex& index, int width, int height)
{
    const bool selected = index.data(FolderListModel::SelectedRole).toBool();
    const QColor content = selected ? DS::Palette::onAccent() : DS::Palette::text();
    const QColor symbol = selected ? DS::Palette::onAccent() : DS::Palette::textSecondary();
    const QColor account = selected ? DS::Palette::onAccent() : DS::Palette::textTertiary();
    int x = 8;
    DS::Icons::paint(p, QRectF(x + 2, (height - 14) / 2.0, 14, 14),
                     index.data(FolderListModel::SymbolRole).toString(), symbol);
    x += 18 + 6;
    const int right = width - (selected ? 28 : 8);
    const QFont body = DS::Font::body();
    const QFont meta = DS::Font::meta();
    const QString accountText = index.data(FolderListModel::ShowsAccountRole).toBool()
                                    ? index.data(FolderListModel::AccountLabelRole).toString()
                                    : QString();
    const int accountWidth = accountText.isEmpty() ? 0 : QFontMetrics(meta).horizontalAdvance(accountText);
    const int pathRoom =
        std::max(0, right - x - (accountWidth ? std::min(accountWidth, (right - x) / 3) + 8 : 0));
    p.setFont(body);
    p.setPen(content);
    const QString path = QFontMetrics(body).elidedText(index.data(FolderListModel::MailboxRole).toString(),
                                                       Qt::ElideRight, pathRoom);
    p.drawText(QRect(x, 0, pathRoom, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, path);
    if (accountWidth) {
        const int start = x + QFontMetrics(body).horizontalAdvance(path) + 8;
        p.setFont(meta);
        p.setPen(account);
        const QRect room(start, 0, std::max(0, right - start), height);
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(meta).elidedText(accountText, Qt::ElideRight, room.width()));
    }
    if (selected)
        DS::Icons::paint(p, QRectF(width - 22, (height - 12) / 2.0, 12, 12), QStringLiteral("checkmark"),
                         content);
}

// The star half: filled for a favourite, in the row's content colour when chosen.
void paintStar(QPainter& p, const QModelIndex& index)
{
    const bool selected = index.data(FolderListModel::SelectedRole).toBool();
    const bool favorite = index.data(FolderListModel::FavoriteRole).toBool();
    const QColor color = selected   ? DS::Palette::onAccent()
                         : favorite ? DS::Palette::text()
                                    : DS::Palette::textTertiary();
    DS::Icons::paint(p, QRectF(6, 6, 14, 14), favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                     color);
}

// Draws the folder list's rows: a section header as the pinned copy shows it, a folder row as the
// choose area then the star, filled in accent when chosen. Each part is painted in its own
// coordinates, as the row's parts always were.
class FolderRowDelegate : public QStyledItemDelegate
{
public:
    FolderRowDelegate(int headerHeight, FolderListView* view)
        : QStyledItemDelegate(view), m_headerHeight(headerHeight), m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const bool header =
            index.data(FolderListModel::KindRole).toInt() == int(FolderListModel::RowKind::header);
        return QSize(1, header ? m_headerHeight : folderRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* widget = m_view;
        const QRect row = drawnRow(option.rect, m_view->viewport());
        painter->save();
        if (index.data(FolderListModel::KindRole).toInt() == int(FolderListModel::RowKind::header)) {
            // As a label draws its plain text: the opaque ground, then the title inside its margins.
            painter->fillRect(row, widget->palette().brush(QPalette::Window));
            painter->setFont(DS::Font::caption());
            QPalette palette = widget->palette();
            palette.setColor(QPalette::WindowText, DS::Palette::color(Token::textTertiary));
            widget->style()->drawItemText(
                painter, row.adjusted(folderHeaderInset, DS::Space::s, -folderHeaderInset, -DS::Space::xs),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight, palette, true,
                index.data(Qt::DisplayRole).toString(), QPalette::WindowText);
            painter->restore();
            return;
        }
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.data(FolderListModel::SelectedRole).toBool())
            DS::paintRowFill(*painter, QRectF(row), 6, Token::accent);
        const QRect star = starRect(row);
        painter->save();
        painter->translate(row.topLeft());
        painter->setClipRect(QRect(0, 0, row.width() - starSize, row.height()));
        paintChooseArea(*painter, index, row.width() - starSize, row.height());
        painter->restore();
        painter->translate(star.topLeft());
        paintStar(*painter, index);
        if (index == m_view->currentIndex() && DS::showsFocusRing(m_view)) {
            // The ring stands where the keys act: around the row, or around its star alone.
            painter->translate(-star.topLeft());
            DS::paintFocusRing(*painter, QRectF(m_view->keysOnStar() ? star : row), 6, DS::allCorners,
                               index.data(FolderListModel::SelectedRole).toBool() ? DS::Palette::onAccent()
                                                                                  : DS::Palette::text());
        }
        painter->restore();
    }

private:
    int m_headerHeight;
    FolderListView* m_view;
};

} // namespace

FolderListView::FolderListView(FolderListModel* model, QWidget* parent) : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("folderList"));
    setAccessibleName(QCoreApplication::translate("Corvelle::MailReadSheet", "Dossiers de Mail"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new DS::ThinScroller(Qt::Vertical, this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Reached with Tab; a click chooses a folder and leaves the keys where they were (the search field).
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_pinned = folderSectionHeader(QStringLiteral("Favoris"), viewport());
    m_pinned->setObjectName(QStringLiteral("pinnedSectionHeader"));
    const int headerHeight = m_pinned->sizeHint().height();
    m_pinned->setText(QString());
    m_pinned->hide();
    setItemDelegate(new FolderRowDelegate(headerHeight, this));
    setModel(model);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this] { placePinned(); });
}

void FolderListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placePinned();
}

void FolderListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    placePinned();
}

void FolderListView::updateGeometries()
{
    QListView::updateGeometries();
    // The rows keep a small margin under the last one, as inside a padded page.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QRect last = rectForIndex(m_model->index(rows - 1, 0));
    verticalScrollBar()->setRange(0, std::max(0, last.bottom() + 1 + DS::Space::xs - viewport()->height()));
}

void FolderListView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = indexAt(event->position().toPoint());
    m_pressedOnStar = m_pressed.isValid() && starAt(m_pressed).contains(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void FolderListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QPersistentModelIndex pressed = m_pressed;
    const bool pressedOnStar = m_pressedOnStar;
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed.isValid() || indexAt(at) != pressed)
        return;
    // As two buttons would: the click counts where it was pressed and released.
    const bool onStar = starAt(pressed).contains(at);
    if (onStar != pressedOnStar)
        return;
    if (onStar)
        m_model->toggleFavorite(pressed.row());
    else
        m_model->choose(pressed.row());
}

QRect FolderListView::starAt(const QModelIndex& index) const
{
    return starRect(drawnRow(visualRect(index), viewport()));
}

void FolderListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (current.isValid() && !m_model->isHeader(current.row()) && plain) {
        switch (event->key()) {
        case Qt::Key_Right:
            setKeysOnStar(true);
            return;
        case Qt::Key_Left:
            setKeysOnStar(false);
            return;
        case Qt::Key_Space:
        case Qt::Key_Select:
            if (m_keysOnStar)
                toggleCurrentStar();
            else
                m_model->choose(current.row());
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On the row Return stays the window's (it reads nothing); on the star it presses the star.
            if (m_keysOnStar) {
                toggleCurrentStar();
                return;
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Moving, even where there is no row further, brings the keys back to the row.
            setKeysOnStar(false);
            break;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void FolderListView::focusOutEvent(QFocusEvent* event)
{
    // Coming back with Tab lands on the row; a window or menu passing over keeps the keys where they were.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setKeysOnStar(false);
    QListView::focusOutEvent(event);
}

void FolderListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    setKeysOnStar(false);
    QListView::currentChanged(current, previous);
}

QModelIndex FolderListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QListView::moveCursor(action, modifiers);
    if (!next.isValid() || !m_model->isHeader(next.row()))
        return next;
    // A header cannot be current, so the view would stay put (Home onto the first header): the keys go
    // on to the nearest folder beyond it, or back before it when none follows.
    const int step = action == MoveEnd ? -1 : 1;
    for (int direction : {step, -step}) {
        for (int row = next.row(); row >= 0 && row < m_model->rowCount(); row += direction) {
            if (!m_model->isHeader(row))
                return m_model->index(row, 0);
        }
    }
    return next;
}

void FolderListView::setKeysOnStar(bool onStar)
{
    if (onStar == m_keysOnStar)
        return;
    m_keysOnStar = onStar;
    if (const QRect row = visualRect(currentIndex()); !row.isNull())
        viewport()->update(QRect(0, row.y(), viewport()->width(), row.height()));
}

void FolderListView::toggleCurrentStar()
{
    const QModelIndex current = currentIndex();
    const QString account = current.data(FolderListModel::AccountRole).toString();
    const QString mailbox = current.data(FolderListModel::MailboxRole).toString();
    if (!m_model->toggleFavorite(current.row()))
        return;
    // Taking a favourite out from its row under "Favoris" removes that row: the keys go on to the same
    // folder's star in its account's section, where pressing again puts it back.
    const auto sameFolder = [&](const QModelIndex& index) {
        return index.isValid() && !m_model->isHeader(index.row()) &&
               index.data(FolderListModel::AccountRole).toString() == account &&
               index.data(FolderListModel::MailboxRole).toString() == mailbox;
    };
    if (!sameFolder(currentIndex())) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (sameFolder(m_model->index(row, 0))) {
                setCurrentIndex(m_model->index(row, 0));
                break;
            }
        }
    }
    // A star added puts a row above under "Favoris"; the row under the keys stays in view.
    scrollTo(currentIndex());
    setKeysOnStar(true);
}

bool FolderListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The star says what it does; the rest of a row has no tip.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && starAt(index).contains(help->pos()))
            QToolTip::showText(help->globalPos(), index.data(FolderListModel::StarToolTipRole).toString(),
                               viewport(), starAt(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void FolderListView::placePinned()
{
    // The section whose header has scrolled to or past the top is pinned; the next header pushes it up.
    const int top = verticalScrollBar()->value();
    int current = -1;
    int next = -1;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!m_model->isHeader(row))
            continue;
        if (rectForIndex(m_model->index(row, 0)).y() <= top) {
            current = row;
        } else {
            next = row;
            break;
        }
    }
    if (current < 0 || top <= 0) {
        m_pinned->hide();
        return;
    }
    const QModelIndex header = m_model->index(current, 0);
    m_pinned->setText(header.data(Qt::DisplayRole).toString());
    const int height = rectForIndex(header).height();
    int offset = 0;
    if (next >= 0)
        offset = std::min(0, rectForIndex(m_model->index(next, 0)).y() - top - height);
    m_pinned->setGeometry(0, offset, viewport()->width(), height);
    m_pinned->show();
    m_pinned->raise();
}

} // namespace Corvelle
