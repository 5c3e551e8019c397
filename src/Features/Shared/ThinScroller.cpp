#include "Features/Shared/ThinScroller.h"

#include "Features/Shared/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>

namespace Corvelle::DS {

namespace {

const QString probeName = QStringLiteral("dsThinScrollbarProbe");

void installOn(QWidget* content)
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = content->parentWidget(); w; w = w->parentWidget()) {
        if ((area = qobject_cast<QAbstractScrollArea*>(w)))
            break;
    }
    if (!area || qobject_cast<ThinScroller*>(area->verticalScrollBar()))
        return;
    area->setVerticalScrollBar(new ThinScroller(Qt::Vertical));
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Watches the content and installs the thin bar on a later turn whenever it moves into a window.
class Probe : public QObject
{
public:
    explicit Probe(QWidget* content) : QObject(content), m_content(content)
    {
        setObjectName(probeName);
        content->installEventFilter(this);
        schedule();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_content && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            schedule();
        return false;
    }

private:
    void schedule()
    {
        QPointer<QWidget> content = m_content;
        QMetaObject::invokeMethod(
            this,
            [content] {
                if (content)
                    installOn(content);
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> m_content;
};

} // namespace

ThinScroller::ThinScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (orientation == Qt::Vertical)
        setFixedWidth(thickness);
    else
        setFixedHeight(thickness);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QRectF ThinScroller::knobRect(const QRectF& part)
{
    return QRectF(part.right() - 6, part.top() + 2, 3, qMax<qreal>(0, part.height() - 4));
}

QColor ThinScroller::knobColor(Appearance appearance)
{
    if (appearance == Appearance::dark)
        return QColor::fromRgbF(1, 1, 1, 0.20f);
    return QColor::fromRgbF(0, 0, 0, 0.22f);
}

QRectF ThinScroller::knobPart() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

QSize ThinScroller::sizeHint() const
{
    const QSize base = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(thickness, base.height()) : QSize(base.width(), thickness);
}

void ThinScroller::paintEvent(QPaintEvent*)
{
    if (minimum() == maximum())
        return;
    const QRectF part = knobPart();
    QRectF bar = knobRect(part);
    if (orientation() == Qt::Horizontal) {
        // The same bar turned on its side.
        bar = QRectF(part.left() + 2, part.bottom() - 6, qMax<qreal>(0, part.width() - 4), 3);
    }
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(knobColor(Theme::appearanceOf(this)));
    p.drawRoundedRect(bar, 1.5, 1.5);
}

void thinScrollbar(QWidget* content)
{
    if (!content || content->findChild<QObject*>(probeName, Qt::FindDirectChildrenOnly))
        return;
    new Probe(content);
}

} // namespace Corvelle::DS
