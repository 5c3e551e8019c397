// The kit's buttons drawn in both appearances: kinds, sizes, states, hover, keyboard focus, and the menu
// and split buttons built on them. Pictures go to $CORVELLE_BINARY_DIR/ds-renders/.
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Theme.h"
#include "RenderChecks.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QVariantAnimation>

using namespace Corvelle;
using namespace Corvelle::DS;
using namespace DsRender;
using Palette::Token;

// Expected colours come from the same DSButtonStyle::look() and palette tokens that describe a
// button, blended over the background, and are compared with single pixels of a grabbed picture.
// Sizes and offsets are written out as numbers, so a changed measure in the kit fails here. Each
// _data slot feeds the test of the same name, once per row.
class TestRenderButtons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Many checks compare widths that depend on text, so the fonts have to be there before the
        // first button is measured.
        Font::registerFonts();
        // With motion reduced a hovered fill is complete at once, so a picture taken straight
        // after hover() shows the final colour.
        Theme::instance().setReduceMotion(true);
    }
    // Needed because the hover test turns reduce motion off for some rows and can leave early; a
    // later hover would otherwise be pictured in the middle of its fade.
    void cleanup() { Theme::instance().setReduceMotion(true); }

    void button_kindsDrawTheirFillAndBorder_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<DSButtonKind>("kind");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<int>("height");
        // Nine rows for each appearance, eighteen in all. Only the small one is 24 px high;
        // hovering and disabling leave the height alone.
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            const QByteArray n = appearanceName(a).toLatin1();
            QTest::addRow("%s primary", n.data())
                << a << DSButtonKind::primary << false << true << false << 28;
            QTest::addRow("%s primary small", n.data())
                << a << DSButtonKind::primary << true << true << false << 24;
            QTest::addRow("%s primary disabled", n.data())
                << a << DSButtonKind::primary << false << false << false << 28;
            QTest::addRow("%s primary hovered", n.data())
                << a << DSButtonKind::primary << false << true << true << 28;
            QTest::addRow("%s secondary", n.data())
                << a << DSButtonKind::secondary << false << true << false << 28;
            QTest::addRow("%s secondary hovered", n.data())
                << a << DSButtonKind::secondary << false << true << true << 28;
            QTest::addRow("%s ghost", n.data()) << a << DSButtonKind::ghost << false << true << false << 28;
            QTest::addRow("%s ghost hovered", n.data())
                << a << DSButtonKind::ghost << false << true << true << 28;
            // Disabled and hovered at once: the expected look is asked for with both flags, so the
            // style decides which of them wins.
            QTest::addRow("%s ghost disabled hovered", n.data())
                << a << DSButtonKind::ghost << false << false << true << 28;
        }
    }

    void button_kindsDrawTheirFillAndBorder()
    {
        QFETCH(Appearance, appearance);
        QFETCH(DSButtonKind, kind);
        QFETCH(bool, small);
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(int, height);

        // The third value is the loading flag, and the segment is a whole button rather than one
        // half of a split one.
        const DSButtonStyle style{kind, small, false, DSSegment::whole};
        auto* button = new DSButton(QStringLiteral("Archiver"), style);
        button->setSymbol(QStringLiteral("archivebox"));
        // Set before the button is shown, so that it is never pictured in its enabled look.
        button->setEnabled(enabled);
        Host host(button, appearance);
        QVERIFY(host.ok());
        if (hovered)
            hover(button);
        // The data tag without its leading appearance names the picture.
        const QString kindTag = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 1);
        // "dark ghost hovered" becomes "button-ghost-hovered". The appearance is passed
        // separately, as both rows of a pair share the rest of the name.
        const QImage image = host.grab(QStringLiteral("button-") +
                                           QString(kindTag).replace(QLatin1Char(' '), QLatin1Char('-')),
                                       appearance);

        QCOMPARE(image.height(), height);
        // The flags are enabled, hovered and pressed, in that order.
        const DSButtonLook look = style.look({enabled, hovered, false});
        // A lower bound only, as the exact width depends on the font: the padding on both sides
        // plus 40 px for symbol and title.
        QVERIFY(image.width() >= qRound(2 * look.horizontalPadding + 40));
        // Inside the padding, halfway down: the fill (or the background through a clear fill), faded
        // to 0.42 with the rest of the button when disabled.
        const QColor background = token(Token::background, appearance);
        const QColor fill = look.fill ? over(fillColor(look, appearance), background) : background;
        const QColor expected =
            over(QColor(fill.red(), fill.green(), fill.blue(), qRound(255 * look.opacity)), background);
        // Opacity is turned into an alpha for the blend: 0.42 gives qRound(107.1) = 107, and 1
        // gives 255, which leaves the fill as it is. Column 3 is inside any border and still in
        // the padding, before the symbol.
        VERIFY_PIXEL(image, 3, height / 2, expected);
        // Only the secondary kind has a border. For the others the outermost column must look like
        // the fill, which shows that no line is drawn. No secondary row is disabled, so the border
        // colour needs no fading here.
        if (kind == DSButtonKind::secondary)
            VERIFY_PIXEL(image, 0, height / 2, onBackground(Token::lineStrong, appearance));
        else
            VERIFY_PIXEL(image, 0, height / 2, expected);
    }

    void button_iconIsSquareAndLabelNeverTruncated()
    {
        auto* icon = new DSIconButton(QStringLiteral("Fermer"), QStringLiteral("xmark"), true);
        Host host(icon, Appearance::light);
        QVERIFY(host.ok());
        host.grab(QStringLiteral("icon-button-small"), Appearance::light);
        // The small icon button is a square of 24; the normal one, checked below by its size hint
        // alone without being shown, is a square of 28.
        QCOMPARE(icon->size(), QSize(24, 24));
        // The title is not drawn on an icon button, so the tooltip and the accessible name have to
        // carry it.
        QCOMPARE(icon->toolTip(), QStringLiteral("Fermer"));
        QCOMPARE(icon->accessibleName(), QStringLiteral("Fermer"));
        QCOMPARE(DSIconButton(QString(), QStringLiteral("xmark"), false).sizeHint(), QSize(28, 28));

        const QString longTitle = QStringLiteral("Mettre à la corbeille tous les messages de promotion");
        DSButton shortButton(QStringLiteral("Ranger"));
        DSButton longButton(longTitle);
        // Measured in the font of the default style, the one both buttons use.
        const int textWidth = QFontMetrics(DSButtonStyle{}.font()).horizontalAdvance(longTitle);
        // The bound is on the minimum size, not just the preferred one: a layout respects it, so
        // it cannot squeeze the button until the title is cut.
        QVERIFY(longButton.minimumSizeHint().width() >= textWidth + 20);
        QVERIFY(longButton.sizeHint().width() > shortButton.sizeHint().width());
    }

    void button_loadingShowsIndicatorBeforeTitle()
    {
        DSButton plain(QStringLiteral("Analyser"));
        auto* loading = new DSButton(QStringLiteral("Analyser"),
                                     DSButtonStyle{DSButtonKind::secondary, false, true, DSSegment::whole});
        // 18 px more than the plain button: 12 for the indicator and 6 for the space between it
        // and the title. The comparison is exact, so the default and the secondary style must
        // otherwise give the same width.
        QCOMPARE(loading->sizeHint().width(), plain.sizeHint().width() + 12 + 6);
        Host host(loading, Appearance::dark);
        QVERIFY(host.ok());
        host.grab(QStringLiteral("button-loading"), Appearance::dark);
        QVERIFY(loading->isEnabled()); // still clickable
    }

    void button_pressedPrimaryDrawsAt85PercentAndLower()
    {
        auto* button = new DSButton(QStringLiteral("Envoyer"));
        Host host(button, Appearance::light);
        QVERIFY(host.ok());
        // setDown() gives the pressed look without a mouse event, and without a click being
        // emitted.
        button->setDown(true);
        const QImage image = host.grab(QStringLiteral("button-primary-pressed"), Appearance::light);
        const QColor background = token(Token::background, Appearance::light);
        QColor accent = token(Token::accent, Appearance::light);
        accent.setAlphaF(0.85f);
        // The accent at 0.85 is blended over the background, as the whole fill is translucent
        // while pressed.
        VERIFY_PIXEL(image, 3, 14, over(accent, background));
        // Drawn 0.5 px lower: the top row is only half covered.
        const QColor half =
            over(QColor(accent.red(), accent.green(), accent.blue(), qRound(255 * 0.85 * 0.5)), background);
        // Half coverage on top of the pressed opacity: 0.85 * 0.5 = 0.425, an alpha of 108. Column
        // 14 is beyond the rounded corner, whose own smoothing would change the value.
        VERIFY_PIXEL(image, 14, 0, half);
    }

    // With reduce motion the hovered fill shows at once. Otherwise it fades in: a frame of the fade, held
    // a quarter of the way in, is the same share of the way between the two ends as drawn (no blink of
    // a half-transparent mix), and the fade ends on the hovered fill.
    void button_hoverFadesUnlessReduceMotion_data()
    {
        // Rows with reduce motion check the immediate change; those without check the fade, on
        // both the clear ghost fill and the solid secondary one.
        QTest::addColumn<DSButtonKind>("kind");
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addRow("ghost, dark, reduce motion") << DSButtonKind::ghost << Appearance::dark << true;
        QTest::addRow("ghost, dark") << DSButtonKind::ghost << Appearance::dark << false;
        QTest::addRow("secondary, light, reduce motion")
            << DSButtonKind::secondary << Appearance::light << true;
        QTest::addRow("secondary, light") << DSButtonKind::secondary << Appearance::light << false;
        QTest::addRow("secondary, dark") << DSButtonKind::secondary << Appearance::dark << false;
    }

    void button_hoverFadesUnlessReduceMotion()
    {
        QFETCH(DSButtonKind, kind);
        QFETCH(Appearance, appearance);
        QFETCH(bool, reduceMotion);
        // Must be set before the pointer enters, since the hover decides whether to fade.
        // cleanup() puts it back.
        Theme::instance().setReduceMotion(reduceMotion);
        const DSButtonStyle style{kind};
        auto* button = new DSButton(QStringLiteral("Options"), style);
        Host host(button, appearance);
        QVERIFY(host.ok());
        const QColor background = token(Token::background, appearance);
        // Both ends are blended over the background first, so everything below compares opaque
        // colours as seen on screen.
        const QColor rest = over(fillColor(style.look({}), appearance), background);
        const QColor hovered = over(fillColor(style.look({true, true, false}), appearance), background);
        const QString name =
            QStringLiteral("button-%1-hover")
                .arg(kind == DSButtonKind::ghost ? QStringLiteral("ghost") : QStringLiteral("secondary"));
        // Pictured before hovering, so the later change is known to start from the resting fill.
        VERIFY_PIXEL(host.grab(name + QStringLiteral("-rest"), appearance), 3, 14, rest);
        hover(button);
        if (reduceMotion) {
            VERIFY_PIXEL(host.grab(name, appearance), 3, 14, hovered);
            // There is no fade to look into; the rest of the test needs a running animation.
            return;
        }
        // The fade is found as a child object of the button, so it has to keep the button as its
        // parent.
        auto* fade = button->findChild<QVariantAnimation*>();
        QVERIFY(fade);
        // Paused first, so that the clock cannot move the fade on between setting the time and
        // taking the picture.
        fade->pause();
        const int at = fade->duration() / 4;
        fade->setCurrentTime(at);
        // The drawn share follows the easing curve and not the time. An out-quad curve, for
        // example, turns a quarter of the time into 1 - 0.75 * 0.75 = 0.4375.
        const qreal progress = fade->easingCurve().valueForProgress(qreal(at) / fade->duration());
        // Keeps the frame clearly away from both ends; near 0 or 1 its colour could pass for the
        // resting or the hovered fill, and the check below would prove nothing.
        QVERIFY(progress > 0.3 && progress < 0.7);
        // A plain mix for one channel: from 100 to 200 at 0.4375 gives qRound(143.75) = 144.
        const auto between = [&](int from, int to) { return qRound(from + (to - from) * progress); };
        const QColor frame(between(rest.red(), hovered.red()), between(rest.green(), hovered.green()),
                           between(rest.blue(), hovered.blue()));
        // The widget has to blend towards the colour as seen. Mixing a clear fill's own channels
        // and alpha would give another value here.
        VERIFY_PIXEL(host.grab(name + QStringLiteral("-fading"), appearance), 3, 14, frame);
        fade->resume();
        // Each try takes a new picture, so the check ends as soon as the fade has finished. One
        // step of difference per channel is accepted.
        QTRY_VERIFY_WITH_TIMEOUT(near(host.grab(name, appearance).pixel(3, 14), hovered, 1),
                                 Testing::hangBoundMs);
    }

    void button_keyboardFocusShowsRingInContentColour_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<DSButtonKind>("kind");
        // Three kinds in two appearances, six rows; the content colour, and so the ring, can
        // differ between kinds.
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            const QByteArray n = appearanceName(a).toLatin1();
            QTest::addRow("%s primary", n.data()) << a << DSButtonKind::primary;
            QTest::addRow("%s secondary", n.data()) << a << DSButtonKind::secondary;
            QTest::addRow("%s ghost", n.data()) << a << DSButtonKind::ghost;
        }
    }

    void button_keyboardFocusShowsRingInContentColour()
    {
        QFETCH(Appearance, appearance);
        QFETCH(DSButtonKind, kind);
        const DSButtonStyle style{kind};
        auto* button = new DSButton(QStringLiteral("Archiver"), style);
        Host host(button, appearance);
        QVERIFY(host.ok());
        // Keyboard focus exists only in the active window; without this the Tab below would not
        // give the button the focus.
        QVERIFY(host.activate());
        // The look at rest: enabled, the pointer off it (the host keeps it away), not pressed.
        const DSButtonLook look = style.look({});
        const QColor background = token(Token::background, appearance);
        // The ring is drawn on top of the fill, so its expected colour is blended over this one
        // and not over the bare background.
        const QColor fill = look.fill ? over(fillColor(look, appearance), background) : background;
        const QString name = QStringLiteral("button-focus-") +
                             QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 1);
        // Activation hands the focus to the first control; start from none. A click never focuses a DS
        // button; without keyboard focus the third pixel is plain fill.
        button->clearFocus();
        // A real mouse click, unlike click(), would move the focus to a button whose focus policy
        // accepts clicks.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->hasFocus());
        VERIFY_PIXEL(host.grab(name + QStringLiteral("-none"), appearance), 2, 14, fill);

        // Sent to the window, which moves the focus along the tab chain. The ring is expected for
        // focus gained this way.
        QTest::keyClick(host.window(), Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage focused = host.grab(name, appearance);
        // The ring is one pixel wide and 2 px in from the edge: column 2 has the content colour
        // and column 3 is fill again.
        VERIFY_PIXEL(focused, 2, 14, over(token(look.content, appearance), fill));
        VERIFY_PIXEL(focused, 3, 14, fill);
        // Return is no default-button key: it does not click.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // The spy is made after the mouse click above, so that click is not in its count.
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
        // Space is the control: it shows that the button has the keys and that the spy works, so
        // the zero after Return means something.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

    // Without an image an icon-only button falls back to the ellipsis symbol. Icon-only buttons
    // have an empty text and no chevron; the others keep the title and show one, with or without a
    // symbol.
    void menuButton_labelFollowsIconOnly_data()
    {
        QTest::addColumn<bool>("iconOnly");
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("indicator");
        QTest::addRow("icon only without image")
            << true << false << QStringLiteral("ellipsis") << QString() << false;
        QTest::addRow("icon only with image")
            << true << true << QStringLiteral("folder") << QString() << false;
        QTest::addRow("image and title")
            << false << true << QStringLiteral("folder") << QStringLiteral("Dossier") << true;
        QTest::addRow("title alone") << false << false << QString() << QStringLiteral("Dossier") << true;
    }

    void menuButton_labelFollowsIconOnly()
    {
        QFETCH(bool, iconOnly);
        QFETCH(bool, hasImage);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(bool, indicator);
        const std::optional<QString> image =
            hasImage ? std::optional<QString>(QStringLiteral("folder")) : std::nullopt;
        auto* button =
            new DSMenuButton(QStringLiteral("Dossier"), image, DSButtonKind::secondary, false, iconOnly);
        button->menu()->addAction(QStringLiteral("Réception"));
        // For an icon-only button the title given to the constructor must not come back as its
        // text, or it would be drawn.
        QCOMPARE(button->text(), text);
        const DSButtonStyle style{DSButtonKind::secondary};
        {
            // The chevron (9 px, 6 px after the content) is what a menu button shows beyond the same
            // button without a menu.
            DSButton plain(text, style);
            plain.setSymbol(symbol);
            // A titled button is 6 + 9 = 15 px wider than its plain twin, and an icon-only one
            // exactly as wide. The plain button is only measured, never shown.
            QCOMPARE(button->sizeHint().width() - plain.sizeHint().width(), indicator ? 6 + 9 : 0);
        }
        // Both hold the full title even where it is not drawn.
        QCOMPARE(button->toolTip(), QStringLiteral("Dossier"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Dossier"));
        Host host(button, Appearance::light);
        QVERIFY(host.ok());
        const QImage image_ = host.grab(
            QStringLiteral("menu-button-") +
                QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
            Appearance::light);
        QCOMPARE(image_.height(), 28);
        VERIFY_PIXEL(image_, 0, 14, onBackground(Token::lineStrong, Appearance::light));
        // It draws as a plain button with that symbol and title, and the chevron when it has a title.
        auto* reference = new DSButton(text, style);
        reference->setSymbol(symbol);
        reference->setShowsMenuIndicator(indicator);
        // Compares the whole drawing with an ordinary button set up by hand, which also covers the
        // symbol and the chevron that the size check above cannot see.
        QVERIFY(Testing::drawsAs(button, reference));
        button->click();
        // The menu may open only after the click has returned, so the test waits for it, up to the
        // bound.
        QTRY_VERIFY_WITH_TIMEOUT(button->menu()->isVisible(), Testing::hangBoundMs);
        // An open popup takes mouse and keyboard input, which would disturb the rows and tests
        // that follow.
        button->menu()->close();
    }

    void splitButton_splitLookIsTwoPrimarySegments_data() { addAppearances(); }

    void splitButton_splitLookIsTwoPrimarySegments()
    {
        QFETCH(Appearance, appearance);
        // The two flags are the small size and the pill look, in that order. The last text
        // completes the tooltip of the menu half, "Choisir le ton".
        auto* split = new DSSplitButton(QStringLiteral("Répondre"), QStringLiteral("arrowshape.turn.up.left"),
                                        true, false, QStringLiteral("ton"));
        int fired = 0;
        connect(split, &DSSplitButton::triggered, this, [&fired] { ++fired; });
        Host host(split, appearance);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("split-button"), appearance);
        QCOMPARE(image.height(), 24);
        // The chevron is drawn at the caption-2 size with the trailing segment's 6 px on each side.
        QCOMPARE(split->menuButton()->width(), 6 + Font::systemCaption2Size + 6);
        // The main half starts at x = 0, so its width is also the column just after it, where the
        // gap lies.
        const int gap = Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->width();
        // The gap is a single column of background, with accent directly on both sides of it.
        VERIFY_PIXEL(image, gap, 12, token(Token::background, appearance));
        VERIFY_PIXEL(image, gap - 1, 12, token(Token::accent, appearance));
        VERIFY_PIXEL(image, gap + 1, 12, token(Token::accent, appearance));
        // Square inner corners, rounded outer ones.
        VERIFY_PIXEL(image, gap - 1, 0, token(Token::accent, appearance));
        // The pixel right in the outer corner is cut away by the rounding, while the one at the
        // inner corner above is still full accent.
        VERIFY_PIXEL(image, 0, 0, token(Token::background, appearance));
        QCOMPARE(Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->toolTip(),
                 QStringLiteral("Répondre"));
        QCOMPARE(split->menuButton()->toolTip(), QStringLiteral("Choisir le ton"));
        QCOMPARE(split->menuButton()->accessibleName(), QStringLiteral("Choisir le ton"));
        // The main half's click comes out as the split button's own triggered signal.
        Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->click();
        QCOMPARE(fired, 1);

        // Disabling the whole passes down to both halves, as with any parent widget in Qt.
        split->setEnabled(false);
        const QImage disabled = host.grab(QStringLiteral("split-button-disabled"), appearance);
        const QColor faded =
            over(QColor(token(Token::accent, appearance).red(), token(Token::accent, appearance).green(),
                        token(Token::accent, appearance).blue(), qRound(255 * 0.42)),
                 token(Token::background, appearance));
        // The same 0.42 as on a single disabled button: an alpha of 107 over the background.
        VERIFY_PIXEL(disabled, gap - 1, 12, faded);
        // click() does nothing on a disabled button, so the count stays at 1.
        Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->click();
        QCOMPARE(fired, 1);
    }

    void splitButton_pillLookIsOnePiece_data() { addAppearances(); }

    void splitButton_pillLookIsOnePiece()
    {
        QFETCH(Appearance, appearance);
        // Small is set on purpose together with the pill look, to show that the pill keeps its own
        // height.
        auto* pill = new DSSplitButton(QStringLiteral("Lire le dossier"), QStringLiteral("folder"), true,
                                       true, QString());
        Host host(pill, appearance);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("pill-button"), appearance);
        QCOMPARE(image.height(), 28); // whatever isSmall says
        QCOMPARE(pill->menuButton()->width(), 26);
        const int gap = Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->width();
        // In the split look this column is background; here the fill runs across the seam.
        VERIFY_PIXEL(image, gap, 3, token(Token::lineStrong, appearance)); // no gap between the halves
        VERIFY_PIXEL(image, 3, 14, token(Token::lineStrong, appearance));
        VERIFY_PIXEL(image, 0, 0, token(Token::background, appearance)); // radius 8
        // Unlike the split look, whose main half repeats its title as a tooltip.
        QVERIFY(Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->toolTip().isEmpty());
        QCOMPARE(pill->menuButton()->toolTip(), QStringLiteral("Choisir le "));
        QCOMPARE(pillContentToken(true), Token::text);
        QCOMPARE(pillContentToken(false), Token::textTertiary);
        // Keyboard focus rings the focused half's share of the piece in the content colour, 2 px in
        // from the piece's edges as on every button, with every corner rounded; the two shares meet
        // 2 px past the seam, halfway between the title's room and the chevron's.
        QVERIFY(host.activate());
        // The focus widget is null when nothing has the focus. Clearing it makes the first Tab
        // below land on the main half.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        const QColor ring = over(token(Token::text, appearance), token(Token::lineStrong, appearance));
        const QColor fill = token(Token::lineStrong, appearance);
        // The last column inside the piece, so right - 2 is as far from its edge as column 2 is
        // from the other.
        const int right = pill->width() - 1;
        QTest::keyClick(host.window(), Qt::Key_Tab);
        QVERIFY(Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->hasFocus());
        const QImage mainFocus = host.grab(QStringLiteral("pill-button-focus"), appearance);
        // The main half's ring runs from column 2 to gap + 2, which is past its own width, so it
        // cannot be painted by the main button within its own bounds alone.
        VERIFY_PIXEL(mainFocus, 2, 14, ring);
        VERIFY_PIXEL(mainFocus, gap + 2, 14, ring);
        VERIFY_PIXEL(mainFocus, gap + 2, 2, fill); // a rounded corner, not a square one
        // One column further the fill is back, and the far end has no ring: only the focused
        // half's share is marked.
        VERIFY_PIXEL(mainFocus, gap + 3, 14, fill);
        VERIFY_PIXEL(mainFocus, right - 2, 14, fill);
        // The second Tab moves on to the menu half, which fixes the order in which the keyboard
        // reaches the two.
        QTest::keyClick(host.window(), Qt::Key_Tab);
        QVERIFY(pill->menuButton()->hasFocus());
        const QImage menuFocus = host.grab(QStringLiteral("pill-button-focus-menu"), appearance);
        VERIFY_PIXEL(menuFocus, right - 2, 14, ring);
        // Column gap + 2 belongs to both shares: it ends the main ring and starts this one. With a
        // menu half of 26 the ring covers gap + 2 to gap + 23.
        VERIFY_PIXEL(menuFocus, gap + 2, 14, ring);
        VERIFY_PIXEL(menuFocus, gap + 2, 2, fill);
        // Left of the shared column nothing is left of the first ring, so the main half has been
        // repainted as well when the focus moved.
        VERIFY_PIXEL(menuFocus, gap + 1, 14, fill);
        VERIFY_PIXEL(menuFocus, 2, 14, fill);
        // Taken away before disabling, so that neither a ring nor a passing on of the focus
        // affects the next picture.
        pill->menuButton()->clearFocus();
        pill->setEnabled(false);
        const QImage disabled = host.grab(QStringLiteral("pill-button-disabled"), appearance);
        // The pill does not fade as a whole, unlike the split look, whose disabled halves are
        // drawn at 0.42.
        VERIFY_PIXEL(disabled, 3, 14, token(Token::lineStrong, appearance)); // same fill when disabled
        pill->menuButton()->click();
        // A disabled menu half ignores the click, so the menu is never opened.
        QVERIFY(!pill->menu()->isVisible());
    }
};

QTEST_MAIN(TestRenderButtons)
#include "tst_RenderButtons.moc"
