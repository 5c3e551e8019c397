#pragma once

#include "MailExtension/ExtensionLog.h"
#include "MailExtension/MailKit.h"

namespace CorvelleExtension {

// Mail's question about each incoming message: logged, and always answered with no action, so Mail
// leaves every message as it is. One instance per process, bound to no thread: it only holds its
// logger, which never changes.
class MessageActionHandler final : public MEMessageActionHandler
{
public:
    // Created on first use (thread-safe), alive until the process ends.
    static MessageActionHandler& shared();

    // Logs one entry, then calls `completionHandler` once, on the calling thread, with no decision.
    void decideAction(const MEMessage& message, const Completion& completionHandler) override;

private:
    MessageActionHandler();

    Logger m_logger;
};

} // namespace CorvelleExtension
