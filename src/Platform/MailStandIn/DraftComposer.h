#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The reply drafts the stand-in writes into an account's drafts folder, as Mail's "reply" would:
// RFC 822 with CRLF line ends, the subject "Re: …" encoded per RFC 2047 when not ASCII, In-Reply-To
// and References naming the original, a UTF-8 quoted-printable text body. Recipient headers are taken
// from the original's own (already encoded) headers, never built from free text.
namespace Corvelle::MailStandIn::DraftComposer {

QByteArray reply(const QByteArray& original, const AccountRecord& account, const QString& text, bool toAll,
                 const QDateTime& now);

} // namespace Corvelle::MailStandIn::DraftComposer
