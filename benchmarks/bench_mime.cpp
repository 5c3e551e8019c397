// Readable-text extraction (MIMEBody::readableText: headers, multipart walk, transfer decoding,
// charsets, HTML to text, tidying) over a generated corpus of varied messages.
// Target: 100 MB/s or more of source text on one core.

#include "BenchSupport.h"
#include "Core/Mail/MIMEBody.h"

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

} // namespace
