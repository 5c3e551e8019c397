// Readable-text extraction (MIMEBody: headers, multipart walk, transfer decoding, charsets, HTML to
// text, tidying).
//
// BM_readableText runs over a generated corpus of varied, ordinary messages. BM_shape runs what the
// bulk reading does for one message (decoded headers and readable text) over single messages of the
// shapes that cost the most, each at 1 MB and 10 MB so that the two figures show whether the time
// grows linearly with the size:
//   base64_line       a UTF-8 text body in base64 on one line
//   qp_line           a UTF-8 text body in quoted-printable on one line, no soft line breaks
//   8bit_line         an 8-bit UTF-8 text body on one line, as Mail hands it (one character per byte)
//   html_line         an 8-bit HTML body on one line
//   many_parts        a mixed multipart of thousands of small inline images and attachments
//   deep_nesting      eight levels of multiparts, each with an image, the text at the bottom
//   encoded_headers   long folded headers made of many encoded words
//   newsletter        a quoted-printable HTML newsletter: tables, inline styles, entities, links
// Target: 100 MB/s or more of source text on one core for every shape, and a 10 MB message costing
// at most 11 times a 1 MB one.

#include "BenchSupport.h"
#include "Core/Mail/MIMEBody.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace Corvelle;

namespace {

QString paragraph(QRandomGenerator& random, int words)
{
    static const QStringList vocabulary = {
        QStringLiteral("bonjour"),   QStringLiteral("réunion"), QStringLiteral("facture"),
        QStringLiteral("livraison"), QStringLiteral("équipe"),  QStringLiteral("merci"),
        QStringLiteral("projet"),    QStringLiteral("délai"),   QStringLiteral("client"),
        QStringLiteral("à"),         QStringLiteral("demain"),  QStringLiteral("contrat"),
        QStringLiteral("the"),       QStringLiteral("meeting"), QStringLiteral("invoice"),
        QStringLiteral("€"),
    };
    QString text;
    for (int i = 0; i < words; ++i) {
        text += vocabulary[int(random.bounded(vocabulary.size()))];
        text += (i % 12 == 11) ? u'\n' : u' ';
    }
    return text;
}

QString base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QString out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += QString::fromLatin1(encoded.mid(i, 76)) + QStringLiteral("\r\n");
    return out;
}

QString quotedPrintable(const QByteArray& bytes)
{
    QString out;
    int column = 0;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += QStringLiteral("\r\n");
            column = 0;
            continue;
        }
        if (column >= 72) {
            out += QStringLiteral("=\r\n");
            column = 0;
        }
        if (u >= 0x80 || c == '=') {
            out += QStringLiteral("=%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
            column += 3;
        } else {
            out += QLatin1Char(c);
            ++column;
        }
    }
    return out;
}

QString html(QRandomGenerator& random, int paragraphs)
{
    QString out = QStringLiteral(
        "<html><head><title>Lettre</title><style>p{margin:0} .x{color:red}</style></head><body>"
        "<script>var tracking = 1;</script><table>");
    for (int i = 0; i < paragraphs; ++i)
        out += QStringLiteral("<tr><td><p class=\"x\">") + paragraph(random, 40).toHtmlEscaped() +
               QStringLiteral("&nbsp;&eacute;&#233;&#x20AC;</p><br/></td></tr>\r\n");
    return out + QStringLiteral("</table></body></html>");
}

QString headers(const QString& subject, const QString& contentType, const QString& extra = {})
{
    return QStringLiteral(
               "Return-Path: <bounce@example.org>\r\nReceived: from mx.example.org by mail.example.com;\r\n"
               " Tue, 1 Dec 2026 10:00:00 +0100\r\nFrom: =?UTF-8?Q?Ren=C3=A9_Dupont?= <rene@example.org>\r\n"
               "To: moi@example.com\r\nSubject: ") +
           subject +
           QStringLiteral("\r\nMessage-ID: <abc.123@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: ") +
           contentType + QStringLiteral("\r\n") + extra + QStringLiteral("\r\n");
}

QStringList corpus()
{
    QRandomGenerator random(42);
    QStringList messages;
    for (int round = 0; round < 40; ++round) {
        const int size = 20 + int(random.bounded(400));
        // Plain 8-bit UTF-8.
        messages.append(headers(QStringLiteral("Plain"), QStringLiteral("text/plain; charset=utf-8"),
                                QStringLiteral("Content-Transfer-Encoding: 8bit\r\n")) +
                        paragraph(random, size * 4));
        // Quoted-printable Latin-1.
        messages.append(headers(QStringLiteral("=?iso-8859-1?Q?Caf=E9?="),
                                QStringLiteral("text/plain; charset=iso-8859-1"),
                                QStringLiteral("Content-Transfer-Encoding: quoted-printable\r\n")) +
                        quotedPrintable(paragraph(random, size * 4).toLatin1()));
        // Alternative: base64 plain and QP HTML.
        messages.append(
            headers(QStringLiteral("Alternative"),
                    QStringLiteral("multipart/alternative; boundary=\"ALT\"")) +
            QStringLiteral("--ALT\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
                           "base64\r\n\r\n") +
            base64Lines(paragraph(random, size * 4).toUtf8()) +
            QStringLiteral("--ALT\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
                           "quoted-printable\r\n\r\n") +
            quotedPrintable(html(random, size / 4).toUtf8()) + QStringLiteral("--ALT--\r\n"));
        // HTML only, as newsletters send it.
        messages.append(
            headers(QStringLiteral("Newsletter"), QStringLiteral("multipart/alternative; boundary=\"N\"")) +
            QStringLiteral("--N\r\nContent-Type: text/html; charset=utf-8\r\n\r\n") + html(random, size / 2) +
            QStringLiteral("\r\n--N--\r\n"));
        // Mixed with a nested alternative and a base64 attachment.
        QByteArray attachment(size * 200, '\0');
        for (char& c : attachment)
            c = char(random.bounded(256));
        messages.append(
            headers(QStringLiteral("Pièce jointe"), QStringLiteral("multipart/mixed; boundary=\"MIX\"")) +
            QStringLiteral("--MIX\r\nContent-Type: multipart/alternative; boundary=\"IN\"\r\n\r\n--IN\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n\r\n") +
            paragraph(random, size) +
            QStringLiteral(
                "\r\n--IN--\r\n--MIX\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
                "filename=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n") +
            base64Lines(attachment) + QStringLiteral("--MIX--\r\n"));
    }
    return messages;
}

void BM_readableText(benchmark::State& state)
{
    const QStringList messages = corpus();
    qint64 bytes = 0;
    for (const QString& m : messages)
        bytes += m.size(); // source characters: the sources are ASCII, one byte each on the wire
    for (auto _ : state) {
        for (const QString& m : messages)
            benchmark::DoNotOptimize(MIMEBody::readableText(m));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["messages"] = double(messages.size());
    state.counters["corpus_MB"] = double(bytes) / 1e6;
    state.counters["peak_rss_MB"] = Bench::peakMegabytes();
}
BENCHMARK(BM_readableText)->Unit(benchmark::kMillisecond);

// --- Shapes that cost -------------------------------------------------------------------------

// Words of the paragraph vocabulary up to `size` characters; a line feed after every `lineWords`
// words, none when 0.
QString text(QRandomGenerator& random, qsizetype size, int lineWords)
{
    QString out;
    out.reserve(size + 16);
    int words = 0;
    while (out.size() < size) {
        out += paragraph(random, 1).chopped(1);
        out += (lineWords > 0 && ++words % lineWords == 0) ? u'\n' : u' ';
    }
    return out;
}

// Base64 lines of `lineLength` characters and CR LF; one line when 0.
QString base64(const QByteArray& bytes, qsizetype lineLength)
{
    const QString encoded = QString::fromLatin1(bytes.toBase64());
    if (lineLength == 0)
        return encoded + QStringLiteral("\r\n");
    QString out;
    out.reserve(encoded.size() + encoded.size() / lineLength * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += lineLength) {
        out += QStringView(encoded).mid(i, lineLength);
        out += QStringLiteral("\r\n");
    }
    return out;
}

// Quoted-printable of bytes without line feeds, on one line (no soft line breaks); "?" is encoded too,
// so that the result also serves inside encoded words.
QString quotedPrintableLine(const QByteArray& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || c == '=' || c == '?') {
            out += u'=';
            out += QLatin1Char(digits[u >> 4]);
            out += QLatin1Char(digits[u & 15]);
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

// Newsletter markup: nested tables, inline styles, links with tracking, entities of every kind.
QString newsletterHtml(QRandomGenerator& random, qsizetype size, bool lineBreaks)
{
    const QString eol = lineBreaks ? QStringLiteral("\n") : QString();
    QString out =
        QStringLiteral("<!DOCTYPE html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Les nouvelles "
                       "de la semaine</title><style type=\"text/css\">body{margin:0;padding:0} "
                       "table{border-collapse:collapse} .btn{background:#0a66c2;color:#fff} @media "
                       "(max-width:600px){.col{display:block!important;width:100%!important}}</style>"
                       "</head>") +
        eol + QStringLiteral("<body style=\"margin:0;background:#f4f4f4\"><center>") + eol;
    out.reserve(size + 4096);
    int item = 0;
    while (out.size() < size) {
        ++item;
        out +=
            QStringLiteral("<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
                           "border=\"0\" style=\"max-width:600px;background:#ffffff\"><tr><td class=\"col\" "
                           "style=\"padding:16px 24px;font-family:Helvetica,Arial,sans-serif;font-size:15px;"
                           "line-height:22px;color:#333333\">") +
            eol;
        out += QStringLiteral("<h2 style=\"margin:0 0 8px 0;font-size:20px\">Article&nbsp;n&#176;%1 &ndash; "
                              "l&#8217;&eacute;quipe &amp; ses projets</h2>")
                   .arg(item) +
               eol;
        out +=
            QStringLiteral("<p style=\"margin:0 0 12px 0\"><span style=\"color:#555\">") +
            paragraph(random, 30).toHtmlEscaped() +
            QStringLiteral("</span>&nbsp;&laquo;&#xA0;cit&eacute;&#xA0;&raquo; &euro;&#8364; &lt;b&gt;</p>") +
            eol;
        out +=
            QStringLiteral("<a href=\"https://click.example.org/track?u=8f2c1e&amp;id=%1&amp;l=fr\" "
                           "style=\"color:#0a66c2;text-decoration:none\"><b>Lire la suite</b>&nbsp;&rarr;</a>"
                           "<br/><img src=\"https://img.example.org/p/%1.gif\" width=\"1\" height=\"1\" "
                           "alt=\"\" style=\"display:block\">")
                .arg(item) +
            eol;
        out += QStringLiteral("</td></tr></table><div style=\"height:12px;line-height:12px\">&#160;</div>") +
               eol;
    }
    return out + QStringLiteral("</center></body></html>") + eol;
}

QString shapeHeaders(const QString& contentType, const QString& extra = {})
{
    return headers(QStringLiteral("Forme"), contentType, extra);
}

QString base64LineMessage(QRandomGenerator& random, qsizetype size)
{
    return shapeHeaders(QStringLiteral("text/plain; charset=utf-8"),
                        QStringLiteral("Content-Transfer-Encoding: base64\r\n")) +
           base64(text(random, size * 3 / 4, 12).toUtf8(), 0);
}

QString quotedPrintableLineMessage(QRandomGenerator& random, qsizetype size)
{
    return shapeHeaders(QStringLiteral("text/plain; charset=utf-8"),
                        QStringLiteral("Content-Transfer-Encoding: quoted-printable\r\n")) +
           quotedPrintableLine(text(random, size * 5 / 6, 0).toUtf8()) + QStringLiteral("\r\n");
}

QString eightBitLineMessage(QRandomGenerator& random, qsizetype size)
{
    return shapeHeaders(QStringLiteral("text/plain; charset=utf-8"),
                        QStringLiteral("Content-Transfer-Encoding: 8bit\r\n")) +
           QString::fromLatin1(text(random, size * 9 / 10, 0).toUtf8()) + QStringLiteral("\r\n");
}

QString htmlLineMessage(QRandomGenerator& random, qsizetype size)
{
    return shapeHeaders(QStringLiteral("text/html; charset=utf-8"),
                        QStringLiteral("Content-Transfer-Encoding: 8bit\r\n")) +
           QString::fromLatin1(newsletterHtml(random, size * 9 / 10, false).toUtf8()) +
           QStringLiteral("\r\n");
}

QString imagePart(QRandomGenerator& random, int index, qsizetype bytes, bool attachment)
{
    QByteArray data(bytes, '\0');
    for (char& c : data)
        c = char(random.bounded(256));
    const QString disposition = attachment ? QStringLiteral("attachment") : QStringLiteral("inline");
    return QStringLiteral("Content-Type: image/png; name=\"image%1.png\"\r\nContent-Disposition: %2; "
                          "filename=\"image%1.png\"\r\nContent-ID: <image%1@example.org>\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n")
               .arg(index)
               .arg(disposition) +
           base64(data, 76);
}

QString manyPartsMessage(QRandomGenerator& random, qsizetype size)
{
    QString out = shapeHeaders(QStringLiteral("multipart/mixed; boundary=\"=_part_boundary_1234567890\""));
    out.reserve(size + 4096);
    for (int i = 0; out.size() < size; ++i)
        out += QStringLiteral("--=_part_boundary_1234567890\r\n") + imagePart(random, i, 180, i % 2 == 1);
    return out +
           QStringLiteral("--=_part_boundary_1234567890\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n") +
           text(random, 2000, 12) + QStringLiteral("\r\n--=_part_boundary_1234567890--\r\n");
}

QString deepNestingMessage(QRandomGenerator& random, qsizetype size)
{
    constexpr int levels = 8; // the deepest level read
    QString inner = QStringLiteral("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
                                   "quoted-printable\r\n\r\n") +
                    quotedPrintableLine(text(random, 4000, 0).toUtf8()) + QStringLiteral("\r\n");
    for (int level = levels - 1; level >= 1; --level) {
        const QString b = QStringLiteral("----=_Level_%1_boundary").arg(level);
        inner = QStringLiteral("Content-Type: multipart/related; boundary=\"%1\"\r\n\r\n--%1\r\n").arg(b) +
                imagePart(random, level, size / levels * 3 / 4, false) + QStringLiteral("--%1\r\n").arg(b) +
                inner + QStringLiteral("--%1--\r\n").arg(b);
    }
    return shapeHeaders(QStringLiteral("multipart/mixed; boundary=\"----=_Level_0_boundary\"")) +
           QStringLiteral("--") + QStringLiteral("----=_Level_0_boundary\r\n") +
           imagePart(random, 0, size / levels * 3 / 4, false) +
           QStringLiteral("------=_Level_0_boundary\r\n") + inner +
           QStringLiteral("------=_Level_0_boundary--\r\n");
}

QString encodedHeadersMessage(QRandomGenerator& random, qsizetype size)
{
    // Half recipients with encoded names, half a subject of encoded words, folded at every word.
    QString to = QStringLiteral("To: ");
    for (int i = 0; to.size() < size / 2; ++i) {
        const QByteArray name = (paragraph(random, 2).trimmed() + QStringLiteral(" %1").arg(i)).toUtf8();
        to += (i % 2 == 0 ? QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(name.toBase64())
                          : QStringLiteral("=?utf-8?Q?") + quotedPrintableLine(name).replace(u' ', u'_')) +
              QStringLiteral("?= <person%1@example.org>,\r\n ").arg(i);
    }
    QString subject = QStringLiteral("Subject: ");
    for (int i = 0; subject.size() < size / 2; ++i) {
        const QByteArray words = paragraph(random, 3).toUtf8();
        subject +=
            (i % 3 == 0 ? QStringLiteral("=?iso-8859-1?Q?") +
                              quotedPrintableLine(QString::fromUtf8(words).toLatin1()).replace(u' ', u'_')
                        : QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(words.toBase64())) +
            QStringLiteral("?=\r\n ");
    }
    return to.chopped(3) + QStringLiteral("\r\n") + subject.chopped(3) +
           QStringLiteral("\r\nFrom: =?UTF-8?Q?Ren=C3=A9_Dupont?= <rene@example.org>\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\nBonjour, \r\n\r\n") +
           text(random, 1000, 12);
}

QString newsletterMessage(QRandomGenerator& random, qsizetype size)
{
    QString out = shapeHeaders(QStringLiteral("multipart/alternative; boundary=\"NL\""));
    out += QStringLiteral("--NL\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
                          "quoted-printable\r\n\r\n");
    // Quoted-printable lines of at most 76 characters with soft breaks, as mailers write them.
    const QString qp = quotedPrintableLine(newsletterHtml(random, size * 9 / 10, true).toUtf8());
    qsizetype column = 0;
    for (qsizetype i = 0; i < qp.size(); ++i) {
        const QChar c = qp[i];
        if (c == u'=' && i + 2 < qp.size() && qp[i + 1] == u'0' && qp[i + 2] == u'A') {
            // Keep the markup's own line ends as line ends.
            out += QStringLiteral("\r\n");
            column = 0;
            i += 2;
            continue;
        }
        if (column >= 72 && c != u'=') {
            out += QStringLiteral("=\r\n");
            column = 0;
        }
        out += c;
        ++column;
    }
    return out + QStringLiteral("\r\n--NL--\r\n");
}

using Shape = QString (*)(QRandomGenerator&, qsizetype);

// One message per shape and size, built once for all the runs of that benchmark.
const QString& shapeMessage(Shape shape, qsizetype megabytes)
{
    static QHash<QPair<quintptr, qsizetype>, QString> built;
    const QPair<quintptr, qsizetype> key(reinterpret_cast<quintptr>(shape), megabytes);
    auto it = built.find(key);
    if (it == built.end()) {
        QRandomGenerator random(7);
        it = built.insert(key, shape(random, megabytes * 1000 * 1000));
    }
    return it.value();
}

void BM_shape(benchmark::State& state, Shape shape)
{
    const QString& message = shapeMessage(shape, state.range(0));
    // One untimed run first: the figures are about the decoding, not about the first touch of the
    // memory it needs (which costs as much as the decoding itself for the largest shapes).
    benchmark::DoNotOptimize(MIMEBody::headers(message));
    benchmark::DoNotOptimize(MIMEBody::readableText(message));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MIMEBody::headers(message));
        benchmark::DoNotOptimize(MIMEBody::readableText(message));
    }
    // Source characters: one byte each on the wire (the 8-bit shapes arrive one character per byte).
    state.SetBytesProcessed(state.iterations() * message.size());
    state.counters["message_MB"] = double(message.size()) / 1e6;
    state.counters["peak_rss_MB"] = Bench::peakMegabytes();
}
BENCHMARK_CAPTURE(BM_shape, base64_line, &base64LineMessage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, qp_line, &quotedPrintableLineMessage)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, 8bit_line, &eightBitLineMessage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, html_line, &htmlLineMessage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, many_parts, &manyPartsMessage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, deep_nesting, &deepNestingMessage)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, encoded_headers, &encodedHeadersMessage)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shape, newsletter, &newsletterMessage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
