/*
 * Trims a Message-ID down to its bare text, so that a header value and a raw source can be
 * compared as plain strings.
 */
#include "Core/Mail/MessageIdentity.h"

#include "Core/Mail/MIMEBody.h"

namespace Corvelle::MessageIdentity {

QString fromHeaderValue(const QString& value)
{
    auto strip = [](QChar c) { return c == u'<' || c == u'>' || c == u'\uFEFF' || c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && strip(value[begin]))
        ++begin;
    while (end > begin && strip(value[end - 1]))
        --end;
    // " <a@b>" gives begin 2 and end 5, hence "a@b"; input made only of stripped characters leaves
    // both equal and yields an empty string.
    return value.sliced(begin, end - begin);
}

QString ofSource(const QString& source)
{
    return fromHeaderValue(MIMEBody::headers(source).value(QStringLiteral("message-id")));
}

} // namespace Corvelle::MessageIdentity
