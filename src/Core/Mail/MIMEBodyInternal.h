#pragma once

#include "Core/Mail/MIMEBody.h"

#include <optional>

// Helpers shared by the files of the MIME body reading; not part of its interface.
namespace Corvelle::MIMEBody::detail {

// The decoding `string` tries first for a (lower-cased) charset name; UTF-8 for any name it does
// not know.
enum class FirstDecoding
{
    utf8,
    latin1,
    windows1252,
    ascii,
    latin9
};

inline FirstDecoding firstDecoding(const std::optional<QString>& charset)
{
    if (!charset)
        return FirstDecoding::utf8;
    const QString& name = *charset;
    if (name == u"iso-8859-1" || name == u"latin1" || name == u"iso8859-1")
        return FirstDecoding::latin1;
    if (name == u"windows-1252" || name == u"cp1252")
        return FirstDecoding::windows1252;
    if (name == u"us-ascii" || name == u"ascii")
        return FirstDecoding::ascii;
    if (name == u"iso-8859-15")
        return FirstDecoding::latin9;
    return FirstDecoding::utf8;
}

// Quoted-printable decoding of a text; with `crLfPending`, a CR before an LF is read as absent, as
// if every CR LF had been turned into LF first.
QByteArray decodeQuotedPrintableText(QStringView text, bool crLfPending);

// `whole`, when given, holds exactly the characters of `text` and is returned for an unchanged text.
QString repairUTF8(QStringView text, const QString* whole);

} // namespace Corvelle::MIMEBody::detail
