/*
 * Changes work states through one private step that writes an item and reports its index, while
 * the public operations look ids up and emit itemsChanged at most once.
 */
#include "Features/Flow/FlowMoves.h"

#include "Features/Flow/FlowModel.h"

namespace Corvelle {

bool FlowMoves::setStateAt(int index, WorkState state)
{
    // Callers pass the result of indexOf straight in, so the negative index has to be ruled out
    // before at() reads the list.
    if (index < 0 || m_flow.items().at(index).state == state)
        return false;
    m_flow.itemAt(index).state = state;
    m_flow.itemChangedAt(index);
    return true;
}

FlowMoves::UndoToken FlowMoves::move(const QStringList& ids, WorkState target)
{
    UndoToken token;
    for (const QString& id : ids) {
        const int index = m_flow.indexOf(id);
        if (index < 0)
            continue;
        // A second listing of the same id finds it already in the target state.
        const WorkState before = m_flow.items().at(index).state;
        if (setStateAt(index, target))
            token.insert(id, before);
    }
    if (!token.isEmpty())
        Q_EMIT m_flow.itemsChanged();
    return token;
}

void FlowMoves::restore(const UndoToken& token)
{
    bool changed = false;
    // The call stands left of the ||, since an earlier change would otherwise short-circuit the
    // remaining items.
    for (auto it = token.cbegin(); it != token.cend(); ++it)
        changed = setStateAt(m_flow.indexOf(it.key()), it.value()) || changed;
    if (changed)
        Q_EMIT m_flow.itemsChanged();
}

void FlowMoves::setState(const QString& id, WorkState state)
{
    if (setStateAt(m_flow.indexOf(id), state))
        Q_EMIT m_flow.itemsChanged();
}

} // namespace Corvelle
