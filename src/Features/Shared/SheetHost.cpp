#include "Features/Shared/SheetHost.h"

#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetShadow.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace Corvelle::DS {

namespace {

constexpr char menuHoldsProperty[] = "corvelleSheetMenuHolds";
constexpr char menuWasEnabledProperty[] = "corvelleSheetMenuWasEnabled";

// The frame's 1-px edge, laid over the sheet so it also covers the mask's stepped corners.
class SheetEdge final : public QWidget
{
public:
    explicit SheetEdge(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::lineStrong(), 1));
        p.drawPath(roundedFramePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SheetHost::radius - 0.5));
    }
};

bool matchesKey(const QList<QKeySequence>& keys, const QKeySequence& key)
{
    for (const QKeySequence& bound : keys) {
        if (bound.matches(key) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

// A command of the whole application (quitting, the settings, the presentation): its action's shortcut
// context is Qt::ApplicationShortcut. It stays live behind a sheet; every other command of the window
// acts on the content behind it and goes off.
bool isApplicationCommand(const QAction* action)
{
    return action->shortcutContext() == Qt::ApplicationShortcut;
}

bool holdsApplicationCommand(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    return std::any_of(actions.cbegin(), actions.cend(), [](const QAction* action) {
        return isApplicationCommand(action) || (action->menu() && holdsApplicationCommand(action->menu()));
    });
}

// While at least one sheet is open over the window, the menus of its menu bar that hold no command of
// the whole application are off (greyed, they do not open); the others stay, and so does the bar.
void holdMenuBar(QWidget* window, int delta)
{
    if (!window)
        return;
    const QList<QMenuBar*> bars = window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly);
    for (QMenuBar* bar : bars) {
        const int holds = bar->property(menuHoldsProperty).toInt();
        const int now = std::max(0, holds + delta);
        for (QAction* entry : bar->actions()) {
            if (!entry->menu() || holdsApplicationCommand(entry->menu()))
                continue;
            if (holds == 0 && now > 0) {
                entry->setProperty(menuWasEnabledProperty, entry->isEnabled());
                entry->setEnabled(false);
            } else if (holds > 0 && now == 0) {
                entry->setEnabled(entry->property(menuWasEnabledProperty).toBool());
            }
        }
        bar->setProperty(menuHoldsProperty, now);
    }
}

bool takesTab(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}

} // namespace

SheetHost* SheetHost::present(QDialog* sheet, QWidget* anchor)
{
    if (!sheet || !anchor)
        return nullptr;
    auto* host = new SheetHost(sheet, anchor->window());
    host->show();
    host->raise();
    sheet->open();
    // The sheet's layouts settle now rather than at the event loop's next turn, which may come after
    // the window has painted (a sheet opened just before the window's first paint): the frame is
    // fitted to the sheet as it stays, and painted once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    host->refit();
    host->focusInside();
    return host;
}

SheetHost* SheetHost::of(const QWidget* sheet)
{
    if (!sheet)
        return nullptr;
    for (QWidget* up = sheet->parentWidget(); up; up = up->parentWidget()) {
        if (auto* host = qobject_cast<SheetHost*>(up))
            return host->m_sheet == sheet ? host : nullptr;
    }
    return nullptr;
}

QList<SheetHost*> SheetHost::hostsOver(const QWidget* window)
{
    QList<SheetHost*> hosts;
    if (!window)
        return hosts;
    // raise() moves a widget to the end of its parent's children: the order is the stacking order.
    for (QObject* child : window->children()) {
        auto* host = qobject_cast<SheetHost*>(child);
        if (host && !host->m_finished)
            hosts.append(host);
    }
    return hosts;
}

QSize SheetHost::sizeWithin(QSize preferred, QSize window)
{
    if (!window.isValid())
        return preferred;
    return preferred.boundedTo(window - QSize(2 * windowMargin, 2 * windowMargin)).expandedTo(QSize(1, 1));
}

bool canTakeFocusBack(const QWidget* control, const QWidget* window)
{
    if (!control || !window || control->window() != window || !control->isVisible() ||
        !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return false;
    const QList<SheetHost*> sheets = SheetHost::hostsOver(window);
    return sheets.isEmpty() || sheets.last()->isAncestorOf(control);
}

SheetHost::SheetHost(QDialog* sheet, QWidget* window)
    : QWidget(window), m_sheet(sheet), m_formerParent(sheet->parentWidget()),
      m_returnFocus(window->focusWidget())
{
    setObjectName(QStringLiteral("sheetHost"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    // A sheet sized by hand, with neither side fixed, keeps that size; others are sized by their layout.
    if (sheet->testAttribute(Qt::WA_Resized) && sheet->minimumWidth() != sheet->maximumWidth() &&
        sheet->minimumHeight() != sheet->maximumHeight())
        m_explicitSize = sheet->size();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sheetFrame"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBar(new ThinScroller(Qt::Vertical));
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(sheet); // the sheet becomes a plain child widget of the frame
    m_edge = new SheetEdge(this);

    window->installEventFilter(this);
    sheet->installEventFilter(this);
    holdMenuBar(window, +1);

    connect(sheet, &QDialog::finished, this, &SheetHost::finish);
    connect(sheet, &QObject::destroyed, this, &SheetHost::finish);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] {
        update();
        m_edge->update();
    });
    // Focus that leaves for the content behind the sheet is brought back, and so is focus lost inside
    // the active window (the focused control of a step that was replaced).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_finished || !isTopmost())
            return;
        if (now ? now->window() != this->window() || isAncestorOf(now) : !this->window()->isActiveWindow())
            return;
        QMetaObject::invokeMethod(this, &SheetHost::focusInside, Qt::QueuedConnection);
    });
}

SheetHost::~SheetHost()
{
    // The sheet goes with the host's children; its signals must not reach a half-destroyed host.
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
    if (!m_finished) {
        m_finished = true;
        holdMenuBar(parentWidget(), -1);
    }
}

bool SheetHost::isTopmost() const
{
    const QList<SheetHost*> hosts = hostsOver(parentWidget());
    return !hosts.isEmpty() && hosts.last() == this;
}

QSize SheetHost::wantedSize() const
{
    const QDialog* s = m_sheet;
    const QSize minimum = s->minimumSize();
    const QSize maximum = s->maximumSize();
    const bool fixedWidth = minimum.width() == maximum.width();
    const bool fixedHeight = minimum.height() == maximum.height();
    int width = fixedWidth                 ? minimum.width()
                : m_explicitSize.isValid() ? m_explicitSize.width()
                                           : s->sizeHint().width();
    width = std::clamp(width, minimum.width(), maximum.width());
    int height = 0;
    if (fixedHeight)
        height = minimum.height();
    else if (m_explicitSize.isValid())
        height = std::max(m_explicitSize.height(), s->minimumSizeHint().height());
    else if (s->hasHeightForWidth())
        height = s->heightForWidth(width);
    else
        height = s->sizeHint().height();
    height = std::clamp(height, minimum.height(), maximum.height());
    return QSize(std::max(width, 1), std::max(height, 1));
}

void SheetHost::scheduleRefit()
{
    if (m_refitQueued || m_finished)
        return;
    m_refitQueued = true;
    QMetaObject::invokeMethod(this, &SheetHost::refit, Qt::QueuedConnection);
}

void SheetHost::refit()
{
    m_refitQueued = false;
    if (!m_sheet || !parentWidget() || m_finished)
        return;
    setGeometry(parentWidget()->rect());
    const QSize wanted = wantedSize();
    if (m_sheet->size() != wanted)
        m_sheet->resize(wanted);
    const int height = wanted.height();
    const QRect room = rect().adjusted(windowMargin, windowMargin, -windowMargin, -windowMargin);
    const QSize frame(std::max(1, std::min(wanted.width(), room.width())),
                      std::max(1, std::min(height, room.height())));
    const QRect placed(QPoint(room.x() + std::max(0, (room.width() - frame.width()) / 2),
                              room.y() + std::max(0, (room.height() - frame.height()) / 2)),
                       frame);
    // Only a frame that moved or changed size is painted again: a refit that finds the same frame (the
    // sheet's own layout settling after it opened) must not repaint the whole window under it.
    if (placed != m_frame) {
        update(SheetShadow::extent(m_frame));
        m_frame = placed;
        update(SheetShadow::extent(m_frame));
        m_scroll->setGeometry(m_frame);
        m_scroll->setMask(QRegion(
            roundedFramePath(QRectF(QPointF(0, 0), QSizeF(frame)), radius).toFillPolygon().toPolygon()));
        m_edge->setGeometry(m_frame);
    }
    m_edge->raise();
}

void SheetHost::focusInside()
{
    if (!m_sheet || m_finished || !isTopmost())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == m_sheet || m_sheet->isAncestorOf(focus)))
        return;
    for (QWidget* w = m_sheet->nextInFocusChain(); w && w != m_sheet; w = w->nextInFocusChain()) {
        if (m_sheet->isAncestorOf(w) && takesTab(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_sheet->setFocus(Qt::OtherFocusReason);
}

bool SheetHost::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab cycle through the sheet's controls and never reach the content behind.
    if (!m_sheet)
        return QWidget::focusNextPrevChild(next);
    QWidget* start = QApplication::focusWidget();
    if (!start || !m_sheet->isAncestorOf(start))
        start = m_sheet;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != start && m_sheet->isAncestorOf(w) && takesTab(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

bool SheetHost::sheetOwnsShortcut(const QKeySequence& key) const
{
    if (!m_sheet)
        return false;
    const auto matches = [&key](const QList<QKeySequence>& keys) { return matchesKey(keys, key); };
    for (const QShortcut* shortcut : m_sheet->findChildren<QShortcut*>()) {
        if (shortcut->isEnabled() && matches(shortcut->keys()))
            return true;
    }
    QList<QWidget*> widgets = m_sheet->findChildren<QWidget*>();
    widgets.prepend(m_sheet);
    for (const QWidget* widget : widgets) {
        for (const QAction* action : widget->actions()) {
            if (action->isEnabled() && matches(action->shortcuts()))
                return true;
        }
    }
    return false;
}

bool SheetHost::passesBehind(const QKeySequence& key) const
{
    if (sheetOwnsShortcut(key))
        return true;
    const QWidget* window = parentWidget();
    if (!window)
        return false;
    const QList<QAction*> actions = window->findChildren<QAction*>();
    return std::any_of(actions.cbegin(), actions.cend(), [&key](const QAction* action) {
        return isApplicationCommand(action) && action->isEnabled() && matchesKey(action->shortcuts(), key);
    });
}

bool SheetHost::holdShortcut(QEvent* event) const
{
    // Taking the override keeps the window's shortcuts from firing behind the sheet; the key then goes
    // on as an ordinary key press (Escape, Return).
    auto* key = static_cast<QKeyEvent*>(event);
    if (passesBehind(QKeySequence(key->keyCombination())))
        return false;
    key->accept();
    return true;
}

bool SheetHost::event(QEvent* event)
{
    // Reached only when nothing inside the sheet wanted the key for itself.
    if (event->type() == QEvent::ShortcutOverride && holdShortcut(event))
        return true;
    return QWidget::event(event);
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event)
{
    // A key typed while the focus is outside the sheet, or nowhere (the focused control of a step that
    // was just replaced), reaches the window without passing the host: it is held here alike.
    if (watched == parentWidget() && event->type() == QEvent::ShortcutOverride && !m_finished &&
        isTopmost() && holdShortcut(event))
        return true;
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        refit();
    else if (watched == m_sheet &&
             (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        scheduleRefit();
    return QWidget::eventFilter(watched, event);
}

void SheetHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool dark = Theme::instance().appearance() == Appearance::dark;
    // In bands of fewer than 96 rows: Qt hands a taller translucent fill to its thread pool, whose
    // wake-ups cost far more than the blend itself; the pixels are the same.
    const QColor dim(0, 0, 0, dark ? 120 : 90);
    constexpr int band = 64;
    for (int y = 0; y < height(); y += band)
        p.fillRect(QRect(0, y, width(), std::min(band, height() - y)), dim);
    if (m_frame.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    if (!m_shadow || m_shadow->frame() != m_frame)
        m_shadow = std::make_unique<SheetShadow>(m_frame, radius);
    m_shadow->paint(p);
    // The frame's own fill, seen below a sheet shorter than its stable height.
    p.setPen(Qt::NoPen);
    p.setBrush(m_sheet ? m_sheet->palette().color(QPalette::Window) : Palette::background());
    p.drawPath(roundedFramePath(QRectF(m_frame), radius));
}

void SheetHost::mousePressEvent(QMouseEvent* event)
{
    // The dimmed content takes no click.
    event->accept();
}

void SheetHost::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void SheetHost::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    QWidget* window = parentWidget();
    holdMenuBar(window, -1);
    hide();
    // The focus goes back where it was when the sheet opened (the list whose keys the user was typing),
    // when that control can still take it; otherwise the sheet below, if any, has the keys again.
    const QList<SheetHost*> below = hostsOver(window);
    if (QWidget* back = m_returnFocus; canTakeFocusBack(back, window))
        back->setFocus(Qt::OtherFocusReason);
    else if (!below.isEmpty())
        QMetaObject::invokeMethod(below.last(), &SheetHost::focusInside, Qt::QueuedConnection);
    // A sheet that is not deleted on close outlives its host, hidden, back with its former parent.
    if (m_sheet && !m_sheet->testAttribute(Qt::WA_DeleteOnClose)) {
        QDialog* sheet = m_scroll->takeWidget() == m_sheet ? m_sheet.data() : nullptr;
        if (sheet) {
            sheet->removeEventFilter(this);
            disconnect(sheet, nullptr, this, nullptr);
            sheet->hide();
            sheet->setParent(m_formerParent, Qt::Dialog);
        }
    }
    deleteLater();
}

// --- binding

SheetBinding::SheetBinding(QWidget* anchor, Setup setup)
    : QObject(anchor), m_anchor(anchor), m_setup(std::move(setup))
{
}

void SheetBinding::sync()
{
    if (!m_anchor)
        return;
    const bool wanted = m_setup.wanted && m_setup.wanted();
    if (m_sheet && (!wanted || (m_setup.stillWanted && !m_setup.stillWanted(m_sheet)))) {
        QDialog* open = m_sheet;
        m_sheet = nullptr;
        if (m_setup.dismiss)
            m_setup.dismiss(open);
        else
            open->reject();
    }
    if (!wanted || m_sheet || !m_setup.build)
        return;
    QDialog* sheet = m_setup.build(m_anchor->window());
    if (!sheet) {
        if (m_setup.lower)
            m_setup.lower();
        return;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // Any way out of the sheet lowers the condition, unless the sheet was no longer the one wanted.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet != sheet)
            return;
        m_sheet = nullptr;
        if (m_setup.lower)
            m_setup.lower();
    });
    SheetHost::present(sheet, m_anchor);
}

} // namespace Corvelle::DS
