#pragma once

#include "Core/Mail/CleanupTypes.h"
#include "Core/Mail/MailSafety.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The local clean-up analyser: decodes the folder scan's output and sorts its messages, without any
// model or network, into up to five groups of trash candidates. Flagged messages and messages whose
// subject looks sensitive (invoices, contracts, security codes, identity papers, taxes) are never
// proposed. Pure functions over constant tables; safe to call from any thread.
namespace Corvelle::CleanupAnalyzer {

inline constexpr QChar unitSeparator{0x1F};
inline constexpr QChar recordSeparator{0x1E};

// Markers searched inside a sender's local part (all lower case, tested in this order).
const QStringList& notificationSender();
const QStringList& promoSenderStrong();
const QStringList& promoSenderWeak();
const QStringList& promoDomainMarkers();
const QStringList& promoSubject();

// The expression of sensitive subjects, matched against the folded subject.
const QString& protectedPattern();
const QRegularExpression& protectedRegex();

// The lower-cased local part and domain of an address (the splitter the no-reply rule uses too).
AddressParts address(const QString& text);

// Decodes the scan program's output; throws CleanupError::unreadableScan on a malformed shape.
QList<MailboxMessage> parse(const QString& output);

// A promotion or newsletter: a subject holding one of the promotional fragments, or a sender whose
// local part and domain score 2 or more (a strong token alone, or a weak token with a marketing
// domain).
bool isPromotion(const MailboxMessage& message);

// Whether the message is never proposed: flagged, or a subject that looks sensitive. The clean-up
// screen counts protected messages with it; groups() leaves exactly these out.
bool isProtected(const MailboxMessage& message);

// The non-empty groups, in the order of CleanupKind.
QList<CleanupGroup> groups(const QList<MailboxMessage>& messages, const CleanupSettings& settings);

namespace detail {
// Fast equivalents of QString::toLower and Text::fold for the subjects the analyser sees by the
// hundred thousand; same results as those two for every text.
QString lower(const QString& text);
QString fold(const QString& text);
} // namespace detail

} // namespace Corvelle::CleanupAnalyzer
