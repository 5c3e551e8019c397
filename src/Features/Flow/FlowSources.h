#pragma once

#include "Core/Mail/ReadMessage.h"
#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace Corvelle {

class FlowModel;

// Which source the flow shows (the demonstration or one Mail folder) and the moves between them: a
// folder read merged into the folder's earlier items, the other side's items parked and brought back,
// and the demonstration's own tools. A part of FlowModel (flow->sources()).
class FlowSources : public QObject
{
    Q_OBJECT

public:
    struct MergeResult
    {
        QList<WorkItem> items;
        MergeReport report;
    };

    // The demonstration, nothing parked, no merge.
    explicit FlowSources(FlowModel& flow);
    ~FlowSources() override;

    const FlowSource& source() const { return m_source; }
    const std::optional<MergeReport>& lastMerge() const { return m_lastMerge; }

    // Refused (false, nothing changes) while the review is open. Parks the demonstration items when
    // leaving the demonstration; merges the folder's earlier items with the read; publishes lastMerge.
    bool useMail(const QString& account, const QString& mailbox, const QList<ReadMessage>& messages,
                 const QDateTime& now);
    // Pure: merges the earlier items of a folder with a read. An unchanged item keeps everything but
    // its received label, which is computed again for the read's time.
    static MergeResult merge(const QList<WorkItem>& previous, const QList<ReadMessage>& messages,
                             const QDateTime& now);
    // Back to the demonstration (parking the Mail items); only from a Mail folder with the review closed.
    void useDemo();
    // Fresh demonstration items; only on the demonstration source.
    void resetDemo();
    // Demonstration tool: a new message in the item's conversation.
    void simulateNewMessage(const QString& id);

Q_SIGNALS:
    void sourceChanged();
    void lastMergeChanged();

private:
    void setSource(FlowSource source);
    void setLastMerge(std::optional<MergeReport> report);

    FlowModel& m_flow;
    FlowSource m_source;
    std::optional<MergeReport> m_lastMerge;
    std::optional<QList<WorkItem>> m_parkedDemoItems;
    QList<WorkItem> m_parkedMailItems;
};

} // namespace Corvelle
