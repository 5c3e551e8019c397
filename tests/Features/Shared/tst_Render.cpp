// The kit's marks, notices and surfaces drawn in both appearances: priority marks, badges, dividers, the
// empty state, the notice, the thin scroller, and a switch of appearance repainting every window.
// Pictures go to $CORVELLE_BINARY_DIR/ds-renders/.
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"
#include "RenderChecks.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Corvelle;
using namespace Corvelle::DS;
using namespace DsRender;
using Palette::Token;

namespace {

// The thin scroller's knob: white at 0.20 in the dark appearance, black at 0.22 otherwise.
QColor knobColour(Appearance appearance)
{
    // Both values are translucent, so a drawn knob pixel never equals them directly; the tests
    // first blend them over the window background with over().
    return appearance == Appearance::dark ? QColor::fromRgbF(1, 1, 1, 0.20f)
                                          : QColor::fromRgbF(0, 0, 0, 0.22f);
}

} // namespace

// Qt Test runs the private slots: initTestCase() once, then each test, and cleanup() after every
// run of a test. A slot ending in _data fills the table for the test of the same name, which then
// runs once per row and reads its columns by name with QFETCH, so the column names and types must
// match in both places.
class TestRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Registered before any widget exists, so that text is laid out and measured with these
        // fonts from the first test on.
        Font::registerFonts();
        Theme::instance().setReduceMotion(true);
    }
    // Also runs when a test stops early at a failed check, so the next test starts with reduce
    // motion on whatever the last one left.
    void cleanup() { Theme::instance().setReduceMotion(true); }

    void priorityMark_squareInLevelColour_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<PriorityLevel>("level");
        QTest::addColumn<Token>("colour");
        QTest::addColumn<QString>("spoken");
        // Two appearances times four levels give eight rows.
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            // The row format takes a C string for %s, so the bytes are kept in a local that
            // outlives the four addRow calls below.
            const QByteArray n = appearanceName(a).toLatin1();
            QTest::addRow("%s critical", n.data())
                << a << PriorityLevel::critical << Token::critical << QStringLiteral("Priorité critique");
            QTest::addRow("%s medium", n.data())
                << a << PriorityLevel::medium << Token::medium << QStringLiteral("Priorité moyenne");
            QTest::addRow("%s low", n.data())
                << a << PriorityLevel::low << Token::low << QStringLiteral("Priorité faible");
            // An unevaluated priority has no colour of its own and takes the tertiary text colour.
            QTest::addRow("%s unknown", n.data()) << a << PriorityLevel::unknown << Token::textTertiary
                                                  << QStringLiteral("Priorité non évaluée");
        }
    }

    void priorityMark_squareInLevelColour()
    {
        QFETCH(Appearance, appearance);
        QFETCH(PriorityLevel, level);
        QFETCH(Token, colour);
        QFETCH(QString, spoken);

        auto* bare = new PriorityMark(level, false);
        Host host(bare, appearance);
        QVERIFY(host.ok());
        const QImage square =
            host.grab(QStringLiteral("priority-") + QString::number(int(level)), appearance);
        // The picture has the size of the mark itself, so the pixel coordinates below are also
        // widget coordinates, and (4, 4) is well inside the square.
        QCOMPARE(square.size(), QSize(8, 8));
        VERIFY_PIXEL(square, 4, 4, token(colour, appearance));
        QCOMPARE(bare->accessibleName(), spoken);

        auto* labelled = new PriorityMark(level, true);
        Host host2(labelled, appearance);
        QVERIFY(host2.ok());
        const QImage withLabel =
            host2.grab(QStringLiteral("priority-label-") + QString::number(int(level)), appearance);
        // The sum is 34, so a label that is missing or takes next to no room fails here.
        QVERIFY(withLabel.width() > 8 + 6 + 20);
        // The square stays at the leading edge and is centred vertically, hence the same x but
        // half of the now unknown height.
        VERIFY_PIXEL(withLabel, 4, withLabel.height() / 2, token(colour, appearance));
        // The spoken name is the same with and without the visible label, so the colour is never
        // the sole carrier of the level.
        QCOMPARE(labelled->accessibleName(), spoken);
    }

    void badge_demoColoursAndSpokenSuffix_data() { addAppearances(); }

    void badge_demoColoursAndSpokenSuffix()
    {
        QFETCH(Appearance, appearance);
        auto* badge = new SimulatedBadge(QStringLiteral("Démo"));
        Host host(badge, appearance);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("simulated-badge"), appearance);
        // The soft colour is compared as it looks over the window background. Two pixels in and
        // halfway down is clear of both the corners and the text.
        VERIFY_PIXEL(image, 2, image.height() / 2, onBackground(Token::demoSoft, appearance));
        // The suffix is in the accessible name alone: the badge was built with just "Démo".
        QCOMPARE(badge->accessibleName(), QStringLiteral("Démo, données de démonstration"));
    }

    void divider_onePixelOfLine_data() { addAppearances(); }

    void divider_onePixelOfLine()
    {
        QFETCH(Appearance, appearance);
        auto* divider = new DSDivider;
        // The last argument fixes the width to 120, since a divider has no width of its own to
        // check.
        Host host(divider, appearance, 120);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("divider"), appearance);
        QCOMPARE(image.size(), QSize(120, 1));
        VERIFY_PIXEL(image, 60, 0, token(Token::line, appearance));
    }

    // Two rows are enough to see both appearances and both forms of the block; the combinations
    // are not crossed.
    void emptyState_centredInAllTheSpace_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<bool>("withMessage");
        QTest::addRow("light with message") << Appearance::light << true;
        QTest::addRow("dark without message") << Appearance::dark << false;
    }

    void emptyState_centredInAllTheSpace()
    {
        QFETCH(Appearance, appearance);
        QFETCH(bool, withMessage);
        auto* empty = new DSEmptyState(
            QStringLiteral("tray"), QStringLiteral("Rien dans cette file"),
            withMessage ? std::optional<QString>(QStringLiteral("Modifiez la recherche.")) : std::nullopt);
        // A fixed size puts the middle at x = 200 and y = 150, the numbers that the checks below
        // use.
        empty->setFixedSize(400, 300);
        Host host(empty, appearance);
        QVERIFY(host.ok());
        host.grab(QStringLiteral("empty-state"), appearance);
        // Without a message there is no label for one, under the name a message's label has.
        const DSEmptyState messaged(QStringLiteral("tray"), QStringLiteral("Titre"),
                                    QStringLiteral("Message"));
        // This control proves that the name really finds a message label. Without it, a renamed
        // label would make the check for absence pass for the wrong reason.
        QCOMPARE(Testing::namedChild<TokenLabel>(&messaged, u"emptyStateMessage"_qs)->text(),
                 QStringLiteral("Message"));
        QCOMPARE(Testing::absent<TokenLabel>(empty, u"emptyStateMessage"_qs), !withMessage);
        // QRect::center() rounds down on even widths: a symbol 40 px wide centred in 400 covers
        // 180 to 219, and (180 + 219) / 2 gives 199.
        QCOMPARE(Testing::namedChild<SymbolView>(empty, u"emptyStateSymbol"_qs)->geometry().center().x(),
                 200 - 1);
        const auto* title = Testing::namedChild<TokenLabel>(empty, u"emptyStateTitle"_qs);
        // The title's width depends on the font and may be odd or even, so one pixel either way is
        // accepted.
        QVERIFY(qAbs(title->geometry().center().x() - 200) <= 1);
        // The block sits in the middle vertically too.
        const int top = Testing::namedChild<SymbolView>(empty, u"emptyStateSymbol"_qs)->y();
        // The block ends with the message when there is one, otherwise with the title.
        const auto* last =
            withMessage ? Testing::namedChild<TokenLabel>(empty, u"emptyStateMessage"_qs) : title;
        const int bottom = last->geometry().bottom();
        // The middle of the block, from the top of the symbol to the bottom of its last label, may
        // be 2 px off 150 to absorb rounding.
        QVERIFY(qAbs((top + bottom) / 2 - 150) <= 2);
        QCOMPARE(title->palette().color(QPalette::WindowText), token(Token::textSecondary, appearance));
        QVERIFY(Testing::showsSymbol(Testing::namedChild<SymbolView>(empty, u"emptyStateSymbol"_qs),
                                     QStringLiteral("tray"), Token::textTertiary));
    }

    // The box takes the pane's width less 24 px on each side, up to 640: a pane of 500 gives 500 -
    // 48 = 452, while one of 900 would give 852 and is held at 640.
    void notice_boxLayoutAndColours_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("paneWidth");
        QTest::addColumn<int>("boxWidth");
        QTest::addRow("light success wide pane") << Appearance::light << false << 900 << 640;
        QTest::addRow("dark error wide pane") << Appearance::dark << true << 900 << 640;
        QTest::addRow("light error narrow pane") << Appearance::light << true << 500 << 452;
    }

    void notice_boxLayoutAndColours()
    {
        QFETCH(Appearance, appearance);
        QFETCH(bool, isError);
        QFETCH(int, paneWidth);
        QFETCH(int, boxWidth);
        int dismissed = 0;
        const QString text =
            isError ? QStringLiteral(
                          "Le déplacement a échoué : le dossier de destination n'existe plus dans Mail. "
                          "Choisissez un autre dossier puis recommencez, ou rechargez la liste.")
                    : QStringLiteral(
                          "12 messages ont été déplacés dans le dossier « Factures » du compte Travail ; "
                          "ils restent dans Mail, où vous les retrouvez à tout moment.");
        // The callback counts in a local captured by reference, so it must not be called after
        // this function has returned.
        auto* notice = new DSNotice(text, isError, [&dismissed] { ++dismissed; });
        auto* pane = new QWidget;
        pane->setFixedWidth(paneWidth);
        auto* paneLayout = new QVBoxLayout(pane);
        // No side margins, so the notice gets the whole pane width and the 24 px measured at the
        // box come from the notice itself.
        paneLayout->setContentsMargins(0, 0, 0, 24);
        paneLayout->addWidget(notice);
        Host host(pane, appearance);
        QVERIFY(host.ok());
        const QImage image = host.grab(
            isError ? QStringLiteral("notice-error") : QStringLiteral("notice-success"), appearance);
        QWidget* box = Testing::namedChild<QWidget>(notice, u"noticeBox"_qs);
        const auto* noticeText = Testing::namedChild<TokenLabel>(notice, u"noticeText"_qs);
        auto* close = Testing::namedChild<QAbstractButton>(notice, u"noticeCloseButton"_qs);
        QCOMPARE(box->width(), boxWidth);
        // Holds for the wide pane too: a box held at 640 stays at the leading edge and is not
        // centred.
        QCOMPARE(box->x(), 24);
        QVERIFY(isError ? Testing::showsErrorIcon(notice) : Testing::showsSuccessIcon(notice));
        // The long text wraps inside the box; the close button stays at the top, at the trailing end.
        QVERIFY(noticeText->height() >= 2 * QFontMetrics(Font::body()).lineSpacing());
        QCOMPARE(close->y(), 8);
        // QRect::right() is the last column inside the rectangle, hence the extra 1: in a box of
        // 640 the button covers 604 to 627, which leaves 12 px free.
        QCOMPARE(close->geometry().right(), box->width() - 12 - 1);
        QCOMPARE(close->size(), QSize(24, 24));
        QVERIFY(noticeText->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        // Raised fill and the 1-px line inside the edge.
        const QPoint origin = box->mapTo(pane, QPoint(0, 0));
        // The picture is of the pane, so box coordinates are shifted by the box's origin. Four
        // pixels in is past the line, and half the height keeps clear of the rounded corners.
        VERIFY_PIXEL(image, origin.x() + 4, origin.y() + box->height() / 2, token(Token::raised, appearance));
        VERIFY_PIXEL(image, origin.x(), origin.y() + box->height() / 2, token(Token::line, appearance));
        close->click();
        // Exactly one call for one click.
        QCOMPARE(dismissed, 1);
    }

    // The bar draws its knob alone: 3 px wide, 6 px in from its far edge, 2 px short of each end of the
    // knob's part of the bar (here its top half: a page of 100 in 200), in the knob colour; nothing else.
    void thinScroller_drawsOnlyAThinKnob_data() { addAppearances(); }
    void thinScroller_drawsOnlyAThinKnob()
    {
        QFETCH(Appearance, appearance);
        auto* thin = new ThinScroller;
        // A scroll bar's knob takes pageStep / (range + pageStep) of its length: 100 / 200 is
        // half, so with the height of 120 below its part is rows 0 to 59.
        thin->setRange(0, 100);
        thin->setPageStep(100);
        thin->setFixedHeight(120);
        Host host(thin, appearance);
        QVERIFY(host.ok());
        QCOMPARE(thin->width(), ThinScroller::thickness);
        // Grabbed through the window so that the background shows behind the translucent knob. The
        // opaque format makes the pixels comparable with blended colours.
        const QImage image =
            host.window()->grab(thin->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = token(Token::background, appearance);
        const QColor knob = over(knobColour(appearance), background);
        // The knob runs from row 2 to row 57. These rows are its middle and two near its ends,
        // where the full 3 px must already be filled; each is checked across the whole width of
        // the bar.
        for (int y : {4, 30, 55}) {
            for (int x = 0; x < ThinScroller::thickness; ++x)
                VERIFY_PIXEL(image, x, y, x >= 3 && x <= 5 ? knob : background);
        }
        // Rows 0, 1, 58 and 59 are the 2 px gaps at the two ends of the knob's part; the others
        // lie below it, where a track would show.
        for (int y : {0, 1, 58, 59, 61, 100, 119})
            VERIFY_PIXEL(image, 4, y, background);
    }

    void thinScroller_overlaysThePageScrollersEdge_data() { addAppearances(); }
    void thinScroller_overlaysThePageScrollersEdge()
    {
        QFETCH(Appearance, appearance);
        auto* area = new QScrollArea;
        area->setFixedSize(200, 150);
        auto* content = new QWidget;
        // A page of 1200 in an area of 150 makes the knob's part about an eighth of the bar, some
        // 19 px, so the knob ends well above the middle.
        content->setMinimumSize(180, 1200);
        area->setWidget(content);
        setUpPageScroller(area);
        Host host(area, appearance);
        QVERIFY(host.ok());
        // The set-up call above must have put a ThinScroller in place of the area's own bar; the
        // cast gives null for any other bar, and the check stops the test before it is used.
        auto* thin = qobject_cast<ThinScroller*>(area->verticalScrollBar());
        QVERIFY(thin);
        // The width may settle only once events have been handled, so the check is repeated until
        // it holds or the time is up.
        QTRY_COMPARE_WITH_TIMEOUT(thin->width(), 9, Testing::hangBoundMs);
        // An overlay bar: the viewport keeps the full width under it.
        QCOMPARE(area->viewport()->width(), area->width() - 2 * area->frameWidth());
        QVERIFY(thin->geometry().intersects(area->viewport()->geometry()));

        const QImage image = host.grab(QStringLiteral("thin-scroller"), appearance);
        // The knob: the run of the knob colour down the middle of its 3 px, at the top of the bar.
        const QColor knob = over(knobColour(appearance), token(Token::background, appearance));
        // The picture starts at the area's corner, so the area's position is taken off the window
        // coordinates. Column 4 is the middle of the knob's columns 3 to 5.
        const QPoint column = thin->mapTo(host.window(), QPoint(4, 0)) - area->pos();
        // -1 means that no knob pixel has been found; if it stays so, the first check after the
        // loop fails.
        int knobTop = -1;
        int knobBottom = -1;
        for (int y = column.y(); y < column.y() + thin->height(); ++y) {
            if (near(image.pixel(column.x(), y), knob)) {
                knobTop = knobTop < 0 ? y : knobTop;
                knobBottom = y;
            }
        }
        // The page is not scrolled, so the knob is at the top but keeps its gap of 2 px there.
        QVERIFY(knobTop >= column.y() + 2);
        QVERIFY(knobBottom - knobTop >= 10);
        QVERIFY(knobBottom < column.y() + thin->height() / 2);
        // No track: the bar's area beside the knob shows the background.
        const QPoint beside = thin->mapTo(host.window(), QPoint(1, thin->height() - 3)) - area->pos();
        // Column 1 is left of the knob, and 3 px above the bottom is far below it.
        VERIFY_PIXEL(image, beside.x(), beside.y(), token(Token::background, appearance));
    }

    // The same shown button is pictured before and after the switch. Only the shared Theme is told
    // of the change, not the button, so the new accent proves that the change reached a window
    // already open.
    void themeSwitch_repaintsEveryWindow()
    {
        auto* button = new DSButton(QStringLiteral("Continuer"));
        Host host(button, Appearance::light);
        QVERIFY(host.ok());
        VERIFY_PIXEL(host.grab(QStringLiteral("switch-before"), Appearance::light), 3, 14,
                     token(Token::accent, Appearance::light));
        Theme::instance().setSetting(AppearanceSetting::dark);
        VERIFY_PIXEL(host.grab(QStringLiteral("switch-after"), Appearance::dark), 3, 14,
                     token(Token::accent, Appearance::dark));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc file has to be included below
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestRender)
#include "tst_Render.moc"
