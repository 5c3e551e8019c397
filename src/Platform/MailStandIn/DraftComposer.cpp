/*
 * Builds a complete reply message from the original's headers and the given text, and returns its
 * bytes without storing them. The recipients are settled first, then the subject and the thread
 * headers. Only then is the message written out, header by header, with a blank line before the
 * encoded body.
 */
#include "Platform/MailStandIn/DraftComposer.h"

#include "Core/Mail/MailSafety.h"
#include "Platform/MailStandIn/MessageText.h"

#include <QLocale>
#include <QUuid>

namespace Corvelle::MailStandIn::DraftComposer {

namespace {

// Comparison key of a recipient, made only of the local part and domain. The sets below hold these
// keys, while the Cc list keeps each address as it was written.
QString addressKey(const QString& address)
{
    const AddressParts parts = splitAddressParts(address);
    return parts.local + QLatin1Char('@') + parts.domain;
}

QByteArray oneLine(QByteArray value)
{
    // Header values are unfolded already; make sure nothing can start a new header line.
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

} // namespace

QByteArray reply(const QByteArray& original, const AccountRecord& account, const QString& text, bool toAll,
                 const QDateTime& now)
{
    const QByteArray headers = MessageText::headerBlock(original);
    // A blank Reply-To counts as missing and falls back to From; with neither header, the reply's
    // To is empty.
    const QByteArray replyTo = MessageText::rawHeader(headers, "Reply-To").value_or(QByteArray()).trimmed();
    const QByteArray to =
        replyTo.isEmpty() ? MessageText::rawHeader(headers, "From").value_or(QByteArray()) : replyTo;

    QSet<QString> own;
    for (const QString& a : account.addresses)
        own.insert(addressKey(a));
    // Starting with the To recipients keeps them out of Cc, and adding each accepted address drops
    // repeats. For an original from ann to me and bob, with bob and ann in Cc, the reply goes to
    // ann with only bob in Cc.
    QSet<QString> seen;
    for (const QString& a : ReplySafety::splitAddresses(QString::fromLatin1(to)))
        seen.insert(addressKey(a));

    QStringList cc;
    if (toAll) {
        for (const char* name : {"To", "Cc"}) {
            // Latin-1 maps each byte to one character, and toLatin1() below reverses it, so the
            // header's bytes come through unchanged.
            const QString list =
                QString::fromLatin1(MessageText::rawHeader(headers, name).value_or(QByteArray()));
            for (const QString& a : ReplySafety::splitAddresses(list)) {
                const QString key = addressKey(a);
                if (own.contains(key) || seen.contains(key))
                    continue;
                seen.insert(key);
                cc.append(a);
            }
        }
    }

    QString subject = MessageText::header(headers, "Subject").trimmed();
    if (!subject.startsWith(QLatin1String("re:"), Qt::CaseInsensitive))
        subject = QStringLiteral("Re: ") + subject;

    const QString originalId = MessageText::messageId(headers);
    QByteArray references = MessageText::rawHeader(headers, "References").value_or(QByteArray()).trimmed();
    // The original's id goes last: references "<a> <b>" and id c give "<a> <b> <c>". Without an
    // id, the old references are carried over as they are and In-Reply-To is left out.
    if (!originalId.isEmpty())
        references =
            (references.isEmpty() ? QByteArray() : references + ' ') + '<' + originalId.toUtf8() + '>';

    // An account without addresses gives an empty string here: the draft then has no From line,
    // and the Message-ID takes the fallback domain.
    const QString from = account.addresses.value(0);
    const QString domain = from.contains(QLatin1Char('@')) ? from.section(QLatin1Char('@'), -1)
                                                           : QStringLiteral("corvelle.invalid");

    QByteArray out;
    if (!from.isEmpty())
        out += "From: " + oneLine(MessageText::encodeWords(from)) + "\r\n";
    out += "To: " + oneLine(to) + "\r\n";
    if (!cc.isEmpty())
        out += "Cc: " + oneLine(cc.join(QStringLiteral(", ")).toLatin1()) + "\r\n";
    out += "Subject: " + MessageText::encodeWords(subject) + "\r\n";
    // The C locale keeps day and month names in English whatever the user's language, and the
    // conversion to UTC is what makes the fixed +0000 true.
    out += "Date: " +
           QLocale::c().toString(now.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           " +0000\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
           oneLine(domain.toUtf8()) + ">\r\n";
    if (!originalId.isEmpty())
        out += "In-Reply-To: <" + oneLine(originalId.toUtf8()) + ">\r\n";
    if (!references.isEmpty())
        out += "References: " + oneLine(references) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "\r\n";
    out += MessageText::encodeQuotedPrintable(text.toUtf8());
    out += "\r\n";
    return out;
}

} // namespace Corvelle::MailStandIn::DraftComposer
