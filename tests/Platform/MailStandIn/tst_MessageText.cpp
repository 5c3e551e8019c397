/*
 * Checks how raw message bytes become text and how text becomes header words and quoted-printable.
 * The decoding tests are table-driven: a _data function supplies rows of input and expected text,
 * and the slot of the same name runs once per row, so a new case needs a row and no code. The two
 * encoding tests have no table and check properties of the output, such as line length. The class
 * holds no state, so each test can run alone.
 */
#include "Platform/MailStandIn/MessageText.h"

#include <QTest>

using namespace Corvelle::MailStandIn;

class TestMessageText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plainText_decodesCharsetAndTransfer_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::addRow("latin-1 8bit") << QByteArray("Content-Type: text/plain; charset=ISO-8859-1\r\n"
                                                    "Content-Transfer-Encoding: 8bit\r\n\r\nd\xe9j\xe0\r\n")
                                      << QStringLiteral("déjà\n");
        // In windows-1252, 0x80 is the euro sign and 0x92 the curly apostrophe; in ISO-8859-1 both
        // are control codes, so this row fails if the two charsets are treated alike.
        QTest::addRow("windows-1252 qp soft break")
            << QByteArray("Content-Type: text/plain; charset=\"windows-1252\"\r\nContent-Transfer-Encoding: "
                          "quoted-printable\r\n\r\n10 =80 l=92=\r\nun\r\n")
            << QStringLiteral("10 € l’un\n");
        QTest::addRow("utf-8 base64")
            << QByteArray("Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
                          "base64\n\nw6l0w6k=\n")
            << QStringLiteral("été");
        // The HTML part comes first, so simply taking the first part would fail. The CRLF before a
        // delimiter belongs to the delimiter, hence no line feed after "plain".
        QTest::addRow("alternative prefers plain")
            << QByteArray("Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: "
                          "text/html\r\n\r\n"
                          "<p>html</p>\r\n--b\r\nContent-Type: text/plain\r\n\r\nplain\r\n--b--\r\n")
            << QStringLiteral("plain");
        QTest::addRow("html only is stripped")
            << QByteArray(
                   "Content-Type: multipart/mixed; boundary=\"x y\"\r\n\r\n--x y\r\nContent-Type: text/html; "
                   "charset=utf-8\r\n\r\n<p>a &amp; b</p><br>c\r\n--x y--\r\n")
            << QStringLiteral("a & b\n\nc");
        // The d and the 1 after the soft breaks are hex digits, yet must not be read as part of an
        // escape.
        QTest::addRow("qp soft break before a line starting with a hex digit")
            << QByteArray("Content-Transfer-Encoding: quoted-printable\n\nvoici le=\ndocument=\n1=\n f\n")
            << QStringLiteral("voici ledocument1 f\n");
        QTest::addRow("qp escapes that are not two hex digits stay")
            << QByteArray("Content-Transfer-Encoding: quoted-printable\n\na=+Fb =-1 =4 c=3D\n")
            << QStringLiteral("a=+Fb =-1 =4 c=\n");
        QTest::addRow("no content type") << QByteArray("Subject: x\n\nbody\n") << QStringLiteral("body\n");
        QTest::addRow("undeclared 8-bit UTF-8")
            << QByteArray("Subject: x\n\n\xc3\xa9t\xc3\xa9\n") << QStringLiteral("\u00e9t\u00e9\n");
        QTest::addRow("undeclared 8-bit Latin-1")
            << QByteArray("Subject: x\n\nd\xe9j\xe0\n") << QStringLiteral("d\u00e9j\u00e0\n");
    }
    void plainText_decodesCharsetAndTransfer()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(MessageText::plainText(raw), text);
    }

    void header_unfoldsAndDecodesEncodedWords_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("subject");
        QTest::addRow("folded") << QByteArray("Subject: une\r\n  suite\r\nFrom: a\r\n")
                                << QStringLiteral("une  suite");
        // White space between two encoded words is dropped and _ in a Q word is a space: é and té
        // ! join as été !.
        QTest::addRow("adjacent words join")
            << QByteArray("subject: =?UTF-8?B?w6k=?= =?ISO-8859-1?Q?t=E9_!?=\n") << QStringLiteral("été !");
        QTest::addRow("absent") << QByteArray("From: a\n") << QString();
    }
    void header_unfoldsAndDecodesEncodedWords()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QString, subject);
        QCOMPARE(MessageText::header(headers, "Subject"), subject);
    }

    void encodeWords_roundTripsAndNeverBreaksALine()
    {
        // Sixty accented letters are too many for one line, and the line break before Bcc must
        // stay inside the subject instead of starting a header.
        const QString subject = QStringLiteral("Re: Été à Étretat 🌊 ") + QString(60, QChar(0xE9)) +
                                QStringLiteral("\r\nBcc: x@y");
        const QByteArray encoded = MessageText::encodeWords(subject);
        for (const QByteArray& line : encoded.split('\n'))
            QVERIFY(line.size() <= 78);
        QVERIFY(!encoded.contains("\r\nBcc"));
        QCOMPARE(MessageText::decodeWords(QByteArray(encoded).replace("\r\n", "")), subject);
    }

    void quotedPrintable_keepsLinesShort()
    {
        // A line may hold 76 characters plus the \r that splitting at \n leaves. The last space
        // must be escaped, as trailing white space does not survive quoted-printable.
        const QByteArray text = QByteArray(200, 'a') + "\xc3\xa9 \nfin ";
        const QByteArray encoded = MessageText::encodeQuotedPrintable(text);
        for (const QByteArray& line : encoded.split('\n'))
            QVERIFY(line.size() <= 77);
        QVERIFY(encoded.endsWith("fin=20"));
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "tst_MessageText.moc"
