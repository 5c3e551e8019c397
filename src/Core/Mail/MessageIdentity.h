#pragma once

#include <QString>

// What a message's Message-ID is, said once: the bulk reading keys the flow's items by it and the
// store's look-up compares against it, so both must read one header the same way.
namespace Corvelle::MessageIdentity {

// The identifier in a decoded Message-ID header value: every "<", ">", white space (line breaks, a
// stray carriage return and no-break spaces included) and byte order mark at both ends removed.
QString fromHeaderValue(const QString& decodedValue);
// The identifier of a raw message given as text: its "message-id" header decoded as the reading
// decodes headers (MIMEBody::headers), then fromHeaderValue(). Empty when the header is missing.
QString ofSource(const QString& source);

} // namespace Corvelle::MessageIdentity
