#include "Features/Flow/FlowMoves.h"

#include "Features/Flow/FlowModel.h"

namespace Corvelle {

FlowMoves::UndoToken FlowMoves::move(const QStringList& ids, WorkState target)
{
    UndoToken token;
    for (const QString& id : ids) {
        const int index = m_flow.indexOf(id);
        if (index < 0 || m_flow.items().at(index).state == target)
            continue;
        // A second listing of the same id finds it already in the target state.
        token.insert(id, m_flow.items().at(index).state);
        m_flow.itemAt(index).state = target;
        m_flow.itemChangedAt(index);
    }
    if (!token.isEmpty())
        Q_EMIT m_flow.itemsChanged();
    return token;
}

void FlowMoves::restore(const UndoToken& token)
{
    bool changed = false;
    for (auto it = token.cbegin(); it != token.cend(); ++it) {
        const int index = m_flow.indexOf(it.key());
        if (index < 0 || m_flow.items().at(index).state == it.value())
            continue;
        m_flow.itemAt(index).state = it.value();
        m_flow.itemChangedAt(index);
        changed = true;
    }
    if (changed)
        Q_EMIT m_flow.itemsChanged();
}

void FlowMoves::setState(const QString& id, WorkState state)
{
    const int index = m_flow.indexOf(id);
    if (index < 0 || m_flow.items().at(index).state == state)
        return;
    m_flow.itemAt(index).state = state;
    m_flow.itemChangedAt(index);
    Q_EMIT m_flow.itemsChanged();
}

} // namespace Corvelle
