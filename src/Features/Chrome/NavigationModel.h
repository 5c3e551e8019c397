#pragma once

#include "Core/Models/WorkItemVocabulary.h"
#include "Core/Models/WorkQueue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace Corvelle {

class FlowModel;

// What the main window shows: the flow filtered to a queue or to a nature, the clean-up screen or
// the assistant. Two destinations are equal when they have the same kind and, for a queue or a
// nature, the same payload.
class Destination
{
public:
    enum class Kind
    {
        queue,
        nature,
        cleanup,
        assistant
    };

    static Destination ofQueue(WorkQueue queue);
    static Destination ofNature(MailNature nature);
    static Destination cleanup() { return Destination(Kind::cleanup); }
    static Destination assistant() { return Destination(Kind::assistant); }

    Kind kind() const { return m_kind; }
    // Meaningful only for the kind queue, resp. nature.
    WorkQueue queue() const { return m_queue; }
    MailNature nature() const { return m_nature; }

    bool operator==(const Destination& other) const;

    // The flow is shown for a queue, a nature, and for no destination at all.
    static bool showsFlow(const std::optional<Destination>& destination);
    // The window title: the queue's or nature's label, "Nettoyage", "Message Mail", or "Flux" for none.
    static QString title(const std::optional<Destination>& destination);

private:
    explicit Destination(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::queue;
    WorkQueue m_queue = WorkQueue::toProcess;
    MailNature m_nature = MailNature::clientRequest;
};

// The navigation state of the main window, shared by the sidebar, the toolbar and the root view: the
// destination (pushed into the flow model's queue and nature filter whenever it changes), whether
// the sidebar column is shown, and the sidebar queue under a drag in progress. It lives as long as
// the window's content: a reopened window starts again from a fresh model. Main thread only; the
// flow model must outlive it.
class NavigationModel : public QObject
{
    Q_OBJECT

public:
    // The content width under which the sidebar column is hidden.
    static constexpr int sidebarThreshold = 960;

    // Destination "À traiter", sidebar shown, no drop target. Nothing is pushed into the flow until
    // start().
    explicit NavigationModel(FlowModel* flow, QObject* parent = nullptr);

    const std::optional<Destination>& destination() const { return m_destination; }
    // Stores the destination; a different value is pushed into the flow model and notified.
    void setDestination(const std::optional<Destination>& destination);
    // The window shows the assistant (the toolbar's button, Ctrl+J, a compose URL).
    void showAssistant() { setDestination(Destination::assistant()); }
    bool showsFlow() const { return Destination::showsFlow(m_destination); }
    QString title() const { return Destination::title(m_destination); }

    // Pushes the current destination into the flow, as when the window is first shown.
    void start();
    // A queue clears the nature filter, then sets the queue; a nature sets the queue `all`, then the
    // filter; the other destinations leave the flow as it is. Each setter prunes the selection.
    static void apply(const std::optional<Destination>& destination, FlowModel& flow);

    bool sidebarShown() const { return m_sidebarShown; }
    void toggleSidebar() { setSidebarShown(!m_sidebarShown); }
    // The width given to the window's content. The first report and every crossing of the threshold
    // show or hide the sidebar (shown from exactly the threshold); between crossings the user's own
    // choice stays.
    void setContentWidth(int width);

    const std::optional<WorkQueue>& dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<WorkQueue>& queue);
    // A drag left the row of `queue`: the target is cleared only if it is still that queue.
    void leaveDropTarget(WorkQueue queue);

Q_SIGNALS:
    void destinationChanged();
    void sidebarShownChanged();
    void dropTargetChanged();

private:
    void setSidebarShown(bool shown);

    QPointer<FlowModel> m_flow;
    std::optional<Destination> m_destination;
    bool m_sidebarShown = true;
    std::optional<bool> m_narrow;
    std::optional<WorkQueue> m_dropTarget;
};

} // namespace Corvelle

Q_DECLARE_METATYPE(Corvelle::Destination)
