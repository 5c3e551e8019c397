#include "Features/Flow/MailReadSheet.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/FolderListModel.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/RowFill.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Stepper.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// A section header's text starts where the folder symbols of the rows under it start, 10 px into a row.
constexpr int folderHeaderInset = 10;
// The sheet's blocks stand 10 px apart, between the m and l steps, and the folder list sits 1 px inside
// its box's edge.
constexpr int sheetSpacing = 10;
constexpr int listBoxEdge = 1;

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
// Below this the folder list gives no more height to a short window (a header and three rows).
constexpr int listMinimumHeight = 120;
constexpr int listFullHeight = 300;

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

// The count stepper: "<n> plus récents", 5…50 by 5, 30 at first; from the keyboard as every stepper.
DS::Stepper* limitStepper(QWidget* parent)
{
    auto* stepper = new DS::Stepper(parent);
    stepper->setObjectName(QStringLiteral("limitStepper"));
    stepper->setRange(MailReadModel::minimumLimit, MailReadModel::maximumLimit);
    stepper->setStep(5);
    stepper->setFormat([](int n) { return MailReadSheet::tr("%1 plus récents").arg(n); });
    stepper->setValue(MailReadModel::defaultLimit);
    stepper->decreaseButton()->setAccessibleName(MailReadSheet::tr("Moins de messages"));
    stepper->increaseButton()->setAccessibleName(MailReadSheet::tr("Plus de messages"));
    return stepper;
}

// The choose half of a folder row: symbol, path, optionally the account, and the check when chosen.
void paintChooseArea(QPainter& p, const QModelIndex& index, int width, int height, const QWidget* widget)
{
    const bool selected = index.data(FolderListModel::SelectedRole).toBool();
    const QColor content = selected ? DS::Palette::onAccent(widget) : DS::Palette::text(widget);
    const QColor symbol = selected ? DS::Palette::onAccent(widget) : DS::Palette::textSecondary(widget);
    const QColor account = selected ? DS::Palette::onAccent(widget) : DS::Palette::textTertiary(widget);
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
void paintStar(QPainter& p, const QModelIndex& index, const QWidget* widget)
{
    const bool selected = index.data(FolderListModel::SelectedRole).toBool();
    const bool favorite = index.data(FolderListModel::FavoriteRole).toBool();
    const QColor color = selected   ? DS::Palette::onAccent(widget)
                         : favorite ? DS::Palette::text(widget)
                                    : DS::Palette::textTertiary(widget);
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
            palette.setColor(QPalette::WindowText, DS::Palette::color(Token::textTertiary, widget));
            widget->style()->drawItemText(
                painter, row.adjusted(folderHeaderInset, DS::Space::s, -folderHeaderInset, -DS::Space::xs),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight, palette, true,
                index.data(Qt::DisplayRole).toString(), QPalette::WindowText);
            painter->restore();
            return;
        }
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.data(FolderListModel::SelectedRole).toBool())
            DS::paintRowFill(*painter, QRectF(row), 6, Token::accent, widget);
        const QRect star = starRect(row);
        painter->save();
        painter->translate(row.topLeft());
        painter->setClipRect(QRect(0, 0, row.width() - starSize, row.height()));
        paintChooseArea(*painter, index, row.width() - starSize, row.height(), widget);
        painter->restore();
        painter->translate(star.topLeft());
        paintStar(*painter, index, widget);
        if (index == m_view->currentIndex() && DS::showsFocusRing(m_view)) {
            // The ring stands where the keys act: around the row, or around its star alone.
            painter->translate(-star.topLeft());
            DS::paintFocusRing(*painter, QRectF(m_view->keysOnStar() ? star : row), 6, DS::allCorners,
                               index.data(FolderListModel::SelectedRole).toBool()
                                   ? DS::Palette::onAccent(widget)
                                   : DS::Palette::text(widget));
        }
        painter->restore();
    }

private:
    int m_headerHeight;
    FolderListView* m_view;
};

} // namespace

// --- folder list

FolderListView::FolderListView(FolderListModel* model, QWidget* parent) : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("folderList"));
    setAccessibleName(MailReadSheet::tr("Dossiers de Mail"));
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

// --- sheet

MailReadSheet::MailReadSheet(MailReadModel* reading, PreferencesStore* preferences,
                             std::function<FlowContext()> context, QWidget* parent)
    : QDialog(parent), m_reading(reading), m_preferences(preferences), m_context(std::move(context)),
      m_folders(new FolderListModel(reading, preferences, this))
{
    setObjectName(QStringLiteral("mailReadSheet"));
    setWindowTitle(tr("Lire un dossier de Mail"));
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DS::Space::sheet);
    column->setSpacing(sheetSpacing);
    column->setSizeConstraint(QLayout::SetFixedSize);

    buildIntroduction(column);
    buildSearchField(column);
    buildListArea(column);
    buildStatusLine(column);
    buildChoiceRow(column);
    buildButtons(column);
    connectModels();

    m_stepper->setValue(MailReadModel::defaultLimit);
    fillErrorPage();
    showListPage();
    refreshStatus();
    refreshChoice();
}

// Title and explanation.
void MailReadSheet::buildIntroduction(QBoxLayout* column)
{
    auto* title = DS::label(tr("Lire un dossier de Mail"), Token::text, DS::Font::title(), {}, this);
    column->addWidget(title);
    auto* explanation = DS::label(tr("Lecture locale des messages les plus récents du dossier "
                                     "choisi : expéditeur, objet, date et texte. "
                                     "Rien ne part vers une IA, rien n'est modifié dans Mail."),
                                  Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, this);
    explanation->setFixedWidth(520);
    column->addWidget(explanation);
}

// Search field.
void MailReadSheet::buildSearchField(QBoxLayout* column)
{
    auto* search = new DS::Box(Token::raised, Token::lineStrong, this);
    search->setFixedSize(520, 28);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(DS::Space::m, 0, DS::Space::xs, 0);
    searchRow->setSpacing(DS::Space::s);
    searchRow->addWidget(
        new DS::SymbolView(QStringLiteral("magnifyingglass"), Token::textTertiary, 13, search));
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("folderSearch"));
    m_search->setFrame(false);
    m_search->setFont(DS::Font::body());
    m_search->setPlaceholderText(tr("Rechercher un compte ou un dossier"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    searchRow->addWidget(m_search, 1);
    m_clearSearch =
        new DS::DSIconButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Effacer la recherche")),
                             QStringLiteral("xmark.circle.fill"), true, search);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setVisible(false);
    searchRow->addWidget(m_clearSearch);
    column->addWidget(search);
}

// Folder list area: the first listing, its failure, no match, or the folders.
void MailReadSheet::buildListArea(QBoxLayout* column)
{
    m_listBox = new DS::Box(std::nullopt, Token::line, this);
    m_listBox->setFixedSize(520, listFullHeight);
    auto* listLayout = new QVBoxLayout(m_listBox);
    listLayout->setContentsMargins(listBoxEdge, listBoxEdge, listBoxEdge, listBoxEdge);
    m_listArea = new QStackedWidget(m_listBox);
    m_loading =
        new DS::DSEmptyState(QStringLiteral("tray.2"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Lecture des comptes de Mail…")),
                             std::nullopt, m_listArea);
    m_loading->setObjectName(QStringLiteral("accountsLoading"));
    m_errorPage = new QWidget(m_listArea);
    m_errorPage->setObjectName(QStringLiteral("accountsError"));
    m_errorColumn = new QVBoxLayout(m_errorPage);
    m_noMatch =
        new DS::DSEmptyState(QStringLiteral("magnifyingglass"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Aucun dossier ne correspond")),
                             std::nullopt, m_listArea);
    m_noMatch->setObjectName(QStringLiteral("noFolderMatches"));
    m_list = new FolderListView(m_folders, m_listArea);
    for (QWidget* page : {m_loading, m_errorPage, m_noMatch, static_cast<QWidget*>(m_list)})
        m_listArea->addWidget(page);
    listLayout->addWidget(m_listArea);
    column->addWidget(m_listBox);
}

// List status line.
void MailReadSheet::buildStatusLine(QBoxLayout* column)
{
    m_status = new QWidget(this);
    m_status->setFixedWidth(520);
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(DS::Space::s);
    m_statusError =
        DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle.fill"), DS::Font::meta(), m_status);
    m_statusError->setObjectName(QStringLiteral("listRefreshError"));
    m_statusError->setMaximumHeight(2 * QFontMetrics(DS::Font::meta()).lineSpacing() + 8);
    m_statusRefreshing = new DS::BusyRow(tr("Mise à jour de la liste depuis Mail…"), Token::textTertiary,
                                         DS::Font::meta(), m_status, 10, DS::Space::s);
    m_statusDone = DS::label(QString(), Token::textTertiary, DS::Font::meta(), {}, m_status);
    m_statusDone->setObjectName(QStringLiteral("listDuration"));
    status->addWidget(m_statusError, 1);
    status->addWidget(m_statusRefreshing, 1);
    status->addWidget(m_statusDone, 1);
    column->addWidget(m_status);
}

// Choice and count, then the inbox warning.
void MailReadSheet::buildChoiceRow(QBoxLayout* column)
{
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(DS::Space::s);
    m_choiceSymbol = new DS::SymbolView(QStringLiteral("circle.dashed"), Token::textTertiary, 13, this);
    m_choiceText =
        DS::label(QString(), Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::cut, this);
    m_choiceText->setObjectName(QStringLiteral("choiceText"));
    m_stepper = limitStepper(this);
    choiceRow->addWidget(m_choiceSymbol);
    choiceRow->addWidget(m_choiceText, 1);
    choiceRow->addWidget(m_stepper);
    auto* choiceBox = new QWidget(this);
    choiceBox->setFixedWidth(520);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceBox->setLayout(choiceRow);
    column->addWidget(choiceBox);

    m_inboxWarning =
        DS::dsWarning(tr("C'est une boîte de réception. Pour un premier essai, préférez un dossier de test."),
                      QStringLiteral("exclamationmark.triangle.fill"), DS::Font::secondary(), this);
    m_inboxWarning->setObjectName(QStringLiteral("inboxWarning"));
    m_inboxWarning->setFixedWidth(520);
    // Its line is kept while it is hidden, so that choosing an inbox moves neither the buttons nor the
    // sheet.
    QSizePolicy keep = m_inboxWarning->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_inboxWarning->setSizePolicy(keep);
    column->addWidget(m_inboxWarning);
}

// Buttons.
void MailReadSheet::buildButtons(QBoxLayout* column)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new DS::DSButton(tr("Annuler"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    m_cancel->setObjectName(QStringLiteral("readCancel"));
    m_read = new DS::DSButton(QString(), DS::DSButtonStyle{DS::DSButtonKind::primary}, this);
    m_read->setObjectName(QStringLiteral("readFolder"));
    m_read->setSymbol(QStringLiteral("tray.and.arrow.down"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_read);
    auto* buttonBox = new QWidget(this);
    buttonBox->setFixedWidth(520);
    buttons->setContentsMargins(0, DS::Space::s, 0, 0);
    buttonBox->setLayout(buttons);
    column->addWidget(buttonBox);
}

void MailReadSheet::connectModels()
{
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        m_folders->setQuery(text);
        showListPage();
    });
    connect(m_clearSearch, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_read, &QAbstractButton::clicked, this, &MailReadSheet::read);
    connect(m_stepper, &DS::Stepper::valueChanged, this, &MailReadSheet::refreshChoice);
    connect(m_folders, &FolderListModel::choiceChanged, this, &MailReadSheet::refreshChoice);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_folders, signal, this, &MailReadSheet::showListPage);
    if (m_reading) {
        connect(m_reading, &MailReadModel::isLoadingAccountsChanged, this, &MailReadSheet::showListPage);
        connect(m_reading, &MailReadModel::accountsErrorChanged, this, [this] {
            fillErrorPage();
            showListPage();
        });
        for (auto signal : {&MailReadModel::isRefreshingAccountsChanged, &MailReadModel::refreshErrorChanged,
                            &MailReadModel::lastAccountsDurationChanged})
            connect(m_reading, signal, this, &MailReadSheet::refreshStatus);
    }
}

void MailReadSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitToWindow();
    if (m_opened)
        return;
    m_opened = true;
    // The listing returns at once (the remembered list first), then the search field takes the keys.
    if (m_reading && m_context)
        m_reading->loadAccounts(m_context());
    m_search->setFocus(Qt::OtherFocusReason);
}

bool MailReadSheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A line that appears (the list's status) asks for more height: the list gives it back.
    if (event->type() == QEvent::LayoutRequest)
        fitToWindow();
    return handled;
}

bool MailReadSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void MailReadSheet::fitToWindow()
{
    // Framed in a window too short for the whole sheet, the folder list gives up height (down to a
    // few rows) so that "Annuler" and the read button stay in view.
    QWidget* host = DS::SheetHost::of(this);
    if (host != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = host;
        if (host)
            host->installEventFilter(this);
    }
    int height = listFullHeight;
    if (host && host->parentWidget()) {
        // The host covers its window; the frame keeps a margin to the window's edges.
        const int room = host->parentWidget()->height() - 2 * DS::SheetHost::windowMargin;
        // The explanation wraps: the sheet's height is the one its width gives.
        const int whole = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                        : layout()->totalSizeHint().height();
        const int rest = whole - m_listBox->height();
        height = std::clamp(room - rest, listMinimumHeight, listFullHeight);
    }
    if (m_listBox->height() != height)
        m_listBox->setFixedHeight(height);
}

const std::optional<FolderChoice>& MailReadSheet::choice() const
{
    return m_folders->choice();
}

void MailReadSheet::choose(const std::optional<FolderChoice>& choice)
{
    m_folders->setChoice(choice);
}

void MailReadSheet::fillErrorPage()
{
    while (QLayoutItem* item = m_errorColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_reading || !m_reading->accountsError())
        return;
    // Centred: the failure, and the way out under it.
    m_errorColumn->addStretch(1);
    auto* state = new DS::DSEmptyState(QStringLiteral("exclamationmark.triangle"),
                                       QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Comptes illisibles")),
                                       *m_reading->accountsError(), m_errorPage);
    state->setMaximumHeight(160);
    m_errorColumn->addWidget(state);
    const bool denied = m_reading->accountsFailure() == MailReadModel::ListingFailure::automationDenied;
    auto* button = new DS::DSButton(denied ? tr("Ouvrir les réglages d'automatisation") : tr("Réessayer"),
                                    DS::DSButtonStyle{DS::DSButtonKind::secondary}, m_errorPage);
    button->setObjectName(denied ? QStringLiteral("openAutomation") : QStringLiteral("retryAccounts"));
    if (!denied) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_reading && m_context)
                m_reading->loadAccounts(m_context());
        });
    }
    // Denied: this platform has no Automation privacy pane to open, so the button does nothing.
    m_errorColumn->addWidget(button, 0, Qt::AlignHCenter);
    m_errorColumn->addStretch(1);
}

void MailReadSheet::showListPage()
{
    if (!m_reading)
        return;
    if (m_reading->isLoadingAccounts())
        m_listArea->setCurrentWidget(m_loading);
    else if (m_reading->accountsError())
        m_listArea->setCurrentWidget(m_errorPage);
    else if (m_folders->rowCount() == 0)
        m_listArea->setCurrentWidget(m_noMatch);
    else
        m_listArea->setCurrentWidget(m_list);
}

void MailReadSheet::refreshStatus()
{
    if (!m_reading)
        return;
    m_statusError->setVisible(false);
    m_statusRefreshing->setVisible(false);
    m_statusDone->setVisible(false);
    if (const std::optional<QString>& error = m_reading->refreshError()) {
        m_statusError->setText(tr("Liste non mise à jour : %1").arg(*error));
        m_statusError->setVisible(true);
    } else if (m_reading->isRefreshingAccounts()) {
        m_statusRefreshing->setVisible(true);
    } else if (const std::optional<double> seconds = m_reading->lastAccountsDuration()) {
        m_statusDone->setText(FlowPresentation::listDurationText(*seconds));
        m_statusDone->setVisible(true);
    }
    m_status->setVisible(m_statusError->isVisibleTo(m_status) || m_statusRefreshing->isVisibleTo(m_status) ||
                         m_statusDone->isVisibleTo(m_status));
}

void MailReadSheet::refreshChoice()
{
    const std::optional<FolderChoice>& choice = m_folders->choice();
    if (choice) {
        m_choiceSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
        m_choiceSymbol->setToken(Token::text);
        m_choiceText->setText(FlowPresentation::choiceText(*choice));
        m_choiceText->setToken(Token::text);
    } else {
        m_choiceSymbol->setSymbol(QStringLiteral("circle.dashed"));
        m_choiceSymbol->setToken(Token::textTertiary);
        m_choiceText->setText(tr("Aucun dossier choisi"));
        m_choiceText->setToken(Token::textTertiary);
    }
    m_inboxWarning->setVisible(choice && FlowPresentation::isInboxPath(choice->mailbox));
    const int limit = m_stepper->value();
    m_read->setText(tr("Lire %1 messages").arg(limit));
    m_read->setEnabled(choice.has_value());
    m_read->setToolTip(choice ? tr("Lire les %1 messages les plus récents").arg(limit)
                              : tr("Choisissez d'abord un dossier"));
}

void MailReadSheet::read()
{
    const std::optional<FolderChoice>& choice = m_folders->choice();
    if (choice && m_reading) {
        m_reading->setAccount(choice->account);
        m_reading->setMailbox(choice->mailbox);
        m_reading->setLimit(MailReadModel::clampedLimit(m_stepper->value()));
        if (m_context)
            m_reading->read(m_context());
    }
    accept();
}

} // namespace Corvelle
