/*
 * Answers the host's two requests for handlers: message actions share one object, while each
 * compose session gets a fresh handler owned by the caller.
 */
#include "MailExtension/MailExtension.h"

#include "MailExtension/ComposeSessionHandler.h"
#include "MailExtension/MessageActionHandler.h"

namespace CorvelleExtension {

MEMessageActionHandler& MailExtension::handlerForMessageActions()
{
    return MessageActionHandler::shared();
}

std::unique_ptr<MEComposeSessionHandler> MailExtension::handler(const MEComposeSession& session)
{
    Q_UNUSED(session);
    return std::make_unique<ComposeSessionHandler>();
}

} // namespace CorvelleExtension
