#include "Features/Shared/LinkButton.h"

#include "Features/Shared/Box.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DesktopOpener.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace Corvelle::DS {

using Palette::Token;

namespace {

// Off the spacing scale: the notice floats over the page, so it keeps a little more room than a notice
// laid in a page (Space::m): 10 px above and below its content and between its text and its button.
constexpr int noticeGap = 10;
constexpr int noticeRadius = 8;
// Room between the link and its notice.
constexpr int noticeOffset = 4;
// The text's widest line; a longer text wraps.
constexpr int noticeTextWidth = 360;

// The notice's text when nothing opened `url`.
QString failureText(const QUrl& url)
{
    return LinkButton::tr("Aucun navigateur n'a pu ouvrir %1.").arg(url.toDisplayString());
}

// The notice under a link that could not be opened: what happened, and the address to copy. A card of
// the kit (raised, edged in `line`) with rounder corners, floating as a popup.
class FailureNotice final : public Box
{
public:
    FailureNotice(const QUrl& url, QWidget* parent) : Box(Token::raised, Token::line, parent)
    {
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        setRadius(noticeRadius);
        setObjectName(QStringLiteral("linkFailureNotice"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Space::l, noticeGap, Space::l, noticeGap);
        layout->setSpacing(noticeGap);
        m_text = label(failureText(url), Token::text, Font::secondary(), LabelTrait::wraps);
        m_text->setObjectName(QStringLiteral("text"));
        // One line stands centred beside the button.
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_text->setMaximumWidth(noticeTextWidth);
        layout->addWidget(m_text, 1);
        m_copy = new DSButton(LinkButton::tr("Copier l'adresse"), DSButtonStyle{DSButtonKind::secondary});
        m_copy->setObjectName(QStringLiteral("copyAddressButton"));
        layout->addWidget(m_copy, 0, Qt::AlignVCenter);
        connect(m_copy, &QAbstractButton::clicked, this, [this, url] {
            QGuiApplication::clipboard()->setText(url.toString());
            close();
        });
    }

    // The text on as few lines as its widest line allows (a wrapping label alone would pick a narrow
    // column); the panel may make it narrower (heightForWidth).
    QSize sizeHint() const override
    {
        const QMargins margins = layout()->contentsMargins();
        const int textWidth =
            std::min(noticeTextWidth, m_text->fontMetrics().horizontalAdvance(m_text->text()) + 1);
        const int width =
            margins.left() + textWidth + layout()->spacing() + m_copy->sizeHint().width() + margins.right();
        return QSize(width, heightForWidth(width));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Opaque up to the mask's edge: without a compositor a pixel the rounded edge leaves clear shows
        // black.
        QPainter(this).fillRect(rect(), Palette::color(Token::raised));
        Box::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        Box::resizeEvent(event);
        // Rounded corners on a desktop with or without a compositor (without one, the translucent
        // corners would show black).
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), noticeRadius, noticeRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    QLabel* m_text = nullptr;
    QAbstractButton* m_copy = nullptr;
};

// The part of the screen the link's panel shows: the sheet the link lies in (its nearest dialog), else
// its window, less what the sheet's own containers cut off (a sheet scrolled in a short window).
QRect panelArea(const QWidget* link)
{
    const QWidget* panel = link->window();
    for (const QWidget* up = link->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QDialog*>(up) || up->isWindow()) {
            panel = up;
            break;
        }
    }
    QRect area(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    if (!panel->isWindow()) {
        for (const QWidget* up = panel->parentWidget(); up; up = up->parentWidget()) {
            area &= QRect(up->mapToGlobal(QPoint(0, 0)), up->size());
            if (up->isWindow())
                break;
        }
    }
    return area;
}

} // namespace

LinkButton::LinkButton(const QString& title, const QUrl& url, QWidget* parent)
    : QAbstractButton(parent), m_url(url)
{
    setText(title);
    setAccessibleName(title);
    setFont(Font::secondary());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &LinkButton::follow);
}

LinkButton::~LinkButton()
{
    delete m_notice;
}

void LinkButton::setUrl(const QUrl& url)
{
    m_url = url;
    setToolTip(url.toDisplayString());
}

void LinkButton::setOpener(Opener opener)
{
    m_opener = std::move(opener);
}

QRect LinkButton::noticeGeometry(QSize size, const QRect& link, const QRect& panel)
{
    const QRect inside = panel.adjusted(noticeMargin, noticeMargin, -noticeMargin, -noticeMargin);
    size.setWidth(std::min(size.width(), inside.width()));
    int x = std::min(link.left(), inside.right() + 1 - size.width());
    x = std::max(x, inside.left());
    int y = link.bottom() + 1 + noticeOffset;
    const int above = link.top() - noticeOffset - size.height();
    if (y + size.height() > inside.bottom() + 1 && above >= inside.top())
        y = above;
    return QRect(QPoint(x, y), size);
}

void LinkButton::follow()
{
    if (!m_url.isValid())
        return;
    const QUrl url = m_url;
    if (!m_opener) {
        setOpenings(m_openings + 1);
        openOnDesktop(
            url, this, [this, url] { failedToOpen(url); }, [this] { setOpenings(m_openings - 1); });
        return;
    }
    if (!m_opener(url))
        failedToOpen(url);
}

void LinkButton::setOpenings(int openings)
{
    const bool was = isOpening();
    m_openings = std::max(0, openings);
    if (isOpening() == was)
        return;
    // The busy pointer still lets the user click: the desktop's answer may take a moment.
    setCursor(isOpening() ? Qt::BusyCursor : Qt::PointingHandCursor);
}

void LinkButton::failedToOpen(const QUrl& url)
{
    Q_EMIT openFailed(url);
    // The desktop may answer after the page moved on: a notice is shown only under a link in view.
    if (isVisible())
        showFailure(url);
}

void LinkButton::showFailure(const QUrl& url)
{
    delete m_notice;
    auto* notice = new FailureNotice(url, this);
    m_notice = notice;
    const QRect link(mapToGlobal(QPoint(0, 0)), size());
    const QRect panel = panelArea(this);
    QRect placed = noticeGeometry(notice->sizeHint(), link, panel);
    // Made narrower, the text wraps onto more lines: placed again at the height that takes.
    if (notice->hasHeightForWidth())
        placed = noticeGeometry(QSize(placed.width(), notice->heightForWidth(placed.width())), link, panel);
    notice->setGeometry(placed);
    notice->show();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Room below the baseline for the underline.
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont shown = font();
    const bool keyboardFocus = showsFocusRing(this);
    shown.setUnderline(m_hovered || keyboardFocus);
    painter.setFont(shown);
    QColor color = Palette::color(Token::accent);
    if (!isEnabled())
        color = Palette::color(Token::textTertiary);
    else if (isDown())
        color.setAlphaF(color.alphaF() * 0.7);
    const QRect textRect = rect().adjusted(2, 2, -2, -2);
    if (!shown.underline() && isEnabled()) {
        // At rest a faint line tells the link from the text around it (the accent is close to the
        // text colour); hovered or focused it becomes the accent underline.
        const QFontMetrics metrics(shown);
        const int baseline = textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
        const qreal y = baseline + metrics.underlinePos() + 0.5;
        painter.setPen(QPen(Palette::color(Token::lineStrong), 1));
        painter.drawLine(QPointF(textRect.left(), y),
                         QPointF(textRect.left() + metrics.horizontalAdvance(text()), y));
    }
    painter.setPen(color);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

void LinkButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void LinkButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void LinkButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    // The browser the desktop started has come to the front: the desktop is done with the link, even if
    // its opener lasts as long as the browser.
    if (event->type() == QEvent::ActivationChange && !window()->isActiveWindow())
        setOpenings(0);
}

} // namespace Corvelle::DS
