/*
 * Supplies the reply intents in a fixed order and their translated labels.
 */
#include "Core/Models/FlowRecords.h"

#include <QCoreApplication>

namespace Corvelle::ReplyIntents {

const QList<ReplyIntent>& allCases()
{
    // Built once on the first call, so the returned reference stays valid; a new intent must be
    // added here and in label() by hand.
    static const QList<ReplyIntent> cases{ReplyIntent::acknowledge, ReplyIntent::requestDocument,
                                          ReplyIntent::proposeSlots, ReplyIntent::followUp};
    return cases;
}

QString label(ReplyIntent intent)
{
    switch (intent) {
    case ReplyIntent::acknowledge:
        return QCoreApplication::translate("ReplyIntent", "Accuser réception");
    case ReplyIntent::requestDocument:
        return QCoreApplication::translate("ReplyIntent", "Demander une pièce");
    case ReplyIntent::proposeSlots:
        return QCoreApplication::translate("ReplyIntent", "Proposer des créneaux");
    case ReplyIntent::followUp:
        return QCoreApplication::translate("ReplyIntent", "Préparer une relance");
    }
    // Reached only by a value without a case above, which gets a null string.
    return {};
}

} // namespace Corvelle::ReplyIntents
