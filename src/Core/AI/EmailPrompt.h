#pragma once

#include "Core/Models/MailCategory.h"

#include <QList>
#include <QString>
#include <optional>

// The texts sent to a model: system instructions, and untrusted e-mail or draft text framed as data.
//
// The frames put the untrusted text between an opening and a closing marker that carry a boundary,
// a fresh random UUID the caller draws for each request (Text::upperUuid()); nothing inside the text
// can close the frame without knowing it. The frame functions never draw a boundary themselves and
// never cut, escape or strip what they frame.
//
// The system texts are fixed French literals and are never translated; only the display names of
// tones and retouch actions follow the interface language.
namespace Corvelle {

struct MailMessageSnapshot;

// Reply styles offered to the user; `professional` is the fallback of the stored default tone.
enum class ReplyTone
{
    professional,
    friendly,
    natural,
    formal,
    commercial,
    brief,
    detailed
};

// Retouch actions for a draft.
enum class ReplyTransform
{
    shorten,
    expand,
    fixSpelling,
    moreProfessional,
    warmer
};

namespace ReplyTones {
const QList<ReplyTone>& allCases();
QString id(ReplyTone tone);
// Exactly one of the identifiers (case-sensitive, no trimming).
std::optional<ReplyTone> fromId(const QString& id);
// Looked up in the translation table.
QString displayName(ReplyTone tone);
// The line written after "Ton demandé : ", always French.
QString styleLine(ReplyTone tone);
} // namespace ReplyTones

namespace ReplyTransforms {
const QList<ReplyTransform>& allCases();
QString id(ReplyTransform transform);
// Exactly one of the identifiers (case-sensitive, no trimming).
std::optional<ReplyTransform> fromId(const QString& id);
QString displayName(ReplyTransform transform);
// The line written after "Consigne : ", always French.
QString instruction(ReplyTransform transform);
} // namespace ReplyTransforms

namespace EmailPrompt {

// The paragraph telling the model that the e-mail is untrusted data.
QString rulesParagraph();

// The longest sender and subject a frame carries, in characters; a longer one is cut there and ends
// with "…".
inline constexpr qsizetype maxSenderCharacters = 1000;
inline constexpr qsizetype maxSubjectCharacters = 1000;

// One e-mail framed as data (uses the snapshot's sender, subject, body and bodyWasTruncated). The body
// goes as it is (cutting it is the caller's business); the sender and the subject are cut at their
// bounds.
QString wrap(const MailMessageSnapshot& message, const QString& boundary);
// A draft framed as data, for a retouch.
QString wrapDraft(const QString& draft, const QString& boundary);

// System text of the classification of a message into one of `categories` (the active ones).
QString classificationSystem(const QList<MailCategory>& categories);
// System text of a reply draft; `customInstructions` are the user's standing writing instructions.
QString replySystem(ReplyTone tone, const QString& customInstructions);
// System text of a retouch of a draft.
QString transformSystem(ReplyTransform transform);

} // namespace EmailPrompt

} // namespace Corvelle
