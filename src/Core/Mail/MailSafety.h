#pragma once

#include "Core/Mail/MailTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The safety rules that keep automatic actions away from dangerous folders and addresses, and the
// quoted body of a reply draft. Pure functions, no state.
namespace Corvelle {

// The lower-cased local part and domain of an address.
struct AddressParts
{
    QString local;
    QString domain;
    bool operator==(const AddressParts&) const = default;
};

// Splits one address (bare, or "Name <local@domain>") into its lower-cased local part and domain.
// Only the text between the last "<" and the last ">" is looked at when both exist in that order.
// Without a usable "@" the local part is the whole candidate lower-cased (untrimmed), the domain empty.
// The clean-up analyser's address splitter is this function.
AddressParts splitAddressParts(const QString& text);

namespace MailSafety {
// Trash and junk folder names, lower case, English and French.
const QSet<QString>& forbiddenNames();
// Names of folders that Mail or a provider manages (drafts, sent, outbox, all mail, ...), lower case.
const QSet<QString>& systemNames();
// The last non-empty component of a folder path, lower-cased; the whole text when it has none.
QString leaf(const QString& path);
// Membership of a folder path's leaf, where a precomposed accented letter equals its decomposed form.
bool isForbidden(const QString& path);
bool isSystem(const QString& path);
} // namespace MailSafety

namespace ReplySafety {
// Reply-To trimmed of white space and line breaks when not empty, otherwise the sender unchanged.
QString replyTarget(const MailMessageSnapshot& message);
// The addresses of an address list; commas inside quotes or angle brackets do not split.
QStringList splitAddresses(const QString& list);
// Whether one address is an automatic address that accepts no reply (noreply, ne-pas-répondre, ...).
bool isNoReply(const QString& address);
// True when the reply target is not empty and every address of it is a no-reply address.
bool replyUnavailable(const MailMessageSnapshot& message);
// The bracketed placeholders ("[Prénom]") still present in a draft, in order, brackets included.
QStringList unfilledFields(const QString& draft);
} // namespace ReplySafety

namespace MailQuote {
// The body of a reply draft: the trimmed reply text, then the sender's line and the quoted body.
QString replyBody(const QString& reply, const MailMessageSnapshot& quoting);
} // namespace MailQuote

} // namespace Corvelle
