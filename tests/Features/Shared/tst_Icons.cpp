/*
 * Checks that the symbol names used in the sources and the icon table agree, and that icons are
 * painted as asked. The first half reads the C++ files under $CORVELLE_SOURCE_DIR/src as text:
 * comments are blanked, regular expressions find the places where a symbol is passed or assigned,
 * and the literals found there become test rows to look up in Icons::table(). The second half goes
 * the other way, from each table entry to its SVG resource, then paints a few symbols into small
 * transparent images and judges them by their pixels.
 */
#include "Features/Shared/Icons.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

using namespace Corvelle::DS;

namespace {

// One place where the sources name a symbol. The place is kept as "path:line", relative to the
// source folder, so that a failing row says where to look.
struct Use
{
    QString name;
    QString where;
};

// The source with comments blanked out (string literals kept, line breaks kept for line numbers).
QString withoutComments(const QString& code)
{
    // Characters are overwritten one for one and the length stays the same, so an offset or a line
    // number in the result is also valid in the file.
    QString out = code;
    enum
    {
        plain,
        inString,
        inChar,
        lineComment,
        blockComment
    } state = plain;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case plain:
            // Strings are tracked so that the slashes in a literal such as "a//b" do not start a
            // comment.
            if (c == u'"')
                state = inString;
            else if (c == u'\'')
                state = inChar;
            else if (c == u'/' && next == u'/')
                state = lineComment;
            else if (c == u'/' && next == u'*')
                state = blockComment;
            break;
        case inString:
        case inChar:
            // Skips the escaped character, so that \" or \' does not end the literal.
            if (c == u'\\')
                ++i;
            else if ((state == inString && c == u'"') || (state == inChar && c == u'\''))
                state = plain;
            break;
        case lineComment:
            if (c == u'\n')
                state = plain;
            else
                out[i] = u' ';
            break;
        case blockComment:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = plain;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

// The extent of an expression starting at `from`: up to the closing parenthesis that ends the call
// it sits in, or, at depth 0, the first ',', ';' or '}'.
qsizetype expressionEnd(const QString& code, qsizetype from, bool call)
{
    // For a call the opening bracket lies before `from`, so one level is already open: in
    // `setSymbol("tray"), x` scanning starts at the quote and stops at the closing parenthesis,
    // where the depth returns to 0.
    int depth = call ? 1 : 0;
    bool inString = false;
    for (qsizetype i = from; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"')
            inString = true;
        else if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']') {
            // A negative depth means that the bracket belongs to something around the expression,
            // as in `f(icon = "tray")`, where the value ends at the parenthesis of f.
            if (--depth < 0 || (call && depth == 0))
                return i;
        } else if (depth == 0 && (c == u',' || c == u';'))
            return i;
    }
    return code.size();
}

// Every symbol name the sources hand to the design system: lower-case literals shaped like symbol
// names ("tray", "doc.text.magnifyingglass") passed to a design-system call that takes one, or
// assigned to something named like a symbol ("symbol = ...", ".systemImage = ..."). Texts inside
// tr() or translate() are titles, not symbols.
QList<Use> symbolUses()
{
    // The match takes in the opening parenthesis, so its end is where the first argument starts.
    // The patterns are static so that they are compiled once.
    static const QRegularExpression calls(
        QStringLiteral("\\b(setSymbol|Icons::paint|Icons::icon|Icons::pixmap|SymbolView|DSIconButton|"
                       "DSMenuButton|DSSplitButton|"
                       "DSEmptyState|dsWarning)\\s*\\("));
    // The lookahead after "=" keeps comparisons with "==" out; a name followed by "{" counts as an
    // initialisation.
    static const QRegularExpression assignments(
        QStringLiteral("(?<![\\w\"])\\.?\\w*(?:[sS]ymbol|systemImage|[iI]con)\\w*\\s*(?:=(?!=)|\\{)"));
    static const QRegularExpression translated(
        QStringLiteral("\\b(?:tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP)\\s*\\([^()]*\\)"));
    // "tray" and "doc.text" match; a literal with a capital, a space or an underscore does not.
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    static const QRegularExpression wrapped(
        QStringLiteral("\\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromUtf8|QString::"
                       "fromLatin1)\\s*\\(\\s*"
                       "(\"(?:[^\"\\\\]|\\\\.)*\")\\s*\\)"));

    QList<Use> uses;
    const QString root = qEnvironmentVariable("CORVELLE_SOURCE_DIR") + QStringLiteral("/src");
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = withoutComments(QString::fromUtf8(file.readAll()));
        // In a call every literal counts; in an assignment only the value itself (literals at depth 0,
        // once QStringLiteral() and the like are unwrapped), so stringOf(o, "symbol") is no symbol.
        auto collect = [&](qsizetype from, qsizetype to, bool anyDepth) {
            QString expression = code.mid(from, to - from);
            expression.replace(translated, QString());
            // `QStringLiteral("tray")` becomes `"tray"`, which brings the literal up to the depth
            // of the value itself; an assignment accepts it just there.
            expression.replace(wrapped, QStringLiteral("\\1"));
            int depth = 0;
            for (qsizetype i = 0; i < expression.size(); ++i) {
                const QChar c = expression.at(i);
                if (c == u'(' || c == u'{' || c == u'[') {
                    ++depth;
                } else if (c == u')' || c == u'}' || c == u']') {
                    --depth;
                } else if (c == u'"') {
                    // The match is anchored at this quote. Unanchored, it could find a later
                    // literal and report that one here.
                    const QRegularExpressionMatch m =
                        literal.match(expression, i, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
                    qsizetype close = expression.indexOf(u'"', i + 1);
                    while (close > 0 && expression.at(close - 1) == u'\\')
                        close = expression.indexOf(u'"', close + 1);
                    if (m.hasMatch() && (anyDepth || depth == 0)) {
                        const int line = int(code.left(from).count(QLatin1Char('\n'))) + 1;
                        uses.append({m.captured(1),
                                     path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(line)});
                    }
                    // With no closing quote the search gives -1, and carrying on from there would
                    // start the loop over from the beginning.
                    if (close < 0)
                        break;
                    // Moves on to the closing quote, so that it is not taken for the start of
                    // another literal and brackets inside the text do not change the depth.
                    i = close;
                }
            }
        };
        for (auto m = calls.globalMatch(code); m.hasNext();) {
            const auto match = m.next();
            collect(match.capturedEnd(), expressionEnd(code, match.capturedEnd(), true), true);
        }
        for (auto m = assignments.globalMatch(code); m.hasNext();) {
            const auto match = m.next();
            // After "{" one bracket is already open, as in a call; after "=" none is.
            const bool braced = match.captured().endsWith(QLatin1Char('{'));
            collect(match.capturedEnd(), expressionEnd(code, match.capturedEnd(), braced), false);
        }
    }
    return uses;
}

// Counts every pixel that is not fully transparent, so the faint edges left by antialiasing count
// too.
int inkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// Paints one symbol over a transparent 32 by 32 image, so that whatever has alpha afterwards comes
// from the icon. The painter is ended before the image is returned.
QImage draw(const QString& name, const QColor& color = Qt::black)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Icons::paint(p, QRectF(0, 0, 32, 32), name, color);
    p.end();
    return image;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sources_everySymbolNameIsMapped_data()
    {
        QTest::addColumn<QString>("name");
        // A name used in two places gives two rows, each tagged with its own place.
        const QList<Use> uses = symbolUses();
        for (const Use& use : uses)
            QTest::addRow("%s at %s", qPrintable(use.name), qPrintable(use.where)) << use.name;
    }
    void sources_everySymbolNameIsMapped()
    {
        QFETCH(QString, name);
        QVERIFY2(Icons::table().contains(name),
                 qPrintable(name + QStringLiteral(" has no icon in symbols.tsv")));
    }

    // Guards the scan itself: the test above can speak just for the names the scan finds, so a
    // pattern that stopped matching would go unnoticed there.
    void sources_scanFindsTheDesignSystemsOwnSymbols()
    {
        QStringList found;
        for (const Use& use : symbolUses())
            found.append(use.name);
        for (const char* own :
             {"ellipsis", "chevron.down", "xmark", "checkmark.circle.fill", "exclamationmark.triangle.fill"})
            QVERIFY2(found.contains(QLatin1String(own)), own);
    }

    void table_everyEntryRendersItsFile_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = Icons::table().keys();
        // A table that failed to load would give few rows or none, and too little would be tested;
        // the lower bound catches that.
        QVERIFY(names.size() >= 80);
        for (const QString& name : names)
            QTest::addRow("%s", qPrintable(name)) << name;
    }
    void table_everyEntryRendersItsFile()
    {
        QFETCH(QString, name);
        const QString path =
            QStringLiteral(":/icons/lucide/") + Icons::table().value(name).file + QStringLiteral(".svg");
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(QSvgRenderer(path).isValid());
        // Ink alone would not prove the mapping, since an unknown name is drawn with a fallback of
        // more than 40 pixels. The file is therefore checked first.
        QVERIFY(inkPixels(draw(name)) > 20);
    }

    void paint_usesTheGivenColour()
    {
        const QImage image = draw(QStringLiteral("square"), QColor(0xD9, 0x2D, 0x20));
        // Some stroke pixel is fully covered and carries exactly that colour.
        bool exact = false;
        // qRgb() is fully opaque, so a half-covered edge pixel does not count. Both loops stop at
        // the first hit.
        for (int y = 0; y < image.height() && !exact; ++y)
            for (int x = 0; x < image.width() && !exact; ++x)
                exact = image.pixel(x, y) == qRgb(0xD9, 0x2D, 0x20);
        QVERIFY(exact);
    }

    void paint_filledVariantCoversMore()
    {
        // The margin of 100 pixels out of 1024 asks for a filled area, more than small differences
        // along the edges would give.
        QVERIFY(inkPixels(draw(QStringLiteral("star.fill"))) > inkPixels(draw(QStringLiteral("star"))) + 100);
    }

    void paint_solidVariantCutsItsGlyphOut()
    {
        const QImage solid = draw(QStringLiteral("checkmark.circle.fill"));
        // Inside the disc, away from the tick: ink. On the tick's corner: cut out, the background shows.
        QCOMPARE(qAlpha(solid.pixel(16, 7)), 255);
        // The limit is 60 and not 0 because antialiasing may leave a little ink at the edge of the
        // cut.
        QVERIFY(qAlpha(solid.pixel(14, 19)) < 60);
        // The outlined variant is empty at the same point, which shows that the ink found above
        // comes from the solid disc.
        QCOMPARE(qAlpha(draw(QStringLiteral("checkmark.circle")).pixel(16, 7)), 0);
    }

    void paint_unmappedNameDrawsVisibleFallback()
    {
        QVERIFY(!Icons::table().contains(QStringLiteral("no.such.symbol")));
        QVERIFY(inkPixels(draw(QStringLiteral("no.such.symbol"))) > 40);
        // An empty name takes the fallback as well, and does not leave a blank space.
        QVERIFY(inkPixels(draw(QString())) > 40);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_Icons.moc"
