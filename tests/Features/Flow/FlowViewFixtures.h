#pragma once

#include "Features/Flow/FlowActions.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QStringList>
#include <optional>

// What the flow's view tests share: the actions a pane is handed, recorded, and the texts of a menu.
namespace Corvelle::FlowViewFixtures {

// Records what a pane hands to the workspace's actions; with a flow, a move is also made in it.
struct Recorder
{
    QList<QPair<ReplyIntent, std::optional<QString>>> requests;
    QList<QPair<QStringList, WorkState>> moves;
    FlowModel* flow = nullptr;

    FlowActions actions()
    {
        FlowActions a;
        a.request = [this](ReplyIntent intent, const std::optional<QString>& id) {
            requests.append({intent, id});
        };
        a.move = [this](const QStringList& ids, WorkState state) {
            moves.append({ids, state});
            if (flow)
                flow->moves()->move(ids, state);
        };
        return a;
    }
};

// The menu's entries in order, "-" for a separator.
inline QStringList menuTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace Corvelle::FlowViewFixtures
