/*
 * Checks the MIME text functions one by one, from header parsing, transfer decoding and charset
 * choice to HTML conversion and multipart splitting, and then readableText, which takes a raw
 * message source to its readable text. Most tests are table driven: a _data slot fills the rows,
 * and the slot of the same name runs once per row and compares the result. The tests share no
 * state, so rows can be added or moved freely. The last tests cover the nesting limit and sources
 * cut off in the middle of base64.
 */
#include "Core/Mail/MIMEBody.h"

#include <QTest>

using namespace Corvelle;
using namespace Corvelle::MIMEBody;

namespace {

// Line ends pass through unchanged, so rows with CR LF use this helper too.
QString lf(const char* text)
{
    return QString::fromUtf8(text);
}

// A message whose body is nested `levels` multiparts deep around one text/plain part.
QString nestedMessage(int levels)
{
    QString body = QStringLiteral("Content-Type: text/plain\n\ndeep text");
    // Wraps from the inside out with boundaries b(levels-1) down to b1; the outermost b0 is added
    // after the loop. For 8 levels the loop runs seven times, which makes eight multiparts. Each
    // level needs a boundary of its own, or an inner delimiter would also split the outer part.
    for (int level = levels - 1; level >= 1; --level) {
        const QString b = QStringLiteral("b%1").arg(level);
        // The two-argument arg() fills both places in one pass, so a percent sign followed by a
        // digit inside body would not be taken for a placeholder.
        body = QStringLiteral("Content-Type: multipart/mixed; boundary=\"%1\"\n\n--%1\n%2\n--%1--\n")
                   .arg(b, body);
    }
    return QStringLiteral(
               "Subject: deep\nContent-Type: multipart/mixed; boundary=\"b0\"\n\n--b0\n%1\n--b0--\n")
        .arg(body);
}

} // namespace

// QtTest pairs slots by name: headers_data() is called first to fill the table, then headers()
// once per row. A _data slot is not run as a test itself, and renaming one of a pair without the
// other breaks the link.
class TestMIMEBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headers_data();
    void headers();
    void headerNameWithSpaceBeforeColon_isStoredUnderThatName();
    void decodeHeaderValue_data();
    void decodeHeaderValue();
    void quotedPrintable_data();
    void quotedPrintable();
    void htmlToText_data();
    void htmlToText();
    void clean_data();
    void clean();
    void parseParameters_keepsSeparatorsInsideQuotes();
    void splitMultipart_data();
    void splitMultipart();
    void string_data();
    void string();
    void repairUTF8_data();
    void repairUTF8();
    void readableText_data();
    void readableText();
    void nesting_readsEightLevelsButNotNine();
    void cutBase64_decodesTheCompletePrefix_data();
    void cutBase64_decodesTheCompletePrefix();
    void decodeBase64_reportsAnIncompleteGroup();
};

void TestMIMEBody::headers_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // A plain string literal streamed into a row is stored as QString, so it fits only a QString
    // column. The names asked for are lower case because the map is keyed that way.
    QTest::addRow("name matched whatever its case") << lf("SUBJECT: Hello\n\nbody") << "subject"
                                                    << "Hello";
    QTest::addRow("first of two headers wins") << lf("Subject: one\nSubject: two\n\n") << "subject"
                                               << "one";
    // The line break and the indentation become a single space, and the white space at the end of
    // the value goes.
    QTest::addRow("folded value joined with one space")
        << lf("Subject: first line\n     second   \n\nbody") << "subject"
        << "first line second";
    QTest::addRow("tab continuation") << lf("Subject: a\n\tb\n\n") << "subject"
                                      << "a b";
    QTest::addRow("CR LF line ends") << lf("Subject: x\r\nFrom: a@b.c\r\n\r\nbody") << "from"
                                     << "a@b.c";
    // A line without a colon neither starts a header nor ends the current one, so the indented
    // line after it still continues Subject.
    QTest::addRow("line without colon ignored, header stays open")
        << lf("Subject: a\ngarbage line\n more\n\n") << "subject"
        << "a more";
    // From stands after the blank line and is not in the map; value() then gives a null QString,
    // which compares equal to an empty one.
    QTest::addRow("headers stop at the blank line") << lf("Subject: a\n\nFrom: not a header") << "from"
                                                    << "";
    // C3 A9 are the two UTF-8 bytes of é, here read as two characters.
    QTest::addRow("UTF-8 read one byte per character is repaired")
        << QStringLiteral("Subject: caf\u00C3\u00A9\n\n") << "subject" << QStringLiteral("caf\u00E9");
    QTest::addRow("encoded word decoded")
        << lf("Subject: =?UTF-8?B?Q2Fmw6k=?=\n\n") << "subject" << QStringLiteral("Caf\u00E9");
    QTest::addRow("source without blank line is all headers") << lf("Subject: only") << "subject"
                                                              << "only";
}

void TestMIMEBody::headers()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // The qualifier is needed: inside the class the plain name headers finds the test slot first
    // and hides the function under test. The same holds for clean, string, readableText and the
    // other namesakes, while decodeQuotedPrintable has no namesake and goes without.
    QCOMPARE(MIMEBody::headers(source).value(name), value);
}

void TestMIMEBody::headerNameWithSpaceBeforeColon_isStoredUnderThatName()
{
    // The name is lower-cased but not trimmed, so the space before the colon becomes part of the
    // key and a lookup of subject misses it.
    const HeaderMap map = MIMEBody::headers(lf("Subject : spaced\n\n"));
    QVERIFY(!map.contains(QStringLiteral("subject")));
    QCOMPARE(map.value(QStringLiteral("subject ")), QStringLiteral("spaced"));
}

void TestMIMEBody::decodeHeaderValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("decoded");

    QTest::addRow("no encoded word") << "plain = text ?"
                                     << "plain = text ?";
    // White space between two encoded words belongs to the encoding and is dropped, while white
    // space next to ordinary text is kept, as the row with Re: shows.
    QTest::addRow("adjacent Q words lose the space between") << "=?utf-8?Q?Bon?= =?utf-8?Q?jour?="
                                                             << "Bonjour";
    QTest::addRow("underscore in Q word is a space")
        << "=?iso-8859-1?Q?caf=E9_cr=E8me?=" << QStringLiteral("caf\u00E9 cr\u00E8me");
    QTest::addRow("lower-case q and b")
        << "=?utf-8?q?a=C3=A9?= =?utf-8?b?w6k=?=" << QStringLiteral("a\u00E9\u00E9");
    QTest::addRow("text around words kept")
        << "Re: =?UTF-8?B?w6l0w6k=?= (2)" << QStringLiteral("Re: \u00E9t\u00E9 (2)");
    // Three base64 characters do not make a whole group of four, so the word is left as written
    // and not decoded in part.
    QTest::addRow("undecodable base64 word stays as written") << "=?utf-8?B?abc?="
                                                              << "=?utf-8?B?abc?=";
    // The euro sign sits at 80 in windows-1252 and at A4 in iso-8859-15. Reading either as plain
    // Latin-1 would give another character.
    QTest::addRow("windows-1252 euro") << "=?windows-1252?Q?5_=80?=" << QStringLiteral("5 \u20AC");
    QTest::addRow("iso-8859-15 euro") << "=?ISO-8859-15?Q?=A4?=" << QStringLiteral("\u20AC");
    QTest::addRow("unknown charset read as UTF-8") << "=?x-unknown?B?w6k=?=" << QStringLiteral("\u00E9");
    // E9 74 E9 is not valid UTF-8, so the declared charset is given up and each byte is read as
    // one Latin-1 character.
    QTest::addRow("invalid UTF-8 falls back to Latin-1")
        << "=?utf-8?Q?=E9t=E9?=" << QStringLiteral("\u00E9t\u00E9");
    QTest::addRow("folded words across a line break") << "=?utf-8?Q?a?=\n =?utf-8?Q?b?="
                                                      << "ab";
    QTest::addRow("unknown mode letter left alone") << "=?utf-8?X?abc?="
                                                    << "=?utf-8?X?abc?=";
    // The first =? starts no word and stays as text, but the search must resume right behind it to
    // find the real word. The space in the result comes from the underscore in the second word;
    // the gap between the words is dropped.
    QTest::addRow("word found after a false start") << "=?=?utf-8?Q?x?= =?utf-8?Q?_y?="
                                                    << "=?x y";
    QTest::addRow("Unicode white space between words goes too")
        << QStringLiteral("=?utf-8?Q?a?=\u00A0\u3000=?utf-8?Q?b?=") << QStringLiteral("ab");
    // Current Unicode tables list U+180E as a format character, so a white-space test based on
    // them alone would leave it between the words.
    QTest::addRow("so does U+180E, white space in older Unicode")
        << QStringLiteral("=?utf-8?Q?a?=\u180E=?utf-8?Q?b?=") << QStringLiteral("ab");
}

void TestMIMEBody::decodeHeaderValue()
{
    QFETCH(QString, value);
    QFETCH(QString, decoded);
    QCOMPARE(MIMEBody::decodeHeaderValue(value), decoded);
}

void TestMIMEBody::quotedPrintable_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("=3D is an equals sign") << "a=3Db" << QByteArray("a=b");
    // An equals sign right before a line end joins the two lines, and the sign goes together with
    // the whole line end, be it one character or two.
    QTest::addRow("soft line break LF") << "long=\nline" << QByteArray("longline");
    QTest::addRow("soft line break CR LF") << "long=\r\nline" << QByteArray("longline");
    QTest::addRow("lower-case hex") << "=c3=a9" << QByteArray("\xc3\xa9");
    // An equals sign that is not followed by two hex digits is ordinary text: nothing is dropped
    // and decoding goes on behind it.
    QTest::addRow("not hex stays with its characters") << "a=ZZb" << QByteArray("a=ZZb");
    // An escape needs two characters after the sign. With one or none left, the rest is copied as
    // it stands.
    QTest::addRow("equals too close to the end") << "end=4" << QByteArray("end=4");
    QTest::addRow("equals at the very end") << "end=" << QByteArray("end=");
}

void TestMIMEBody::quotedPrintable()
{
    QFETCH(QString, encoded);
    QFETCH(QByteArray, bytes);
    QCOMPARE(decodeQuotedPrintable(encoded), bytes);
}

void TestMIMEBody::htmlToText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::addRow("decimal entity") << "&#233;" << QStringLiteral("\u00E9");
    QTest::addRow("hexadecimal entity") << "&#xE9;" << QStringLiteral("\u00E9");
    QTest::addRow("upper-case X is no entity") << "&#XE9;"
                                               << "&#XE9;";
    // An entity with a proper ending but no valid character number is removed whole. D800 is half
    // of a surrogate pair and is no character by itself.
    QTest::addRow("surrogate entity removed") << "a&#xD800;b"
                                              << "ab";
    QTest::addRow("decimal with hex letters removed") << "a&#12a;b"
                                                      << "ab";
    // The number is 2 to the power 32, which would wrap to 0 in a 32-bit value, so overflow has to
    // be noticed while the digits are read.
    QTest::addRow("entity above 32 bits removed") << "a&#x100000000;b"
                                                  << "ab";
    // 110000 is one past the last Unicode code point, 10FFFF.
    QTest::addRow("entity above Unicode removed") << "a&#x110000;b"
                                                  << "ab";
    // A code point above FFFF takes two UTF-16 units in a QString.
    QTest::addRow("astral entity") << "&#x1F600;" << QStringLiteral("\U0001F600");
    // &nbsp; becomes an ordinary space, not U+00A0.
    QTest::addRow("named entities") << "&lt;a&gt; &quot;x&quot; &#39;y&apos; caf&eacute; &euro;&nbsp;!"
                                    << QStringLiteral("<a> \"x\" 'y' caf\u00E9 \u20AC !");
    // The ampersand that comes out of &amp; must not start a second named entity, or escaped
    // markup would turn into real angle brackets.
    QTest::addRow("escaped named entity stays spelled") << "&amp;lt;"
                                                        << "&lt;";
    // Numeric entities behave differently: &amp;#233; first becomes &#233; and is then decoded, so
    // they have to be handled after the named ones.
    QTest::addRow("escaped numeric entity decodes") << "&amp;#233;" << QStringLiteral("\u00E9");
    // The semicolon is required. &#233 and &eacute without one stay as text, and so does the lone
    // ampersand at the end.
    QTest::addRow("entities side by side and cut short")
        << "&lt;&gt;&amp;amp;&#233&#x41;&eacute&nbsp;&" << QStringLiteral("<>&amp;&#233A&eacute &");
    // These elements go with their content, whatever the case of the tags and with attributes
    // allowed. The < inside the script must not be read as the start of a tag.
    QTest::addRow("style script and head removed")
        << "<HEAD><title>t</title></head><Style type=x>p{}</STYLE>a<script>x<y</script>b"
        << "ab";
    QTest::addRow("line-ending tags") << "a<br>b<BR />c</p>d</div>e</li>f</tr>g</h3>h"
                                      << "a\nb\nc\nd\ne\nf\ng\nh";
    // Only a bare br, with or without a slash, breaks the line; with attributes it is stripped
    // like other tags and leaves no break.
    QTest::addRow("br with attributes is only removed") << "a<br class=x>b"
                                                        << "ab";
    QTest::addRow("h7 is only removed") << "a</h7>b"
                                        << "ab";
    QTest::addRow("tags removed, empty angle pair kept") << "<b>x</b> <> y"
                                                         << "x <> y";
    QTest::addRow("unterminated tag kept") << "a <b"
                                           << "a <b";
    // Without a closing tag there is no end up to which content could be dropped, so only the tag
    // itself goes and the rest of the text survives.
    QTest::addRow("unclosed style kept as text") << "<style>p{}"
                                                 << "p{}";
    // Fixes the order of the two steps. The closing p tag becomes a line break first, then
    // everything from <a to the next > is removed with that break inside. Stripping tags first
    // would end at the inner > and leave b>c behind.
    QTest::addRow("line break tag inside another tag") << "<a </p> b>c"
                                                       << "c";
}

void TestMIMEBody::htmlToText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(MIMEBody::htmlToText(html), text);
}

void TestMIMEBody::clean_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tidied");

    // CR LF becomes LF, white space at line ends goes, and only then can the run of blank lines be
    // seen and reduced to one.
    QTest::addRow("leading blank lines, trailing spaces, CR LF and a run of blank lines")
        << lf("\n\n  \r\nfirst line   \r\n\r\n\r\n\r\nsecond\t\n\n") << lf("first line\n\nsecond");
    QTest::addRow("one blank line stays") << lf("a\n\nb") << lf("a\n\nb");
    // Only the two ends of the whole text are trimmed; the indentation of the second line is
    // content.
    QTest::addRow("indentation inside is kept, the ends are trimmed") << lf("  a\n  b  ") << lf("a\n  b");
    QTest::addRow("white space only") << lf(" \t\r\n \n\n") << QString();
}

void TestMIMEBody::clean()
{
    QFETCH(QString, text);
    QFETCH(QString, tidied);
    QCOMPARE(MIMEBody::clean(text), tidied);
}

void TestMIMEBody::parseParameters_keepsSeparatorsInsideQuotes()
{
    const Parameters p =
        parseParameters(lf(" Multipart/Mixed ; BOUNDARY=\"a;b=c\"; charset = utf-8 ; junk; x=\"\""));
    // The type and the parameter names are lower-cased, while the quoted value keeps its semicolon
    // and equals sign. A piece without an equals sign, such as junk, is dropped.
    QCOMPARE(p.type, QStringLiteral("multipart/mixed"));
    QCOMPARE(p.params.value(QStringLiteral("boundary")), QStringLiteral("a;b=c"));
    QCOMPARE(p.params.value(QStringLiteral("charset")), QStringLiteral("utf-8"));
    QCOMPARE(p.params.value(QStringLiteral("x")), QString());
    QVERIFY(!p.params.contains(QStringLiteral("junk")));
}

void TestMIMEBody::splitMultipart_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("crLfPending");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("closed");

    // The line end before a delimiter belongs to the delimiter, so part one carries no trailing
    // line break, while the break inside part two stays.
    QTest::addRow("preamble dropped, closing ends")
        << lf("preamble\n--B\npart one\n--B\npart two\nline\n--B--\nepilogue") << false
        << QStringList{lf("part one"), lf("part two\nline")} << true;
    QTest::addRow("delimiter with trailing spaces")
        << lf("--B  \na\n--B--") << false << QStringList{lf("a")} << true;
    QTest::addRow("missing closing delimiter keeps the last part")
        << lf("--B\na\n--B\nb") << false << QStringList{lf("a"), lf("b")} << false;
    // A delimiter that is the last line opens a part even though nothing follows, so the list ends
    // with an empty string and the multipart is not closed.
    QTest::addRow("ending on a delimiter gives an empty part")
        << lf("--B\na\n--B") << false << QStringList{lf("a"), QString()} << false;
    QTest::addRow("no delimiter at all") << lf("just text") << false << QStringList{} << false;
    // A delimiter line may carry only trailing white space after the boundary. --BX starts with
    // --B but is another line, so it remains part of the text.
    QTest::addRow("longer boundary is not a delimiter")
        << lf("--B\na\n--BX\nb\n--B--") << false << QStringList{lf("a\n--BX\nb")} << true;
    // Line ends still to be turned: the delimiters are found, and a part keeps its inner CR LF.
    QTest::addRow("CR LF pending") << lf("--B\r\na\r\nb\r\n--B--\r\n") << true << QStringList{lf("a\r\nb")}
                                   << true;
}

void TestMIMEBody::splitMultipart()
{
    QFETCH(QString, body);
    QFETCH(bool, crLfPending);
    QFETCH(QStringList, parts);
    QFETCH(bool, closed);
    // Starting from the opposite of the expected value makes the comparison fail if the function
    // leaves the flag untouched.
    bool endedOnClosing = !closed; // the call must say it either way
    QStringList found;
    // The parts are views into body, so body has to outlive them; each is copied into a string for
    // the comparison.
    for (QStringView part : MIMEBody::splitMultipart(body, u"B", &endedOnClosing, crLfPending))
        found.append(part.toString());
    QCOMPARE(found, parts);
    QCOMPARE(endedOnClosing, closed);
}

void TestMIMEBody::string_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");

    QTest::addRow("none is UTF-8") << QByteArray("\xc3\xa9") << QString() << QStringLiteral("\u00E9");
    QTest::addRow("latin1") << QByteArray("\xe9") << "latin1" << QStringLiteral("\u00E9");
    QTest::addRow("cp1252 quotes") << QByteArray("\x93x\x94") << "cp1252" << QStringLiteral("\u201Cx\u201D");
    // Bytes above 7F contradict an ASCII label. UTF-8 is then tried first, and Latin-1 only when
    // the bytes are not valid UTF-8, as with the lone E9 in the next row.
    QTest::addRow("ascii with high byte falls to UTF-8")
        << QByteArray("\xc3\xa9") << "us-ascii" << QStringLiteral("\u00E9");
    QTest::addRow("ascii with stray byte falls to Latin-1")
        << QByteArray("a\xe9") << "ascii" << QStringLiteral("a\u00E9");
    QTest::addRow("unknown name is UTF-8")
        << QByteArray("\xe2\x82\xac") << "koi8-whatever" << QStringLiteral("\u20AC");
}

void TestMIMEBody::string()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    // A null QString in the table stands for no charset at all; an empty but non-null one would be
    // passed on as a name.
    QCOMPARE(MIMEBody::string(bytes, charset.isNull() ? std::nullopt : std::optional<QString>(charset)),
             text);
}

void TestMIMEBody::repairUTF8_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    // Each character is taken as one byte, and when the bytes form valid UTF-8 they are decoded
    // again: C3 A9 74 C3 A9 gives été.
    QTest::addRow("mojibake repaired")
        << QStringLiteral("\u00C3\u00A9t\u00C3\u00A9") << QStringLiteral("\u00E9t\u00E9");
    // The euro sign does not fit in a byte, so the text cannot be misread UTF-8. It is left whole,
    // including the pair in front that looks repairable.
    QTest::addRow("character above FF: untouched")
        << QStringLiteral("\u00C3\u00A9 \u20AC") << QStringLiteral("\u00C3\u00A9 \u20AC");
    // E9 74 E9 is not valid UTF-8, which shows that the text was read correctly the first time.
    QTest::addRow("real Latin-1 text that is not UTF-8: untouched")
        << QStringLiteral("\u00E9t\u00E9") << QStringLiteral("\u00E9t\u00E9");
    QTest::addRow("ascii untouched") << "plain"
                                     << "plain";
}

void TestMIMEBody::repairUTF8()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(MIMEBody::repairUTF8(input), output);
}

void TestMIMEBody::readableText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");

    QTest::addRow("plain message") << lf("Subject: s\n\nHello\n") << "Hello";
    QTest::addRow("tidied: trailing white space, blank runs and ends")
        << lf("Subject: s\n\n\n\n  \r\nfirst line   \r\n\r\n\r\n\r\nsecond\t\n\n")
        << lf("first line\n\nsecond");
    QTest::addRow("no blank line: empty body") << lf("Subject: s\nFrom: x") << "";
    // The plain part wins although the HTML part comes first.
    QTest::addRow("alternative prefers plain")
        << lf("Content-Type: multipart/alternative; boundary=\"B\"\n\n--B\nContent-Type: "
              "text/html\n\n<b>html</b>\n"
              "--B\nContent-Type: text/plain\n\nplain\n--B--\n")
        << "plain";
    // The first closing p gives the line break; the one after the second paragraph is trimmed from
    // the end.
    QTest::addRow("alternative with only html converts it")
        << lf("Content-Type: multipart/alternative; boundary=B\n\n--B\nContent-Type: text/html; "
              "charset=utf-8\n\n"
              "<p>Bonjour</p><p>&agrave; demain</p>\n--B--\n")
        << QStringLiteral("Bonjour\n\u00E0 demain");
    QTest::addRow("alternative takes the last html")
        << lf("Content-Type: multipart/alternative; boundary=B\n\n--B\nContent-Type: text/html\n\nfirst\n"
              "--B\nContent-Type: text/html\n\nsecond\n--B--\n")
        << "second";
    // The disposition is matched whatever its case and with parameters behind it. The attachment
    // would otherwise win as the plain part.
    QTest::addRow("plain part that is an attachment is skipped")
        << lf("Content-Type: multipart/alternative; boundary=B\n\n--B\nContent-Type: text/plain\n"
              "Content-Disposition: Attachment; filename=a.txt\n\nattached\n--B\nContent-Type: "
              "text/html\n\nshown\n--B--\n")
        << "shown";
    QTest::addRow("mixed whose first part is alternative")
        << lf("Content-Type: multipart/mixed; boundary=O\n\n--O\nContent-Type: multipart/alternative; "
              "boundary=I\n\n"
              "--I\nContent-Type: text/plain\n\ninner\n--I--\n--O\nContent-Type: "
              "application/pdf\n\n%PDF\n--O--\n")
        << "inner";
    QTest::addRow("part without content type counts as plain")
        << lf("Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Transfer-Encoding: "
              "7bit\n\nuntyped\n--B--\n")
        << "untyped";
    QTest::addRow("part without headers reads after its blank line")
        << lf("Content-Type: multipart/mixed; boundary=B\n\n--B\n\nno headers\n--B--\n") << "no headers";
    QTest::addRow("quoted-printable latin1 with soft breaks")
        << lf("Content-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
              "Caf=E9 cr=E8me et=\n suite\n")
        << QStringLiteral("Caf\u00E9 cr\u00E8me et suite");
    // The line breaks fall between base64 groups and are skipped, and the encoding name is matched
    // whatever its case.
    QTest::addRow("base64 UTF-8 with line breaks")
        << lf("Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
              "BASE64\n\nw6l0w6kg\nw6AgUGFy\naXM=\n")
        << QStringLiteral("\u00E9t\u00E9 \u00E0 Paris");
    QTest::addRow("8bit mojibake repaired")
        << QStringLiteral("Content-Type: text/plain\n\nd\u00C3\u00A9j\u00C3\u00A0")
        << QStringLiteral("d\u00E9j\u00E0");
    // With another charset declared, the same byte pairs may be meant as they are, so no repair is
    // tried. QChar counts U+00A0 as white space, and the closing x keeps it off the end, where a
    // trim would take it.
    QTest::addRow("8bit other charset returned as it is")
        << QStringLiteral("Content-Type: text/plain; charset=iso-8859-1\n\nd\u00C3\u00A9j\u00C3\u00A0x")
        << QStringLiteral("d\u00C3\u00A9j\u00C3\u00A0x");
    QTest::addRow("preamble and epilogue are no part")
        << lf("Content-Type: multipart/mixed; boundary=B\n\npreamble\n--B\nContent-Type: text/plain\n\n"
              "part one\nline\n--B--\nepilogue")
        << lf("part one\nline");
    QTest::addRow("delimiter with trailing spaces")
        << lf("Content-Type: multipart/mixed; boundary=B\n\n--B  \n\na\n--B--") << "a";
    // The empty part has no type and so counts as plain, which puts it ahead of the HTML part; the
    // result is an empty text, not html.
    QTest::addRow("ending on a delimiter opens an empty part, which counts as plain")
        << lf("Content-Type: multipart/alternative; boundary=B\n\n--B\nContent-Type: text/html\n\nhtml\n--B")
        << "";
    QTest::addRow("longer boundary is not a delimiter")
        << lf("Content-Type: multipart/mixed; boundary=B\n\n--B\n\na\n--BX\nb\n--B--") << lf("a\n--BX\nb");
    QTest::addRow("missing closing delimiter still reads the last part")
        << lf("Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: image/png\n\nxx\n--B\n"
              "Content-Type: text/plain\n\ncut off here")
        << "cut off here";
    // Without a boundary the parts cannot be found, and the raw body is not shown in their place.
    QTest::addRow("broken boundary: multipart without boundary has no text")
        << lf("Content-Type: multipart/mixed\n\n--B\nContent-Type: text/plain\n\nlost\n--B--\n") << "";
    QTest::addRow("boundary that never occurs has no text")
        << lf("Content-Type: multipart/mixed; boundary=NOPE\n\n--B\n\nlost\n--B--\n") << "";
    QTest::addRow("image only has no text") << lf("Content-Type: image/png\n\nxx") << "";
    QTest::addRow("CR LF source")
        << lf("Content-Type: multipart/alternative; boundary=B\r\n\r\n--B\r\nContent-Type: "
              "text/plain\r\n\r\nline 1\r\nline 2\r\n--B--\r\n")
        << lf("line 1\nline 2");
    // Line ends are turned once for the whole source and once more for the part. The first pass
    // makes CR CR LF into CR LF, the second makes that LF, and only then is the blank line that
    // ends the headers found.
    QTest::addRow("CR LF part: its own line ends are turned once more")
        << lf("Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nX: y\r\r\n\r\r\nbody\r\n--B--\r\n")
        << "body";
    // Turning the line ends once leaves CR LF behind the equals sign, which the decoder still
    // takes as a soft break.
    QTest::addRow("quoted-printable soft break written CR CR LF")
        << lf("Content-Transfer-Encoding: quoted-printable\r\n\r\nsoft=\r\r\nbreak") << "softbreak";
    // The decoded =0D=0A puts a CR LF into the text after the source's own line ends were handled,
    // so line ends must be turned again after decoding.
    QTest::addRow("CR LF quoted-printable part with a soft break and an encoded line end")
        << lf("Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Transfer-Encoding: "
              "quoted-printable\r\n\r\nsoft=\r\nbreak=0D=0Anext\r\n--B--\r\n")
        << lf("softbreak\nnext");
    QTest::addRow("many parts: attachments and images skipped, the text found last")
        << lf("Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: image/png\r\n"
              "Content-Disposition: inline\r\n\r\niVBO\r\n--B\r\nContent-Type: text/plain\r\n"
              "Content-disposition: attachment\r\n\r\nattached\r\n--B\r\ncontent-type: TEXT/Plain ; "
              "charset=\"utf-8\"\r\n\r\nshown\r\n--B--\r\n")
        << "shown";
    // The choice depends on the type of the part, not on whether it holds text: an empty plain
    // part is an answer, and the search does not move on to HTML.
    QTest::addRow("empty plain part wins over html")
        << lf("Content-Type: multipart/alternative; boundary=B\n\n--B\nContent-Type: text/plain\n\n\n--B\n"
              "Content-Type: text/html\n\nhtml\n--B--\n")
        << "";
    QTest::addRow("related html inside mixed is found by recursion")
        << lf("Content-Type: multipart/mixed; boundary=O\n\n--O\nContent-Type: multipart/related; "
              "boundary=R\n\n"
              "--R\nContent-Type: text/html\n\n<div>rich</div>\n--R\nContent-Type: "
              "image/gif\n\nGIF\n--R--\n--O--\n")
        << "rich";
}

void TestMIMEBody::readableText()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QCOMPARE(MIMEBody::readableText(source), text);
}

void TestMIMEBody::nesting_readsEightLevelsButNotNine()
{
    // The limit counts the outermost multipart. One level more gives an empty text, not a partial
    // one or the raw source.
    QCOMPARE(MIMEBody::readableText(nestedMessage(8)), QStringLiteral("deep text"));
    QCOMPARE(MIMEBody::readableText(nestedMessage(9)), QString());
}

void TestMIMEBody::cutBase64_decodesTheCompletePrefix_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("sourceWasCut");
    QTest::addColumn<QString>("text");

    const QString single = QStringLiteral("Content-Transfer-Encoding: base64\n\n");
    // "Été à Paris" in UTF-8 base64.
    QTest::addRow("whole body") << single + QStringLiteral("w4l0w6kgw6AgUGFyaXM=") << false
                                << QStringLiteral("\u00C9t\u00E9 \u00E0 Paris");
    // Twelve characters are three whole groups, so nothing is lost; the decoded space at the end
    // is trimmed.
    QTest::addRow("cut after a whole character")
        << single + QStringLiteral("w4l0w6kgw6Ag") << true << QStringLiteral("\u00C9t\u00E9 \u00E0");
    // Eight characters make two whole groups, and the w6 left over is dropped and not decoded to
    // half a character.
    QTest::addRow("cut inside a group: the group goes")
        << single + QStringLiteral("w4l0w6kgw6") << true << QStringLiteral("\u00C9t\u00E9");
    QTest::addRow("cut inside a group, one character left")
        << single + QStringLiteral("w4l0w6kgw") << true << QStringLiteral("\u00C9t\u00E9");
    // "À bientôt" cut after the first byte of "ô", at the end of a group.
    QTest::addRow("cut at a group end inside a character: the half character goes")
        << single + QStringLiteral("w4AgYmllbnTD") << true << QStringLiteral("\u00C0 bient");
    // The twelve characters decode to nine bytes, the last one C3 alone, which is not valid UTF-8.
    // Unless the source was cut, the usual fallback reads the whole text as Latin-1, so À turns
    // into two characters as well. In a cut source only the stray C3 goes.
    QTest::addRow("same bytes in a source that was not cut keep the charset rule")
        << single + QStringLiteral("w4AgYmllbnTD") << false << QStringLiteral("\u00C3\u0080 bient\u00C3");
    // The multipart has no closing delimiter, so its last part runs to the end of the source and
    // counts as cut too.
    QTest::addRow("cut inside the last part of a multipart")
        << QStringLiteral("Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain; "
                          "charset=utf-8\nContent-Transfer-Encoding: base64\n\nw4AgYmllbnTD")
        << true << QStringLiteral("\u00C0 bient");
    // The closing delimiter proves this part complete even though the source was cut later, so the
    // Latin-1 fallback applies. The delimiter after the closing one opens no new part.
    QTest::addRow("a closed multipart part was not cut")
        << QStringLiteral("Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Transfer-Encoding: "
                          "base64\n\nw4AgYmllbnTD\n--B--\n--B\nepilogue cut")
        << true << QStringLiteral("\u00C3\u0080 bient\u00C3");
}

void TestMIMEBody::cutBase64_decodesTheCompletePrefix()
{
    QFETCH(QString, source);
    QFETCH(bool, sourceWasCut);
    QFETCH(QString, text);
    QCOMPARE(MIMEBody::readableText(source, sourceWasCut), text);
}

void TestMIMEBody::decodeBase64_reportsAnIncompleteGroup()
{
    // Starts as true so that the false checked below can come only from the call. Nine characters
    // are two whole groups, six bytes, and one left over, which is dropped and reported.
    bool complete = true;
    QCOMPARE(decodeBase64(u"w4l0w6kgw", &complete), QByteArray("\xc3\x89t\xc3\xa9 "));
    QVERIFY(!complete);
}

// Runs the tests without creating an application object; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestMIMEBody)
#include "tst_MIMEBody.moc"
