/*
 * Floats one notice at a time over a screen widget, placing it by hand instead of through a
 * layout. show() clears the old notice, creates the new one as a child of the screen and slides it
 * in, while screen resizes and margin changes go through place(). noticeGeometry() computes the
 * resting place for both paths. The notice and its entry animation are held in QPointers, which
 * turn null once their object is deleted.
 */
#include "Features/Shared/NoticeHost.h"

#include "Features/Shared/Notices.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QWidget>

namespace Corvelle::DS {

namespace {
constexpr int kSlideDuration = 200;
}

NoticeHost::NoticeHost(QWidget* screen, int bottomMargin)
    : QObject(screen), m_screen(screen), m_bottomMargin(bottomMargin)
{
    screen->installEventFilter(this);
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen && event->type() == QEvent::Resize && m_notice)
        place();
    return QObject::eventFilter(watched, event);
}

QRect NoticeHost::noticeGeometry() const
{
    if (!m_notice)
        return {};
    const int w = qMin(m_screen->width(), m_notice->maximumWidth());
    // Wrapped text makes the height depend on the width, so the width is settled first; without a
    // usable height the size hint decides.
    int h = m_notice->hasHeightForWidth() ? m_notice->heightForWidth(w) : -1;
    if (h <= 0)
        h = m_notice->sizeHint().height();
    return QRect((m_screen->width() - w) / 2, m_screen->height() - m_bottomMargin - h, w, h);
}

void NoticeHost::place()
{
    const QRect target = noticeGeometry();
    // A running entry animation would overwrite a position set here, so only its end point is
    // moved. It drives just the position, so the new size can be applied at once.
    if (m_enter && m_enter->state() == QAbstractAnimation::Running) {
        m_notice->resize(target.size());
        m_enter->setEndValue(target.topLeft());
    } else {
        m_notice->setGeometry(target);
    }
}

void NoticeHost::setBottomMargin(int margin)
{
    m_bottomMargin = margin;
    if (m_notice) {
        place();
        m_notice->raise();
    }
}

void NoticeHost::clear()
{
    if (!m_notice)
        return;
    DSNotice* old = m_notice;
    // Letting go of the notice first frees m_notice for the next one while the old one is still
    // sliding out.
    m_notice = nullptr;
    if (!m_screen->isVisible()) {
        old->hide();
        old->deleteLater();
        return;
    }
    auto* leave = new QPropertyAnimation(old, "pos", old);
    leave->setDuration(kSlideDuration);
    leave->setEasingCurve(QEasingCurve::OutCubic);
    // With no start value set, the slide begins wherever the notice stands, even partway through
    // its entry.
    leave->setEndValue(QPoint(old->x(), m_screen->height()));
    connect(leave, &QAbstractAnimation::finished, old, &QObject::deleteLater);
    leave->start();
}

DSNotice* NoticeHost::show(const QString& text, bool isError, std::function<void()> dismiss,
                           const QString& objectName)
{
    clear();
    m_notice = new DSNotice(text, isError, std::move(dismiss), m_screen);
    m_notice->setObjectName(objectName);
    const QRect target = noticeGeometry();
    m_notice->setGeometry(target);
    m_notice->show();
    m_notice->raise();
    if (m_screen->isVisible()) {
        auto* enter = new QPropertyAnimation(m_notice.data(), "pos", m_notice);
        enter->setDuration(kSlideDuration);
        enter->setEasingCurve(QEasingCurve::OutCubic);
        enter->setStartValue(QPoint(target.x(), m_screen->height()));
        enter->setEndValue(target.topLeft());
        m_enter = enter;
        enter->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return m_notice;
}

} // namespace Corvelle::DS
