#pragma once

#include "Core/Mail/ScriptHost.h"

#include <QString>
#include <functional>

// The in-process script host of this platform: it compiles only the application's own Mail library
// (recognised by its exact text) and answers its handlers over the local mail store, with the values,
// error numbers and messages the library's handlers give when Mail itself runs them.
//
//   list_accounts   rows {name, type, enabled, folder paths} in store order, then the local row
//   read_selection  10 items of the newest selected message (the 10th its Mail id); 9001 when nothing
//                   is selected
//   move_message    true when the message shows up in the destination within 20 checks, else false;
//                   9003 when the message is not in its folder any more, 9005 for a missing destination
//   reply_draft     writes an RFC 822 reply into the account's drafts folder; true
//   (both act on the message of the Mail id they are given, which must still hold the Message-ID; given
//   0, on the one message of the folder holding the Message-ID, 9006 when several hold it)
//   selection_count, echo_text
//
// A store that does not exist answers -600 (Mail is not running); a store whose lock stays held answers
// -1712 (the Apple event timed out). Faults come from FaultControl.
// Synchronous; the move check blocks the calling thread between its checks, as the library's own
// handler waits on Mail.
namespace Corvelle::MailStandIn {

class StandInScriptHost final : public ScriptHost
{
public:
    // The store at `storeRoot` (MailStore::defaultRoot() when empty).
    explicit StandInScriptHost(QString storeRoot = {});

    std::unique_ptr<HostScript> makeScript(const QString& source) override;

    // Replaces the pause between two move checks (tests); by default the thread sleeps.
    void setPause(std::function<void(int ms)> pause) { m_pause = std::move(pause); }

private:
    QString m_root;
    std::function<void(int)> m_pause;
};

} // namespace Corvelle::MailStandIn
