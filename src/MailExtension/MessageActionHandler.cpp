/*
 * Answers the host before the call returns: one log entry, then the completion with an empty
 * decision, whatever the message holds.
 */
#include "MailExtension/MessageActionHandler.h"

namespace CorvelleExtension {

MessageActionHandler::MessageActionHandler() : m_logger(QStringLiteral("MessageAction")) {}

MessageActionHandler& MessageActionHandler::shared()
{
    static MessageActionHandler instance;
    return instance;
}

void MessageActionHandler::decideAction(const MEMessage& message, const Completion& completionHandler)
{
    Q_UNUSED(message);
    m_logger.info(QStringLiteral("decideAction invoqué (message entrant reçu par l'extension)"));
    completionHandler(std::nullopt);
}

} // namespace CorvelleExtension
