#include "App/RootView.h"

#include "Core/Models/WorkQueue.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Shared/Notices.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Corvelle {

RootView::RootView(FlowModel& flow, TrashRunProbe trashRunning, QWidget* parent)
    : QWidget(parent), m_flow(&flow), m_trashRunning(std::move(trashRunning))
{
    setObjectName(QStringLiteral("rootView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_detail = new QStackedWidget(this);
    m_detail->setObjectName(QStringLiteral("rootDetail"));
    layout->addWidget(m_detail);

    m_flowScreen = makeFlowPlaceholder();
    // The clean-up and the assistant screens come with their own models; until then an empty state
    // says where the user is.
    m_cleanupScreen = new DS::DSEmptyState(
        QStringLiteral("trash"), QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Nettoyage")),
        QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Cet écran arrive dans une prochaine version.")));
    m_cleanupScreen->setObjectName(QStringLiteral("cleanupScreen"));
    m_assistantScreen = new DS::DSEmptyState(
        QStringLiteral("envelope"), QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Message Mail")),
        QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Cet écran arrive dans une prochaine version.")));
    m_assistantScreen->setObjectName(QStringLiteral("assistantScreen"));
    m_detail->addWidget(m_flowScreen);
    m_detail->addWidget(m_cleanupScreen);
    m_detail->addWidget(m_assistantScreen);

    connect(&flow, &FlowModel::queueChanged, this, [this] {
        if (m_screen == Screen::flow)
            Q_EMIT titleChanged();
    });
}

QWidget* RootView::makeFlowPlaceholder()
{
    // The flow workspace takes this place once it is built; the placeholder names the queue shown.
    auto* placeholder =
        new DS::DSEmptyState(QStringLiteral("tray"), QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Flux")),
                             QStringLiteral(QT_TRANSLATE_NOOP(
                                 "Localizable", "La liste des messages arrive dans une prochaine version.")));
    placeholder->setObjectName(QStringLiteral("flowScreen"));
    return placeholder;
}

void RootView::setScreen(Screen screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    switch (screen) {
    case Screen::flow:
        m_detail->setCurrentWidget(m_flowScreen);
        break;
    case Screen::cleanup:
        m_detail->setCurrentWidget(m_cleanupScreen);
        break;
    case Screen::assistant:
        m_detail->setCurrentWidget(m_assistantScreen);
        break;
    }
    Q_EMIT screenChanged();
    Q_EMIT titleChanged();
}

QString RootView::title() const
{
    switch (m_screen) {
    case Screen::flow:
        return m_flow ? WorkQueues::label(m_flow->queue()) : QCoreApplication::translate("RootView", "Flux");
    case Screen::cleanup:
        return QCoreApplication::translate("RootView", "Nettoyage");
    case Screen::assistant:
        return QCoreApplication::translate("RootView", "Message Mail");
    }
    return {};
}

AppDelegate::Blocker RootView::blockerFor(TrashRunProbe trashRunning)
{
    return [probe = std::move(trashRunning)] { return probe && probe(); };
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the content comes on screen the guard is installed again, replacing any earlier one.
    AppDelegate::setTerminationBlocker(blockerFor(m_trashRunning));
}

} // namespace Corvelle
