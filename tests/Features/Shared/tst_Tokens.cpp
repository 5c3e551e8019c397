/*
 * Checks the design tokens against fixed tables: colours in both appearances, the appearance
 * chosen from setting and desktop, and the font file behind each weight and named font. Fonts are
 * registered before the test functions run, and most tests take their expected values from a data
 * function. The colour and setting tests pass the appearance in as an argument, while the switch
 * test drives the single Theme instance and reads the outcome from its signal, the application
 * palette and Palette::text().
 */
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Corvelle;
using namespace Corvelle::DS;
using Palette::Token;

namespace {

// QColor keeps alpha in 16 bits and compares it exactly. An opacity of 0.05 is held as 3277, while
// an 8-bit alpha of 13 would be held as 3341, so the expected colour has to be made from the
// fraction.
QColor rgba(quint32 rgb, double opacity)
{
    // This constructor ignores the alpha byte and gives an opaque colour, which is why the opacity
    // needs its own step.
    QColor c(QRgb(0xFF000000u | rgb));
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// The PostScript name (name id 6) from a font's own 'name' table: proves which face file is used.
QString postScriptName(const QFont& font)
{
    // A font without the table gives an empty array, which the size check turns into an empty
    // name. The six bytes checked are the table's header.
    const QByteArray table = QRawFont::fromFont(font).fontTable("name");
    if (table.size() < 6)
        return {};
    // Font tables are big-endian. The casts to quint8 stop a byte such as 0xE9 from being
    // sign-extended where char is signed. The caller must make sure that at + 1 lies inside the
    // table.
    auto u16 = [&table](int at) {
        return static_cast<quint16>((static_cast<quint8>(table[at]) << 8) |
                                    static_cast<quint8>(table[at + 1]));
    };
    const int count = u16(2);
    const int strings = u16(4);
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow the 6-byte header, so the third one (i = 2) starts at 30 and
        // needs a table of at least 42 bytes.
        const int rec = 6 + i * 12;
        if (rec + 12 > table.size())
            break;
        const int platform = u16(rec), nameId = u16(rec + 6), length = u16(rec + 8), offset = u16(rec + 10);
        // The sum is done in int: three 16-bit values reach 196605 at most and cannot overflow. A
        // record pointing outside the table is passed over, and a later one may still give the
        // name.
        if (nameId != 6 || strings + offset + length > table.size())
            continue;
        const QByteArray raw = table.mid(strings + offset, length);
        // These two platforms store UTF-16 with the high byte first, so 'D' is 00 44. An odd last
        // byte is dropped by the loop's bound.
        if (platform == 3 || platform == 0) {
            QString s;
            for (int k = 0; k + 1 < raw.size(); k += 2)
                s.append(QChar((static_cast<quint8>(raw[k]) << 8) | static_cast<quint8>(raw[k + 1])));
            return s;
        }
        // Other platforms use one byte per character. PostScript names are plain ASCII, so reading
        // them as Latin-1 loses nothing.
        return QString::fromLatin1(raw);
    }
    return {};
}

} // namespace

class TestTokens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before the data functions as well, so the named fonts put into rows further down are
    // created after registration.
    void initTestCase() { Font::registerFonts(); }

    void palette_resolvesBothAppearances_data()
    {
        QTest::addColumn<Token>("token");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        // Dark comes first, then light: the "hover" row expects white at 5 % in dark and black at
        // 4.5 % in light.
        auto row = [](const char* name, Token t, quint32 d, double da, quint32 l, double la) {
            QTest::addRow("%s", name) << t << rgba(d, da) << rgba(l, la);
        };
        row("background", Token::background, 0x191919, 1, 0xFFFFFF, 1);
        row("sidebar", Token::sidebar, 0x262626, 1, 0xF5F5F5, 1);
        row("raised", Token::raised, 0x303030, 1, 0xFFFFFF, 1);
        row("hover", Token::hover, 0xFFFFFF, 0.05, 0x000000, 0.045);
        row("selected", Token::selected, 0xFFFFFF, 0.10, 0x000000, 0.07);
        row("line", Token::line, 0x303030, 1, 0xE5E5E5, 1);
        row("lineStrong", Token::lineStrong, 0x3B3B3B, 1, 0xD4D4D4, 1);
        row("text", Token::text, 0xF5F5F5, 1, 0x191919, 1);
        row("textSecondary", Token::textSecondary, 0x9D9D9F, 1, 0x5C5C5C, 1);
        row("textTertiary", Token::textTertiary, 0x8F8F8F, 1, 0x6B6B6B, 1);
        row("accent", Token::accent, 0xF5F5F5, 1, 0x191919, 1);
        row("onAccent", Token::onAccent, 0x191919, 1, 0xFFFFFF, 1);
        row("accentSoft", Token::accentSoft, 0xFFFFFF, 0.08, 0x000000, 0.06);
        row("sidebarText", Token::sidebarText, 0xECECEC, 1, 0x2A2A2A, 1);
        row("sidebarTextInactive", Token::sidebarTextInactive, 0x9A9A9C, 1, 0x8A8A8A, 1);
        row("sidebarSelectedInactive", Token::sidebarSelectedInactive, 0xADADAF, 1, 0x6E6E6E, 1);
        row("sidebarHeader", Token::sidebarHeader, 0xA6A6A8, 1, 0x6B6B6B, 1);
        row("sidebarSelection", Token::sidebarSelection, 0x464646, 1, 0xE2E2E2, 1);
        row("critical", Token::critical, 0xFF3C30, 1, 0xD92D20, 1);
        row("medium", Token::medium, 0xE76622, 1, 0xC2500F, 1);
        row("low", Token::low, 0x909090, 1, 0x6B6B6B, 1);
        row("ready", Token::ready, 0x02A789, 1, 0x027A64, 1);
        row("demo", Token::demo, 0xE76622, 1, 0xC2500F, 1);
        row("demoSoft", Token::demoSoft, 0xE76622, 0.14, 0xC2500F, 0.10);
        row("panel", Token::panel, 0x1F1F1F, 1, 0xFFFFFF, 1);
        row("lineFaint", Token::lineFaint, 0x242424, 1, 0xEEEEEE, 1);
    }
    void palette_resolvesBothAppearances()
    {
        QFETCH(Token, token);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        QCOMPARE(Palette::resolve(token, Appearance::dark), dark);
        QCOMPARE(Palette::resolve(token, Appearance::light), light);
    }

    void theme_settingResolvesAgainstDesktop_data()
    {
        QTest::addColumn<AppearanceSetting>("setting");
        QTest::addColumn<Appearance>("system");
        QTest::addColumn<Appearance>("expected");
        QTest::addRow("automatic follows dark desktop")
            << AppearanceSetting::automatic << Appearance::dark << Appearance::dark;
        QTest::addRow("automatic follows light desktop")
            << AppearanceSetting::automatic << Appearance::light << Appearance::light;
        // A fixed setting is paired with the opposite desktop, so a result that merely echoed the
        // desktop would fail here.
        QTest::addRow("light on dark desktop")
            << AppearanceSetting::light << Appearance::dark << Appearance::light;
        QTest::addRow("dark on light desktop")
            << AppearanceSetting::dark << Appearance::light << Appearance::dark;
    }
    void theme_settingResolvesAgainstDesktop()
    {
        QFETCH(AppearanceSetting, setting);
        QFETCH(Appearance, system);
        QFETCH(Appearance, expected);
        QCOMPARE(Theme::resolve(setting, system), expected);
    }

    // A switch installs the application palette, tells once, and the tokens follow it.
    void theme_switchAppliesPaletteAndSignals()
    {
        Theme& theme = Theme::instance();
        // The start state is set before the spy exists, so signals from these two calls are not
        // counted and the switch to dark is a real change.
        theme.setSystemAppearance(Appearance::light);
        theme.setSetting(AppearanceSetting::light);
        QSignalSpy spy(&theme, &Theme::appearanceChanged);
        theme.setSetting(AppearanceSetting::dark);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Appearance>(), Appearance::dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x19, 0x19, 0x19));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(0xF5, 0xF5, 0xF5));
        QCOMPARE(Palette::text(), QColor(0xF5, 0xF5, 0xF5));
        theme.setSetting(AppearanceSetting::dark); // same appearance: no signal
        QCOMPARE(spy.count(), 1);
        // The resolved appearance goes from dark back to light, hence the second signal. The
        // shared theme stays on automatic and light for whatever runs next.
        theme.setSetting(AppearanceSetting::automatic); // follows the light desktop
        QCOMPARE(spy.count(), 2);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(Palette::text(), QColor(0x19, 0x19, 0x19));
    }

    void font_faceFollowsWeight_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("face");
        QTest::addRow("regular") << int(QFont::Normal) << QStringLiteral("DMSans-Regular");
        // Light expects the Medium file just like the heavier weights, so the face is not simply
        // the nearest or a threshold on weight.
        QTest::addRow("light") << int(QFont::Light) << QStringLiteral("DMSans-Medium");
        QTest::addRow("medium") << int(QFont::Medium) << QStringLiteral("DMSans-Medium");
        QTest::addRow("semibold") << int(QFont::DemiBold) << QStringLiteral("DMSans-Medium");
        QTest::addRow("bold") << int(QFont::Bold) << QStringLiteral("DMSans-Medium");
    }
    void font_faceFollowsWeight()
    {
        QFETCH(int, weight);
        QFETCH(QString, face);
        // The face actually drawn is that file, not a synthesised weight of another.
        QCOMPARE(postScriptName(Font::dmSans(14, QFont::Weight(weight))), face);
    }

    void font_namedFontsUseRegisteredFaces_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("face");
        QTest::addRow("title") << Font::title() << 17 << QStringLiteral("DMSans-Medium");
        QTest::addRow("listTitle") << Font::listTitle() << 15 << QStringLiteral("DMSans-Medium");
        QTest::addRow("body") << Font::body() << 13 << QStringLiteral("DMSans-Regular");
        QTest::addRow("strong") << Font::strong() << 13 << QStringLiteral("DMSans-Medium");
        QTest::addRow("secondary") << Font::secondary() << 12 << QStringLiteral("DMSans-Regular");
        QTest::addRow("caption") << Font::caption() << 11 << QStringLiteral("DMSans-Medium");
        QTest::addRow("meta") << Font::meta() << 11 << QStringLiteral("DMSans-Regular");
    }
    void font_namedFontsUseRegisteredFaces()
    {
        QFETCH(QFont, font);
        QFETCH(int, pixelSize);
        QFETCH(QString, face);
        // The size is the one requested, while QFontInfo reports the family really matched and so
        // exposes a fallback. Regular and Medium share that family, so only the PostScript name
        // tells them apart.
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DM Sans"));
        QCOMPARE(postScriptName(font), face);
    }

    void font_registeringTwiceChangesNothing()
    {
        // Taken after the registration in initTestCase, so the call below is the second one.
        const QStringList before = QFontDatabase::families();
        Font::registerFonts();
        QCOMPARE(QFontDatabase::families(), before);
        QCOMPARE(postScriptName(Font::body()), QStringLiteral("DMSans-Regular"));
    }
};

QTEST_MAIN(TestTokens)
#include "tst_Tokens.moc"
