#pragma once

#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItemVocabulary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Corvelle {

// The two actions the flow workspace owns and hands down to the message list, the rows, the reader
// and the bulk bar: every reply request and every change of work state goes through them, so the
// time-slot prompt and the undo step live in one place. Both run on the main thread; an unset action
// does nothing.
struct FlowActions
{
    static const std::optional<QString>& noSingle()
    {
        static const std::optional<QString> none;
        return none;
    }

    // Replies of that type for one message (an id) or for the ticked visible messages (no id).
    std::function<void(ReplyIntent intent, const std::optional<QString>& single)> request;
    // Moves the messages to that state and registers one undo step when something changed.
    std::function<void(const QStringList& ids, WorkState state)> move;

    void requestReply(ReplyIntent intent, const std::optional<QString>& single) const
    {
        if (request)
            request(intent, single);
    }
    void requestReplies(ReplyIntent intent) const { requestReply(intent, noSingle()); }
    void moveTo(const QStringList& ids, WorkState state) const
    {
        if (move)
            move(ids, state);
    }
};

} // namespace Corvelle
