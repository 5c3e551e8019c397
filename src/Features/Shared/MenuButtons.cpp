#include "Features/Shared/MenuButtons.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/Localized.h"
#include "Features/Shared/MenuStyle.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <memory>

namespace Corvelle::DS {

namespace {

// Once the menu has closed and its choice has run, the focus goes back to the control that had it
// when the menu opened (the list the user was typing in), unless that control can no longer take it
// or the choice opened a sheet over it.
void returnFocusAfter(QMenu* menu, QWidget* anchor)
{
    QWidget* window = anchor->window();
    const QPointer<QWidget> back = window->focusWidget();
    if (!back)
        return;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(menu, &QMenu::aboutToHide, menu, [once, back, window = QPointer(window)] {
        QObject::disconnect(*once);
        // Queued: a chosen action runs after aboutToHide.
        QMetaObject::invokeMethod(
            qApp,
            [back, window] {
                if (canTakeFocusBack(back, window) && !back->hasFocus())
                    back->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    });
}

constexpr qreal pillRadius = 8;

void popUnder(QMenu* menu, QWidget* anchor)
{
    MenuStyle::anchorTo(menu, anchor);
    returnFocusAfter(menu, anchor);
    // popup(), not exec(): opening a menu never spins a nested event loop.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// One half of the pill look: no fill of its own, content in text or, disabled, textTertiary.
class PillHalf : public QAbstractButton
{
public:
    static constexpr int titleTrailing = 4; // room after the title
    static constexpr int chevronWidth = 26;
    static constexpr int chevronSize = 10;

    PillHalf(const QString& title, bool chevron, QWidget* parent)
        : QAbstractButton(parent), m_chevron(chevron)
    {
        setText(title);
        setFont(Font::body());
        setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // A symbol drawn before the title (none by default).
    void setSymbol(const QString& symbol)
    {
        m_symbol = symbol;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        if (m_chevron)
            return QSize(chevronWidth, 28);
        return QSize(textLeft() + qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + titleTrailing, 28);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The focus ring is the row's (DSSplitButton::paintEvent): it crosses into the other half.
        const QColor content = Palette::color(pillContentToken(isEnabled()));
        if (m_chevron) {
            Icons::paint(p,
                         QRectF((width() - chevronSize) / 2.0, (height() - chevronSize) / 2.0, chevronSize,
                                chevronSize),
                         QStringLiteral("chevron.down"), content);
            return;
        }
        if (!m_symbol.isEmpty())
            Icons::paint(p, QRectF(12, (height() - symbolSize) / 2.0, symbolSize, symbolSize), m_symbol,
                         content);
        p.setFont(font());
        p.setPen(content);
        p.drawText(QRectF(textLeft(), 0, width() - textLeft() - titleTrailing, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusOutEvent(event);
        parentWidget()->update();
    }

private:
    static constexpr int symbolSize = 13;
    int textLeft() const { return m_symbol.isEmpty() ? 12 : 12 + symbolSize + 6; }

    bool m_chevron;
    QString m_symbol;
};

} // namespace

DSIconButton::DSIconButton(const QString& title, const QString& systemImage, bool isSmall, QWidget* parent)
    : DSButton(QString(), DSButtonStyle{DSButtonKind::icon, isSmall, false, DSSegment::whole}, parent)
{
    setSymbol(systemImage);
    setToolTip(localized(title));
    setAccessibleName(localized(title));
}

DSMenuButton::DSMenuButton(const QString& title, const std::optional<QString>& systemImage, DSButtonKind kind,
                           bool isSmall, bool iconOnly, QWidget* parent)
    : DSButton(QString(), DSButtonStyle{kind, isSmall, false, DSSegment::whole}, parent),
      m_menu(new QMenu(this))
{
    const QString shown = localized(title);
    if (iconOnly) {
        setSymbol(systemImage.value_or(QStringLiteral("ellipsis")));
    } else {
        if (systemImage)
            setSymbol(*systemImage);
        setText(shown);
    }
    setShowsMenuIndicator(!iconOnly);
    setToolTip(shown);
    setAccessibleName(shown);
    connect(this, &QAbstractButton::clicked, this, &DSMenuButton::showMenu);
}

void DSMenuButton::showMenu()
{
    popUnder(m_menu, this);
}

Palette::Token pillContentToken(bool enabled)
{
    return enabled ? Palette::Token::text : Palette::Token::textTertiary;
}

QString chooseMenuText(const QString& menuTitle)
{
    return QCoreApplication::translate("Localizable", "Choisir le %1").arg(menuTitle);
}

DSSplitButton::DSSplitButton(const QString& title, const QString& systemImage, bool isSmall, bool isPill,
                             const QString& menuTitle, QWidget* parent)
    : QWidget(parent), m_isPill(isPill), m_systemImage(systemImage), m_menu(new QMenu(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QString shown = localized(title);
    if (isPill) {
        row->setSpacing(0);
        m_main = new PillHalf(shown, false, this);
        m_chevron = new PillHalf(QString(), true, this);
    } else {
        // The 1-px gap between the halves shows what lies behind (a hairline, off the spacing scale).
        row->setSpacing(1);
        auto* main = new DSButton(
            shown, DSButtonStyle{DSButtonKind::primary, isSmall, false, DSSegment::leading}, this);
        main->setSymbol(systemImage);
        main->setToolTip(shown);
        auto* chevron = new DSButton(
            QString(), DSButtonStyle{DSButtonKind::primary, isSmall, false, DSSegment::trailing}, this);
        chevron->setSymbol(QStringLiteral("chevron.down"));
        chevron->setSymbolSize(Font::systemCaption2Size);
        m_main = main;
        m_chevron = chevron;
    }
    m_chevron->setToolTip(chooseMenuText(menuTitle));
    m_chevron->setAccessibleName(chooseMenuText(menuTitle));
    m_main->setObjectName(QStringLiteral("splitMainButton"));
    row->addWidget(m_main);
    row->addWidget(m_chevron);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_main, &QAbstractButton::clicked, this, &DSSplitButton::triggered);
    connect(m_chevron, &QAbstractButton::clicked, this, &DSSplitButton::showMenu);
}

void DSSplitButton::setPillShowsSymbol(bool shows)
{
    if (auto* half = dynamic_cast<PillHalf*>(m_main))
        half->setSymbol(shows ? m_systemImage : QString());
    updateGeometry();
}

void DSSplitButton::showMenu()
{
    popUnder(m_menu, this);
}

void DSSplitButton::paintEvent(QPaintEvent*)
{
    if (!m_isPill)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF piece(rect());
    p.fillPath(roundedPath(piece, pillRadius, allCorners), Palette::lineStrong());

    const bool mainRinged = showsFocusRing(m_main);
    if (!mainRinged && !showsFocusRing(m_chevron))
        return;
    // The ring goes round the focused half's share of the one piece, rounded as the piece is. The
    // halves touch 4 px after the title and 8 px before the chevron, so a ring kept inside either half
    // would run against the title: the shares meet halfway between title and chevron instead, on a
    // pixel centre so that the line there is as sharp as the outer ones.
    const qreal seam = m_chevron->geometry().left();
    const qreal meet =
        std::floor(seam +
                   ((PillHalf::chevronWidth - PillHalf::chevronSize) / 2.0 - PillHalf::titleTrailing) / 2) +
        0.5;
    // paintFocusRing draws its line 2.5 px inside the frame it is given.
    const QRectF share = mainRinged
                             ? QRectF(piece.left(), piece.top(), meet + 2.5, piece.height())
                             : QRectF(meet - 2.5, piece.top(), piece.right() - meet + 2.5, piece.height());
    paintFocusRing(p, share, pillRadius, allCorners, Palette::color(pillContentToken(isEnabled())));
}

} // namespace Corvelle::DS
