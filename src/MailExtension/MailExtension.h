#pragma once

#include "MailExtension/MailKit.h"

namespace CorvelleExtension {

// The extension's principal class, which Mail asks for its handlers: a new compose handler for every
// compose window, and the one message-action handler of the process. It keeps no reference to what it
// hands out. Main thread.
class MailExtension final : public MEExtension
{
public:
    MEMessageActionHandler& handlerForMessageActions() override;
    std::unique_ptr<MEComposeSessionHandler> handler(const MEComposeSession& session) override;
};

} // namespace CorvelleExtension
