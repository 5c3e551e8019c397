/*
 * Checks the values from which buttons are drawn, without creating or painting a button. look()
 * turns a style and a state into a fill token, opacities, an offset and a geometry; fillColor()
 * resolves that fill for one appearance, and blendFills() mixes two such colours for the hover
 * fade. The tests follow this chain with tables of expected values, then check the rounded outline
 * and the handling of "&" in button texts.
 */
#include "Features/Shared/ActionText.h"
#include "Features/Shared/ButtonStyle.h"

#include <QKeySequence>
#include <QTest>
#include <array>

using namespace Corvelle::DS;
using Palette::Token;

using OptToken = std::optional<Token>;

class TestButtonStyle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void look_fillContentOpacityAndOffset_data()
    {
        QTest::addColumn<DSButtonKind>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<OptToken>("fill");
        QTest::addColumn<double>("fillOpacity");
        QTest::addColumn<Token>("content");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("offset");

        // An empty optional means that nothing is filled, which is different from a fill with a
        // transparent colour.
        const OptToken none;
        using K = DSButtonKind;
        // The three booleans are enabled, hovered and pressed, in the order in which the test
        // hands them to look().
        QTest::addRow("primary rest") << K::primary << true << false << false << OptToken(Token::accent)
                                      << 1.0 << Token::onAccent << 1.0 << 0.0;
        // The primary kind keeps its token under the pointer and only lowers the fill's opacity;
        // the content stays at full strength.
        QTest::addRow("primary hover") << K::primary << true << true << false << OptToken(Token::accent)
                                       << 0.92 << Token::onAccent << 1.0 << 0.0;
        QTest::addRow("primary pressed without hover")
            << K::primary << true << false << true << OptToken(Token::accent) << 0.85 << Token::onAccent
            << 1.0 << 0.5;
        // Pressed wins over hovered: the fill is at 0.85, not 0.92, just as without the pointer.
        QTest::addRow("primary pressed and hovered")
            << K::primary << true << true << true << OptToken(Token::accent) << 0.85 << Token::onAccent << 1.0
            << 0.5;
        // A disabled button ignores the pointer: its fill stays at 1.0 instead of 0.92, and the
        // fading to 0.42 applies to the look as a whole.
        QTest::addRow("primary disabled under pointer")
            << K::primary << false << true << false << OptToken(Token::accent) << 1.0 << Token::onAccent
            << 0.42 << 0.0;
        QTest::addRow("secondary rest") << K::secondary << true << false << false << OptToken(Token::raised)
                                        << 1.0 << Token::text << 1.0 << 0.0;
        // Unlike the primary kind, the secondary one changes token on hover and leaves the opacity
        // at 1.0.
        QTest::addRow("secondary hover") << K::secondary << true << true << false << OptToken(Token::hover)
                                         << 1.0 << Token::text << 1.0 << 0.0;
        // Pressing reuses the hover fill, so only the half pixel offset tells the two states
        // apart.
        QTest::addRow("secondary pressed") << K::secondary << true << false << true << OptToken(Token::hover)
                                           << 1.0 << Token::text << 1.0 << 0.5;
        QTest::addRow("secondary disabled under pointer")
            << K::secondary << false << true << false << OptToken(Token::raised) << 1.0 << Token::text << 0.42
            << 0.0;
        // With no fill there is nothing for the opacity to act on, yet it is still expected at its
        // plain 1.0.
        QTest::addRow("ghost rest is clear")
            << K::ghost << true << false << false << none << 1.0 << Token::textSecondary << 1.0 << 0.0;
        QTest::addRow("ghost hover") << K::ghost << true << true << false << OptToken(Token::hover) << 1.0
                                     << Token::textSecondary << 1.0 << 0.0;
        QTest::addRow("ghost disabled under pointer stays clear")
            << K::ghost << false << true << false << none << 1.0 << Token::textSecondary << 0.42 << 0.0;
        // Pressed without hover still brings the fill, as it does for the secondary kind.
        QTest::addRow("icon pressed") << K::icon << true << false << true << OptToken(Token::hover) << 1.0
                                      << Token::textSecondary << 1.0 << 0.5;
        QTest::addRow("icon rest is clear")
            << K::icon << true << false << false << none << 1.0 << Token::textSecondary << 1.0 << 0.0;
    }
    void look_fillContentOpacityAndOffset()
    {
        QFETCH(DSButtonKind, kind);
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(OptToken, fill);
        QFETCH(double, fillOpacity);
        QFETCH(Token, content);
        QFETCH(double, opacity);
        QFETCH(double, offset);

        // Only the kind varies here; size, loading and segment stay fixed so that a failure points
        // to the kind or the state.
        const DSButtonLook look =
            DSButtonStyle{kind, false, false, DSSegment::whole}.look({enabled, hovered, pressed});
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.fillOpacity, fillOpacity);
        QCOMPARE(look.content, content);
        QCOMPARE(look.opacity, opacity);
        // Pressing moves the content along y alone, and y grows downwards in Qt, so a positive
        // offset is a move down.
        QCOMPARE(look.offset, QPointF(0, offset));
        // Only the secondary kind has a border, 1 px of lineStrong.
        QCOMPARE(look.border, kind == DSButtonKind::secondary ? OptToken(Token::lineStrong) : OptToken());
        QCOMPARE(look.borderWidth, kind == DSButtonKind::secondary ? 1.0 : 0.0);
    }

    void look_geometryFollowsKindSizeAndSegment_data()
    {
        QTest::addColumn<DSButtonKind>("kind");
        QTest::addColumn<bool>("small");
        QTest::addColumn<DSSegment>("segment");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("minimumWidth");
        QTest::addColumn<int>("corners");
        QTest::addColumn<double>("fontSize");

        using K = DSButtonKind;
        using S = DSSegment;
        // Corners are bit flags: each half of a split button rounds the two on its outer side and
        // stays square where the halves meet.
        const int leading = topLeading | bottomLeading;
        const int trailing = topTrailing | bottomTrailing;
        QTest::addRow("regular whole")
            << K::primary << false << S::whole << 10.0 << 28.0 << 0.0 << int(allCorners) << 13.0;
        QTest::addRow("small whole") << K::secondary << true << S::whole << 8.0 << 24.0 << 0.0
                                     << int(allCorners) << 12.0;
        // The trailing half takes a padding of 6 instead of 10; the small one below takes the same
        // 6, so there the size no longer matters.
        QTest::addRow("regular trailing")
            << K::primary << false << S::trailing << 6.0 << 28.0 << 0.0 << trailing << 13.0;
        QTest::addRow("small trailing")
            << K::primary << true << S::trailing << 6.0 << 24.0 << 0.0 << trailing << 12.0;
        // The leading half keeps the padding of a whole button of its size, here 8.
        QTest::addRow("small leading")
            << K::primary << true << S::leading << 8.0 << 24.0 << 0.0 << leading << 12.0;
        // The minimum width equals the height, 28 here and 24 when small, so an icon button is at
        // least square.
        QTest::addRow("regular icon")
            << K::icon << false << S::whole << 0.0 << 28.0 << 28.0 << int(allCorners) << 13.0;
        QTest::addRow("small icon") << K::icon << true << S::whole << 0.0 << 24.0 << 24.0 << int(allCorners)
                                    << 12.0;
        // The kind comes before the segment: an icon button keeps 0 where another trailing half
        // would get 6, though its corners still follow the segment.
        QTest::addRow("icon trailing has no padding")
            << K::icon << false << S::trailing << 0.0 << 28.0 << 28.0 << trailing << 13.0;
        QTest::addRow("ghost regular")
            << K::ghost << false << S::whole << 10.0 << 28.0 << 0.0 << int(allCorners) << 13.0;
    }
    void look_geometryFollowsKindSizeAndSegment()
    {
        QFETCH(DSButtonKind, kind);
        QFETCH(bool, small);
        QFETCH(DSSegment, segment);
        QFETCH(double, padding);
        QFETCH(double, height);
        QFETCH(double, minimumWidth);
        QFETCH(int, corners);
        QFETCH(double, fontSize);

        const DSButtonStyle style{kind, small, false, segment};
        // The state is left at its defaults, as this table varies only kind, size and segment.
        const DSButtonLook look = style.look({});
        QCOMPARE(look.horizontalPadding, padding);
        QCOMPARE(look.height, height);
        QCOMPARE(look.minimumWidth, minimumWidth);
        QCOMPARE(look.roundedCorners, corners);
        QCOMPARE(look.cornerRadius, 6.0);
        QCOMPARE(look.fontSize, fontSize);
        // The size is set in pixels; a font set in points would give -1 here.
        QCOMPARE(style.font().pixelSize(), int(fontSize));
        QCOMPARE(style.font().weight(), QFont::Medium);
    }

    void look_loadingChangesNothingButTheIndicator()
    {
        // Enabled and hovered: the fill is then at 0.92, so a loading style that fell back to the
        // resting or disabled look would show.
        const DSButtonState hovered{true, true, false};
        // The two styles differ only in their third value, and the looks are compared whole. The
        // extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((DSButtonStyle{DSButtonKind::primary, false, true, DSSegment::whole}.look(hovered)),
                 (DSButtonStyle{DSButtonKind::primary, false, false, DSSegment::whole}.look(hovered)));
    }

    void roundedPath_roundsOnlyTheChosenCorners()
    {
        const QRectF r(0, 0, 40, 28);
        const QPainterPath leading = roundedPath(r, 6, topLeading | bottomLeading);
        // The corner arc is centred on (6, 6). This point lies 5.7 from it on both axes, about 8.1
        // in a straight line, so it is outside a radius of 6, whereas a square corner would
        // contain it.
        QVERIFY(!leading.contains(QPointF(0.3, 0.3)));
        QVERIFY(!leading.contains(QPointF(0.3, 27.7)));
        QVERIFY(leading.contains(QPointF(39.7, 0.3)));
        QVERIFY(leading.contains(QPointF(39.7, 27.7)));
        const QPainterPath whole = roundedPath(r, 6, allCorners);
        QVERIFY(!whole.contains(QPointF(39.7, 0.3)));
        // The centre must be inside; without this, an empty path would pass the check above.
        QVERIFY(whole.contains(QPointF(20, 14)));
    }

    void fillColor_combinesTokenAndLookOpacity()
    {
        // Enabled and pressed, without hover, which lowers the fill's opacity to 0.85.
        DSButtonLook look = DSButtonStyle{}.look({true, false, true});
        const QColor c = fillColor(look, Appearance::light);
        // rgb() leaves the alpha out, so this compares the token's colour alone; the opacity is
        // checked on the next line.
        QCOMPARE(c.rgb(), qRgb(0x19, 0x19, 0x19));
        // Rounded to hundredths, because QColor stores alpha as an integer and 0.85 does not come
        // back exactly.
        QCOMPARE(qRound(c.alphaF() * 100), 85);
        // With the fill removed, the colour must be fully transparent whatever the opacity still
        // held in the look.
        look.fill.reset();
        QCOMPARE(fillColor(look, Appearance::dark).alpha(), 0);
    }

    // A hover fades between the resting and the hovered fill. Half way, drawn over the surface behind
    // the button, the fill is the mean of the two ends drawn there, channel by channel, so it lies
    // between them: an opaque fill fading into a translucent one shows no lighter or darker blink.
    void blendFills_halfWayLiesBetweenTheEndsAsDrawn_data()
    {
        QTest::addColumn<DSButtonStyle>("style");
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<Token>("behind");
        // The fifth value, true in one entry only, gives the destructive variant. Five styles, two
        // appearances and three surfaces make 30 rows.
        const QList<std::pair<const char*, DSButtonStyle>> styles{
            {"primary", DSButtonStyle{DSButtonKind::primary}},
            {"destructive primary",
             DSButtonStyle{DSButtonKind::primary, false, false, DSSegment::whole, true}},
            {"secondary", DSButtonStyle{DSButtonKind::secondary}},
            {"ghost", DSButtonStyle{DSButtonKind::ghost}},
            {"icon", DSButtonStyle{DSButtonKind::icon}},
        };
        for (const auto& [name, style] : styles) {
            for (Appearance appearance : {Appearance::light, Appearance::dark}) {
                const char* shade = appearance == Appearance::dark ? "dark" : "light";
                for (const auto& [surface, behind] :
                     {std::pair{"background", Token::background}, std::pair{"sidebar", Token::sidebar},
                      std::pair{"panel", Token::panel}})
                    QTest::addRow("%s, %s, on %s", name, shade, surface) << style << appearance << behind;
            }
        }
    }

    void blendFills_halfWayLiesBetweenTheEndsAsDrawn()
    {
        QFETCH(DSButtonStyle, style);
        QFETCH(Appearance, appearance);
        QFETCH(Token, behind);
        const QColor rest = fillColor(style.look({true, false, false}), appearance);
        const QColor hovered = fillColor(style.look({true, true, false}), appearance);
        // If both ends were equal, every check below would pass without showing anything about the
        // blend.
        QVERIFY(rest != hovered);
        const QColor surface = Palette::resolve(behind, appearance);
        // Each channel of `fill` drawn over the opaque surface, unrounded.
        const auto drawn = [&surface](const QColor& fill) {
            // Usual compositing: a channel of 0.1 at alpha 0.92 over a surface at 1.0 gives 0.092
            // + 0.08 = 0.172. A fill with alpha 0 gives the surface itself.
            const double a = fill.alphaF();
            return std::array<double, 3>{fill.redF() * a + surface.redF() * (1 - a),
                                         fill.greenF() * a + surface.greenF() * (1 - a),
                                         fill.blueF() * a + surface.blueF() * (1 - a)};
        };
        const auto from = drawn(rest);
        const auto to = drawn(hovered);
        // At 0 and 1 the blend must look like its ends. They are compared as drawn, since the
        // channels of a fully transparent colour cannot be seen and may differ. The limit is half
        // a step on the 0 to 255 scale.
        for (const auto& [at, ends] : {std::pair{0.0, from}, std::pair{1.0, to}}) {
            const auto end = drawn(blendFills(rest, hovered, at));
            for (int c = 0; c < 3; ++c)
                QVERIFY(qAbs(end[c] - ends[c]) * 255 < 0.5);
        }
        const auto half = drawn(blendFills(rest, hovered, 0.5));
        for (int c = 0; c < 3; ++c) {
            // Take a clear black at rest, an opaque 0.8 on hover and a surface at 0.9: the ends
            // are drawn as 0.9 and 0.8, so the mean is 0.85. Averaging channels and alpha
            // separately gives 0.4 at alpha 0.5, drawn as 0.65, darker than both ends. The blend
            // has to weigh colours by their alpha to pass.
            const double mean = (from[c] + to[c]) / 2;
            QVERIFY2(qAbs(half[c] - mean) * 255 < 0.5,
                     qPrintable(QStringLiteral("channel %1: %2 half way between %3 and %4")
                                    .arg(c)
                                    .arg(half[c] * 255)
                                    .arg(from[c] * 255)
                                    .arg(to[c] * 255)));
        }
    }

    // A user's "&" in an action or button text is shown as written and binds no mnemonic.
    void actionText_keepsEveryAmpersand_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addRow("inside") << QStringLiteral("R&D");
        // Qt draws "&&" as a single "&", so a text that already holds two needs both of them
        // protected.
        QTest::addRow("doubled") << QStringLiteral("Achats && ventes");
        QTest::addRow("at the end") << QStringLiteral("Clients/A&");
        QTest::addRow("in a built text") << QStringLiteral("Lire « R&D/2026 » · Dupont & fils");
        QTest::addRow("none") << QStringLiteral("Factures");
    }
    void actionText_keepsEveryAmpersand()
    {
        QFETCH(QString, user);
        const QString text = actionText(user);
        // The two checks need each other: dropping every "&" would satisfy this one but fail the
        // next, which asks for the user's text back unchanged.
        QVERIFY(QKeySequence::mnemonic(text).isEmpty());
        QCOMPARE(shownActionText(text), user);
    }
};

QTEST_MAIN(TestButtonStyle)
#include "tst_ButtonStyle.moc"
