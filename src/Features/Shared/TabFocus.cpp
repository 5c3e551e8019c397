#include "Features/Shared/TabFocus.h"

#include "Features/Shared/SheetHost.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Corvelle::DS {

namespace {

// Watches the presses on the controls of focusByTabOnly(). Qt moves the focus for a press before the
// control sees it, in the same delivery, so the last move of the focus is kept until the event loop runs
// again: a press that finds it fresh, and the focus on a container of the pressed control, undoes it.
class ClickFocusKeeper final : public QObject
{
public:
    static ClickFocusKeeper* instance()
    {
        static QPointer<ClickFocusKeeper> keeper;
        if (!keeper)
            keeper = new ClickFocusKeeper(qApp);
        return keeper;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            giveBack(static_cast<QWidget*>(watched));
        return false;
    }

private:
    explicit ClickFocusKeeper(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
            m_from = from;
            m_to = to;
            if (m_forgetQueued)
                return;
            m_forgetQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_forgetQueued = false;
                    m_from = nullptr;
                    m_to = nullptr;
                },
                Qt::QueuedConnection);
        });
    }

    void giveBack(QWidget* control)
    {
        QWidget* taker = QApplication::focusWidget();
        if (!taker || taker != m_to || taker == control || !taker->isAncestorOf(control))
            return;
        QWidget* window = control->window();
        if (canTakeFocusBack(m_from, window))
            m_from->setFocus(Qt::OtherFocusReason);
    }

    QPointer<QWidget> m_from;
    QPointer<QWidget> m_to;
    bool m_forgetQueued = false;
};

} // namespace

void focusByTabOnly(QWidget* control)
{
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(ClickFocusKeeper::instance());
}

} // namespace Corvelle::DS
