#include "Features/Shared/LinkButton.h"

#include "Features/Shared/Box.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DesktopOpener.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TabFocus.h"
#include "Features/Shared/TokenLabel.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace Corvelle::DS {

using Palette::Token;

namespace {

// Off the spacing scale: the notice floats over the page, so it keeps a little more room than a notice
// laid in a page (Space::m): 10 px above and below its content and between its text and its button.
constexpr int noticeGap = 10;

// The notice under a link that could not be opened: what happened, and the address to copy. A card of
// the kit (raised, edged in `line`) with rounder corners, floating as a popup.
class FailureNotice final : public Box
{
public:
    FailureNotice(const QUrl& url, QWidget* parent) : Box(Token::raised, Token::line, parent)
    {
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        setRadius(8);
        setObjectName(QStringLiteral("linkFailureNotice"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Space::l, noticeGap, Space::l, noticeGap);
        layout->setSpacing(noticeGap);
        auto* text = label(LinkButton::failureText(url), Token::text, Font::secondary(), LabelTrait::wraps);
        text->setObjectName(QStringLiteral("text"));
        // One line stands centred beside the button.
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setMaximumWidth(360);
        layout->addWidget(text, 1);
        auto* copy = new DSButton(LinkButton::tr("Copier l'adresse"), DSButtonStyle{DSButtonKind::secondary});
        copy->setObjectName(QStringLiteral("copyAddressButton"));
        layout->addWidget(copy, 0, Qt::AlignVCenter);
        connect(copy, &QAbstractButton::clicked, this, [this, url] {
            QGuiApplication::clipboard()->setText(url.toString());
            close();
        });
    }
};

} // namespace

LinkButton::LinkButton(const QString& title, const QUrl& url, QWidget* parent)
    : QAbstractButton(parent), m_url(url)
{
    setText(title);
    setAccessibleName(title);
    setFont(Font::secondary());
    setCursor(Qt::PointingHandCursor);
    focusByTabOnly(this);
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

QString LinkButton::failureText(const QUrl& url)
{
    return tr("Aucun navigateur n'a pu ouvrir %1.").arg(url.toDisplayString());
}

void LinkButton::follow()
{
    if (!m_url.isValid())
        return;
    const QUrl url = m_url;
    if (!m_opener) {
        openOnDesktop(url, this, [this, url] { failedToOpen(url); });
        return;
    }
    if (!m_opener(url))
        failedToOpen(url);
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
    notice->adjustSize();
    notice->move(mapToGlobal(QPoint(0, height() + 4)));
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
    QColor color = Palette::color(Token::accent, this);
    if (!isEnabled())
        color = Palette::color(Token::textTertiary, this);
    else if (isDown())
        color.setAlphaF(color.alphaF() * 0.7);
    const QRect textRect = rect().adjusted(2, 2, -2, -2);
    if (!shown.underline() && isEnabled()) {
        // At rest a faint line tells the link from the text around it (the accent is close to the
        // text colour); hovered or focused it becomes the accent underline.
        const QFontMetrics metrics(shown);
        const int baseline = textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
        const qreal y = baseline + metrics.underlinePos() + 0.5;
        painter.setPen(QPen(Palette::color(Token::lineStrong, this), 1));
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
}

} // namespace Corvelle::DS
