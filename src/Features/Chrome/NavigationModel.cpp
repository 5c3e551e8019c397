/*
 * Turns a destination into filter settings of the flow and announces changes of the window's
 * navigation state. The setters that emit a signal share one pattern: an equal value returns
 * early, otherwise the field is stored first and the signal sent last, so a listener that reads
 * the model back sees the new value. The early return also ends loops between views that both set
 * and observe the model.
 */
#include "Features/Chrome/NavigationModel.h"

#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"

#include <QCoreApplication>

namespace Corvelle {

Destination Destination::ofQueue(WorkQueue queue)
{
    Destination destination(Kind::queue);
    destination.m_queue = queue;
    return destination;
}

Destination Destination::ofNature(MailNature nature)
{
    Destination destination(Kind::nature);
    destination.m_nature = nature;
    return destination;
}

bool Destination::operator==(const Destination& other) const
{
    if (m_kind != other.m_kind)
        return false;
    // The payload that does not belong to the kind keeps its default value, so it is left out of
    // the comparison.
    switch (m_kind) {
    case Kind::queue:
        return m_queue == other.m_queue;
    case Kind::nature:
        return m_nature == other.m_nature;
    case Kind::cleanup:
    case Kind::assistant:
        break;
    }
    return true;
}

bool Destination::showsFlow(const std::optional<Destination>& destination)
{
    return !destination || destination->kind() == Kind::queue || destination->kind() == Kind::nature;
}

QString Destination::title(const std::optional<Destination>& destination)
{
    if (!destination)
        return QCoreApplication::translate("RootView", "Flux");
    switch (destination->kind()) {
    case Kind::queue:
        return WorkQueues::label(destination->queue());
    case Kind::nature:
        return MailNatures::label(destination->nature());
    case Kind::cleanup:
        return QCoreApplication::translate("RootView", "Nettoyage");
    case Kind::assistant:
        break;
    }
    return QCoreApplication::translate("RootView", "Message Mail");
}

NavigationModel::NavigationModel(FlowModel* flow, QObject* parent)
    : QObject(parent), m_flow(flow), m_destination(Destination::ofQueue(WorkQueue::toProcess))
{
}

void NavigationModel::setDestination(const std::optional<Destination>& destination)
{
    if (destination == m_destination)
        return;
    m_destination = destination;
    // The filters are set before the signal goes out, so listeners find the flow already switched
    // to the new destination.
    if (m_flow)
        apply(m_destination, *m_flow);
    Q_EMIT destinationChanged();
}

void NavigationModel::start()
{
    if (m_flow)
        apply(m_destination, *m_flow);
}

void NavigationModel::apply(const std::optional<Destination>& destination, FlowModel& flow)
{
    if (!destination)
        return;
    switch (destination->kind()) {
    case Destination::Kind::queue:
        // Queue and nature are separate filters: a nature left from the previous destination would
        // go on narrowing the new queue.
        flow.filters()->setNatureFilter(std::nullopt);
        flow.filters()->setQueue(destination->queue());
        break;
    case Destination::Kind::nature:
        flow.filters()->setQueue(WorkQueue::all);
        flow.filters()->setNatureFilter(destination->nature());
        break;
    case Destination::Kind::cleanup:
    case Destination::Kind::assistant:
        break;
    }
}

void NavigationModel::setSidebarShown(bool shown)
{
    if (shown == m_sidebarShown)
        return;
    m_sidebarShown = shown;
    Q_EMIT sidebarShownChanged();
}

void NavigationModel::setContentWidth(int width)
{
    const bool narrow = width < sidebarThreshold;
    // m_narrow starts empty, and an empty optional equals neither true nor false, so the first
    // report passes. Later, going from 1000 to 960 returns here, while 959 is narrow and hides the
    // sidebar.
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    setSidebarShown(!narrow);
}

void NavigationModel::setDropTarget(const std::optional<WorkQueue>& queue)
{
    if (queue == m_dropTarget)
        return;
    m_dropTarget = queue;
    Q_EMIT dropTargetChanged();
}

void NavigationModel::leaveDropTarget(WorkQueue queue)
{
    // A drag may enter the next row before it leaves the last one. The late leave of the old row
    // then finds another queue here and must not clear it.
    if (m_dropTarget == queue)
        setDropTarget(std::nullopt);
}

} // namespace Corvelle
