#pragma once

#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"

#include <QString>

// The reply texts of the demonstration items: a French reply assembled from fixed sentences, the
// item's sender, subject, dossier and missing information, and the time slots the user typed. Where
// a piece of information is missing it writes a bracketed placeholder ("[pièce à préciser]",
// "[créneaux à valider]"), which the review refuses to validate until the user replaces it.
//
// The texts are French whatever the interface language: they stand for what the model would write to
// a French correspondent, not for interface text, so they are never looked up in the translation table.
namespace Corvelle::DraftSimulator {

// Greeting, a blank line, the body of the intent, a blank line and "Cordialement,". Pure; never fails.
// `slots` is the batch's validated slots text, used only by proposeSlots.
QString draft(ReplyIntent intent, const WorkItem& item, const QString& slots);

} // namespace Corvelle::DraftSimulator
