#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/LinkButton.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"
#include "RenderSupport.h"
#include "support/NamedChild.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Corvelle;
using namespace Corvelle::DS;
using namespace DsRender;
using Palette::Token;

namespace {

QColor token(Token t, Appearance a)
{
    return Palette::resolve(t, a);
}

QColor onBackground(Token t, Appearance a)
{
    return over(token(t, a), token(Token::background, a));
}

void hover(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

void addAppearances()
{
    QTest::addColumn<Appearance>("appearance");
    QTest::addRow("light") << Appearance::light;
    QTest::addRow("dark") << Appearance::dark;
}

} // namespace

#define VERIFY_PIXEL(image, x, y, expected)                                                                  \
    QVERIFY2(near((image).pixel((x), (y)), (expected)),                                                      \
             qPrintable(describe((image).pixel((x), (y)), (expected))))

class TestRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Font::registerFonts();
        Theme::instance().setReduceMotion(true);
    }
    void cleanup() { Theme::instance().setReduceMotion(true); }

    void button_kindsDrawTheirFillAndBorder_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<DSButtonKind>("kind");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<int>("height");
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

        auto* button =
            new DSButton(QStringLiteral("Archiver"), DSButtonStyle{kind, small, false, DSSegment::whole});
        button->setSymbol(QStringLiteral("archivebox"));
        button->setEnabled(enabled);
        Host host(button, appearance);
        QVERIFY(host.ok());
        if (hovered)
            hover(button);
        // The data tag without its leading appearance names the picture.
        const QString kindTag = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 1);
        const QImage image = host.grab(QStringLiteral("button-") +
                                           QString(kindTag).replace(QLatin1Char(' '), QLatin1Char('-')),
                                       appearance);

        QCOMPARE(image.height(), height);
        const DSButtonLook look = button->buttonStyle().look({enabled, hovered, false});
        QVERIFY(image.width() >= qRound(2 * look.horizontalPadding + 40));
        // Inside the padding, halfway down: the fill (or the background through a clear fill), faded
        // to 0.42 with the rest of the button when disabled.
        const QColor background = token(Token::background, appearance);
        const QColor fill = look.fill ? over(fillColor(look, appearance), background) : background;
        const QColor expected =
            over(QColor(fill.red(), fill.green(), fill.blue(), qRound(255 * look.opacity)), background);
        VERIFY_PIXEL(image, 3, height / 2, expected);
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
        QCOMPARE(icon->size(), QSize(24, 24));
        QCOMPARE(icon->toolTip(), QStringLiteral("Fermer"));
        QCOMPARE(icon->accessibleName(), QStringLiteral("Fermer"));
        QCOMPARE(DSIconButton(QString(), QStringLiteral("xmark"), false).sizeHint(), QSize(28, 28));

        const QString longTitle = QStringLiteral("Mettre à la corbeille tous les messages de promotion");
        DSButton shortButton(QStringLiteral("Ranger"));
        DSButton longButton(longTitle);
        const int textWidth = QFontMetrics(DSButtonStyle{}.font()).horizontalAdvance(longTitle);
        QVERIFY(longButton.minimumSizeHint().width() >= textWidth + 20);
        QVERIFY(longButton.sizeHint().width() > shortButton.sizeHint().width());
    }

    void button_loadingShowsIndicatorBeforeTitle()
    {
        DSButton plain(QStringLiteral("Analyser"));
        auto* loading = new DSButton(QStringLiteral("Analyser"),
                                     DSButtonStyle{DSButtonKind::secondary, false, true, DSSegment::whole});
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
        button->setDown(true);
        const QImage image = host.grab(QStringLiteral("button-primary-pressed"), Appearance::light);
        const QColor background = token(Token::background, Appearance::light);
        QColor accent = token(Token::accent, Appearance::light);
        accent.setAlphaF(0.85f);
        VERIFY_PIXEL(image, 3, 14, over(accent, background));
        // Drawn 0.5 px lower: the top row is only half covered.
        const QColor half =
            over(QColor(accent.red(), accent.green(), accent.blue(), qRound(255 * 0.85 * 0.5)), background);
        VERIFY_PIXEL(image, 14, 0, half);
    }

    void button_hoverFadesUnlessReduceMotion_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addRow("reduce motion switches at once") << true;
        QTest::addRow("hover fades in") << false;
    }
    void button_hoverFadesUnlessReduceMotion()
    {
        QFETCH(bool, reduceMotion);
        Theme::instance().setReduceMotion(reduceMotion);
        auto* button = new DSButton(QStringLiteral("Options"), DSButtonStyle{DSButtonKind::ghost});
        Host host(button, Appearance::dark);
        QVERIFY(host.ok());
        const QColor rest = token(Token::background, Appearance::dark);
        const QColor hovered = onBackground(Token::hover, Appearance::dark);
        hover(button);
        QVERIFY(button->isHovered());
        if (reduceMotion) {
            VERIFY_PIXEL(host.grab(QStringLiteral("button-ghost-hover"), Appearance::dark), 3, 14, hovered);
        } else {
            VERIFY_PIXEL(host.grab(QStringLiteral("button-ghost-hover-start"), Appearance::dark), 3, 14,
                         rest);
            QTRY_VERIFY_WITH_TIMEOUT(
                near(host.grab(QStringLiteral("button-ghost-hover-end"), Appearance::dark).pixel(3, 14),
                     hovered, 1),
                2000);
        }
    }

    void button_keyboardFocusShowsRingInContentColour_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<DSButtonKind>("kind");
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
        auto* button = new DSButton(QStringLiteral("Archiver"), DSButtonStyle{kind});
        Host host(button, appearance);
        QVERIFY(host.ok());
        QVERIFY(host.activate());
        const DSButtonLook look = button->currentLook();
        const QColor background = token(Token::background, appearance);
        const QColor fill = look.fill ? over(fillColor(look, appearance), background) : background;
        const QString name = QStringLiteral("button-focus-") +
                             QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 1);
        // Activation hands the focus to the first control; start from none. A click never focuses a DS
        // button; without keyboard focus the third pixel is plain fill.
        button->clearFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->hasFocus());
        VERIFY_PIXEL(host.grab(name + QStringLiteral("-none"), appearance), 2, 14, fill);

        QTest::keyClick(host.window(), Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage focused = host.grab(name, appearance);
        VERIFY_PIXEL(focused, 2, 14, over(token(look.content, appearance), fill));
        VERIFY_PIXEL(focused, 3, 14, fill);
        // Return is no default-button key: it does not click.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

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
        QCOMPARE(button->symbol(), symbol);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->showsMenuIndicator(), indicator);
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
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(button->menu()->isVisible(), 2000);
        button->menu()->close();
    }

    void splitButton_splitLookIsTwoPrimarySegments_data() { addAppearances(); }
    void splitButton_splitLookIsTwoPrimarySegments()
    {
        QFETCH(Appearance, appearance);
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
        const int gap = Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->width();
        VERIFY_PIXEL(image, gap, 12, token(Token::background, appearance));
        VERIFY_PIXEL(image, gap - 1, 12, token(Token::accent, appearance));
        VERIFY_PIXEL(image, gap + 1, 12, token(Token::accent, appearance));
        // Square inner corners, rounded outer ones.
        VERIFY_PIXEL(image, gap - 1, 0, token(Token::accent, appearance));
        VERIFY_PIXEL(image, 0, 0, token(Token::background, appearance));
        QCOMPARE(Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->toolTip(),
                 QStringLiteral("Répondre"));
        QCOMPARE(split->menuButton()->toolTip(), QStringLiteral("Choisir le ton"));
        QCOMPARE(split->menuButton()->accessibleName(), QStringLiteral("Choisir le ton"));
        Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->click();
        QCOMPARE(fired, 1);

        split->setEnabled(false);
        const QImage disabled = host.grab(QStringLiteral("split-button-disabled"), appearance);
        const QColor faded =
            over(QColor(token(Token::accent, appearance).red(), token(Token::accent, appearance).green(),
                        token(Token::accent, appearance).blue(), qRound(255 * 0.42)),
                 token(Token::background, appearance));
        VERIFY_PIXEL(disabled, gap - 1, 12, faded);
        Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)->click();
        QCOMPARE(fired, 1);
    }

    void splitButton_pillLookIsOnePiece_data() { addAppearances(); }
    void splitButton_pillLookIsOnePiece()
    {
        QFETCH(Appearance, appearance);
        auto* pill = new DSSplitButton(QStringLiteral("Lire le dossier"), QStringLiteral("folder"), true,
                                       true, QString());
        Host host(pill, appearance);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("pill-button"), appearance);
        QCOMPARE(image.height(), 28); // whatever isSmall says
        QCOMPARE(pill->menuButton()->width(), 26);
        const int gap = Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->width();
        VERIFY_PIXEL(image, gap, 3, token(Token::lineStrong, appearance)); // no gap between the halves
        VERIFY_PIXEL(image, 3, 14, token(Token::lineStrong, appearance));
        VERIFY_PIXEL(image, 0, 0, token(Token::background, appearance)); // radius 8
        QVERIFY(Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->toolTip().isEmpty());
        QCOMPARE(pill->menuButton()->toolTip(), QStringLiteral("Choisir le "));
        QCOMPARE(pillContentToken(true), Token::text);
        QCOMPARE(pillContentToken(false), Token::textTertiary);
        // Keyboard focus rings the focused half in the content colour.
        QVERIFY(host.activate());
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::keyClick(host.window(), Qt::Key_Tab);
        QVERIFY(Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->hasFocus());
        VERIFY_PIXEL(host.grab(QStringLiteral("pill-button-focus"), appearance), 2, 14,
                     over(token(Token::text, appearance), token(Token::lineStrong, appearance)));
        Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)->clearFocus();
        pill->setEnabled(false);
        const QImage disabled = host.grab(QStringLiteral("pill-button-disabled"), appearance);
        VERIFY_PIXEL(disabled, 3, 14, token(Token::lineStrong, appearance)); // same fill when disabled
        pill->menuButton()->click();
        QVERIFY(!pill->menu()->isVisible());
    }

    void priorityMark_squareInLevelColour_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<PriorityLevel>("level");
        QTest::addColumn<Token>("colour");
        QTest::addColumn<QString>("spoken");
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            const QByteArray n = appearanceName(a).toLatin1();
            QTest::addRow("%s critical", n.data())
                << a << PriorityLevel::critical << Token::critical << QStringLiteral("Priorité critique");
            QTest::addRow("%s medium", n.data())
                << a << PriorityLevel::medium << Token::medium << QStringLiteral("Priorité moyenne");
            QTest::addRow("%s low", n.data())
                << a << PriorityLevel::low << Token::low << QStringLiteral("Priorité faible");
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
        QCOMPARE(square.size(), QSize(8, 8));
        VERIFY_PIXEL(square, 4, 4, token(colour, appearance));
        QCOMPARE(bare->accessibleName(), spoken);

        auto* labelled = new PriorityMark(level, true);
        Host host2(labelled, appearance);
        QVERIFY(host2.ok());
        const QImage withLabel =
            host2.grab(QStringLiteral("priority-label-") + QString::number(int(level)), appearance);
        QVERIFY(withLabel.width() > 8 + 6 + 20);
        VERIFY_PIXEL(withLabel, 4, withLabel.height() / 2, token(colour, appearance));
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
        VERIFY_PIXEL(image, 2, image.height() / 2, onBackground(Token::demoSoft, appearance));
        QCOMPARE(badge->accessibleName(), QStringLiteral("Démo, données de démonstration"));
        QCOMPARE(badge->shownTitle(), QStringLiteral("Démo"));
    }

    void divider_onePixelOfLine_data() { addAppearances(); }
    void divider_onePixelOfLine()
    {
        QFETCH(Appearance, appearance);
        auto* divider = new DSDivider;
        Host host(divider, appearance, 120);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("divider"), appearance);
        QCOMPARE(image.size(), QSize(120, 1));
        VERIFY_PIXEL(image, 60, 0, token(Token::line, appearance));
    }

    void sectionHeader_captionInTertiary_data() { addAppearances(); }
    void sectionHeader_captionInTertiary()
    {
        QFETCH(Appearance, appearance);
        auto* trailing = new QWidget;
        trailing->setFixedSize(20, 10);
        auto* header = new DSSectionHeader(QStringLiteral("Catégories"), trailing);
        Host host(header, appearance);
        QVERIFY(host.ok());
        host.grab(QStringLiteral("section-header"), appearance);
        QCOMPARE(header->titleLabel()->palette().color(QPalette::WindowText),
                 token(Token::textTertiary, appearance));
        QCOMPARE(header->titleLabel()->font(), Font::caption());
        QCOMPARE(trailing->x(), header->titleLabel()->geometry().right() + 1 + 8);
    }

    // A link draws its title in the accent colour, underlined only while hovered; it is reached with
    // Tab and shows the pointing hand.
    void link_accentTitleUnderlinedOnHover_data() { addAppearances(); }
    void link_accentTitleUnderlinedOnHover()
    {
        QFETCH(Appearance, appearance);
        auto* link =
            new LinkButton(QStringLiteral("Ouvrir la console"), QUrl(QStringLiteral("https://example.org/")));
        link->setOpener([](const QUrl&) { return true; });
        Host host(link, appearance);
        QVERIFY(host.ok());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->focusPolicy() & Qt::TabFocus);
        const QColor accent = onBackground(Token::accent, appearance);
        const auto accentPixels = [&accent](const QImage& image, int fromRow, int toRow) {
            int count = 0;
            for (int y = fromRow; y < toRow; ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += near(image.pixel(x, y), accent, 40) ? 1 : 0;
            return count;
        };
        const QImage plain = host.grab(QStringLiteral("link"), appearance);
        QVERIFY2(accentPixels(plain, 0, plain.height()) > 20, "the title is not in the accent colour");
        hover(link);
        const QImage hovered = host.grab(QStringLiteral("link-hovered"), appearance);
        // The underline: a near-solid line of accent across the title below the text.
        int widest = 0;
        for (int y = 0; y < hovered.height(); ++y)
            widest = std::max(widest, accentPixels(hovered, y, y + 1) - accentPixels(plain, y, y + 1));
        QVERIFY2(widest > link->width() / 2, qPrintable(QString::number(widest)));
    }

    // When nothing opens the address, a notice says so and offers to copy it; an address that opens
    // leaves no notice.
    void link_thatCannotOpen_saysSoAndOffersTheAddress_data() { addAppearances(); }
    void link_thatCannotOpen_saysSoAndOffersTheAddress()
    {
        QFETCH(Appearance, appearance);
        const QUrl url(QStringLiteral("https://platform.example.org/billing"));
        auto* link = new LinkButton(QStringLiteral("Facturation et plafond"), url);
        bool opens = true;
        QList<QUrl> asked;
        link->setOpener([&](const QUrl& u) {
            asked.append(u);
            return opens;
        });
        QSignalSpy failed(link, &LinkButton::openFailed);
        Host host(link, appearance);
        QVERIFY(host.ok());
        QVERIFY(host.activate());
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Space);
        QCOMPARE(asked, QList<QUrl>{url});
        QVERIFY(!link->failureNotice());

        opens = false;
        link->click();
        QCOMPARE(failed.count(), 1);
        QWidget* notice = link->failureNotice();
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<TokenLabel*>(QStringLiteral("text"))->text(),
                 LinkButton::failureText(url));
        QVERIFY(LinkButton::failureText(url).contains(url.toDisplayString()));
        notice->grab().save(rendersFolder() + QStringLiteral("/link-failure-notice-") +
                            appearanceName(appearance) + QStringLiteral(".png"));
        QGuiApplication::clipboard()->clear();
        notice->findChild<DSButton*>(QStringLiteral("copyAddressButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), url.toString());
        QTRY_VERIFY(!link->failureNotice());
    }

    // A one-line data label narrower than its text is elided at its own edge; wide enough, it shows
    // its text whole.
    void cutLabel_isElidedAtItsOwnEdge()
    {
        const QString text = QStringLiteral("Clients · 3 messages · lus à 3:58");
        TokenLabel* cut = label(text, Palette::Token::text, Font::secondary(), LabelTrait::cut);
        cut->setFixedWidth(120);
        Host host(cut, Appearance::light);
        QVERIFY(host.ok());
        const QString shown = cut->shownText();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(cut->fontMetrics().horizontalAdvance(shown) <= cut->width());
        cut->grab().save(rendersFolder() + QStringLiteral("/label-cut-light.png"));
        cut->setFixedWidth(cut->fontMetrics().horizontalAdvance(text) + 4);
        QCOMPARE(cut->shownText(), text);
    }

    // A link without an opener of its own goes through the desktop's: when xdg-open reports that
    // nothing took the address (no browser), the link says so; when it opened, nothing is said.
    void link_desktopOpenerThatFindsNothing_saysSo_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("saysSo");
        QTest::addRow("opened") << 0 << false;
        QTest::addRow("no browser") << 3 << true;
    }
    void link_desktopOpenerThatFindsNothing_saysSo()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, saysSo);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString asked = bin.filePath(QStringLiteral("asked"));
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                         .arg(asked)
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

        const QUrl url(QStringLiteral("https://platform.example.org/billing"));
        auto* link = new LinkButton(QStringLiteral("Ouvrir"), url);
        QSignalSpy failed(link, &LinkButton::openFailed);
        Host host(link, Appearance::light);
        QVERIFY(host.ok());
        link->click();
        QTRY_VERIFY(QFile::exists(asked));
        if (saysSo) {
            QTRY_COMPARE(failed.count(), 1);
            QTRY_VERIFY(link->failureNotice() && link->failureNotice()->isVisible());
        } else {
            // The answer has come once the opener's process is gone.
            QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());
            QCOMPARE(failed.count(), 0);
            QVERIFY(!link->failureNotice());
        }
        QFile written(asked);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), url.toEncoded());
    }

    // Wider than its content, the header keeps title and trailing widget at their own widths; a
    // trailing widget that holds a stretch reaches the far end.
    void sectionHeader_stretchesOnlyATrailingViewThatAsksForIt_data()
    {
        QTest::addColumn<bool>("withStretch");
        QTest::addRow("label") << false;
        QTest::addRow("label after a stretch") << true;
    }
    void sectionHeader_stretchesOnlyATrailingViewThatAsksForIt()
    {
        QFETCH(bool, withStretch);
        QWidget* trailing =
            new TokenLabel(QStringLiteral("12 dossiers"), Token::textTertiary, Font::caption());
        if (withStretch) {
            auto* holder = new QWidget;
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            row->addWidget(trailing);
            trailing = holder;
        }
        auto* header = new DSSectionHeader(QStringLiteral("Analyse"), trailing);
        Host host(header, Appearance::light, 320);
        QVERIFY(host.ok());
        host.grab(withStretch ? QStringLiteral("section-header-wide-stretch")
                              : QStringLiteral("section-header-wide"),
                  Appearance::light);
        QCOMPARE(header->titleLabel()->width(), header->titleLabel()->sizeHint().width());
        QCOMPARE(trailing->x(), header->titleLabel()->geometry().right() + 1 + 8);
        if (withStretch)
            QCOMPARE(trailing->geometry().right(), header->width() - 1);
        else
            QCOMPARE(trailing->width(), trailing->sizeHint().width());
    }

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
        empty->setFixedSize(400, 300);
        Host host(empty, appearance);
        QVERIFY(host.ok());
        host.grab(QStringLiteral("empty-state"), appearance);
        QCOMPARE(empty->messageLabel() != nullptr, withMessage);
        QCOMPARE(empty->symbolView()->geometry().center().x(), 200 - 1);
        QVERIFY(qAbs(empty->titleLabel()->geometry().center().x() - 200) <= 1);
        // The block sits in the middle vertically too.
        const int top = empty->symbolView()->y();
        const int bottom = (withMessage ? empty->messageLabel() : empty->titleLabel())->geometry().bottom();
        QVERIFY(qAbs((top + bottom) / 2 - 150) <= 2);
        QCOMPARE(empty->titleLabel()->palette().color(QPalette::WindowText),
                 token(Token::textSecondary, appearance));
        QCOMPARE(empty->symbolView()->token(), Token::textTertiary);
    }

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
        auto* notice = new DSNotice(text, isError, [&dismissed] { ++dismissed; });
        auto* pane = new QWidget;
        pane->setFixedWidth(paneWidth);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 24);
        paneLayout->addWidget(notice);
        Host host(pane, appearance);
        QVERIFY(host.ok());
        const QImage image = host.grab(
            isError ? QStringLiteral("notice-error") : QStringLiteral("notice-success"), appearance);
        QWidget* box = notice->box();
        QCOMPARE(box->width(), boxWidth);
        QCOMPARE(box->x(), 24);
        QCOMPARE(notice->iconView()->symbol(), isError ? QStringLiteral("exclamationmark.triangle.fill")
                                                       : QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(notice->iconView()->token(), isError ? Token::critical : Token::ready);
        // The long text wraps inside the box; the close button stays at the top, at the trailing end.
        QVERIFY(notice->textLabel()->height() >= 2 * QFontMetrics(Font::body()).lineSpacing());
        QCOMPARE(notice->closeButton()->y(), 8);
        QCOMPARE(notice->closeButton()->geometry().right(), box->width() - 12 - 1);
        QCOMPARE(notice->closeButton()->size(), QSize(24, 24));
        QVERIFY(notice->textLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        // Raised fill and the 1-px line inside the edge.
        const QPoint origin = box->mapTo(pane, QPoint(0, 0));
        VERIFY_PIXEL(image, origin.x() + 4, origin.y() + box->height() / 2, token(Token::raised, appearance));
        VERIFY_PIXEL(image, origin.x(), origin.y() + box->height() / 2, token(Token::line, appearance));
        notice->closeButton()->click();
        QCOMPARE(dismissed, 1);
    }

    void thinScroller_knobGeometryAndColour()
    {
        QCOMPARE(ThinScroller::knobRect(QRectF(0, 10, 9, 100)), QRectF(3, 12, 3, 96));
        QCOMPARE(ThinScroller::knobRect(QRectF(0, 10, 9, 3)).height(), 0.0);
        QCOMPARE(ThinScroller::knobColor(Appearance::dark), QColor::fromRgbF(1, 1, 1, 0.20f));
        QCOMPARE(ThinScroller::knobColor(Appearance::light), QColor::fromRgbF(0, 0, 0, 0.22f));
    }

    void thinScroller_overlaysThePageScrollersEdge_data() { addAppearances(); }
    void thinScroller_overlaysThePageScrollersEdge()
    {
        QFETCH(Appearance, appearance);
        auto* area = new QScrollArea;
        area->setFixedSize(200, 150);
        auto* content = new QWidget;
        content->setMinimumSize(180, 1200);
        area->setWidget(content);
        setUpPageScroller(area);
        Host host(area, appearance);
        QVERIFY(host.ok());
        auto* thin = qobject_cast<ThinScroller*>(area->verticalScrollBar());
        QVERIFY(thin);
        QTRY_COMPARE_WITH_TIMEOUT(thin->width(), 9, 2000);
        // An overlay bar: the viewport keeps the full width under it.
        QCOMPARE(area->viewport()->width(), area->width() - 2 * area->frameWidth());
        QVERIFY(thin->geometry().intersects(area->viewport()->geometry()));

        const QImage image = host.grab(QStringLiteral("thin-scroller"), appearance);
        const QRectF knob = ThinScroller::knobRect(thin->knobPart());
        const QPoint at = thin->mapTo(host.window(), knob.center().toPoint()) - area->pos();
        VERIFY_PIXEL(image, at.x(), at.y(),
                     over(ThinScroller::knobColor(appearance), token(Token::background, appearance)));
        // No track: the bar's area beside the knob shows the background.
        const QPoint beside = thin->mapTo(host.window(), QPoint(1, thin->height() - 3)) - area->pos();
        VERIFY_PIXEL(image, beside.x(), beside.y(), token(Token::background, appearance));
    }

    void dottedUnderline_oneRowOfDotsPerLine_data() { addAppearances(); }
    void dottedUnderline_oneRowOfDotsPerLine()
    {
        QFETCH(Appearance, appearance);
        auto* label =
            dsWarning(QStringLiteral("Le dossier choisi contient plus de messages que la limite de lecture; "
                                     "seuls les plus récents seront lus puis analysés."),
                      QStringLiteral("exclamationmark.triangle"), Font::secondary());
        Host host(label, appearance, 260);
        QVERIFY(host.ok());
        const QImage image = host.grab(QStringLiteral("warning-dotted"), appearance);
        const QList<QLineF> rows = label->underlineSegments();
        QCOMPARE(rows.size(), 3);
        const QColor dot = token(Token::textSecondary, appearance);
        const QColor background = token(Token::background, appearance);
        // The warning look keeps the font's own line spacing: it adds none.
        const qreal pitch = QFontMetricsF(Font::secondary()).lineSpacing();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QLineF& row = rows[i];
            QCOMPARE(row.p1().x(), label->textLeft() + 0.75);
            QCOMPARE(row.p1().y(), row.p2().y());
            if (i > 0)
                QCOMPARE(row.p1().y() - rows[i - 1].p1().y(), pitch);
            // Separate round dots along the row: each a dark run, about 3.41 px apart.
            const int y = qFloor(row.p1().y());
            int dots = 0;
            bool inDot = false;
            for (int x = qFloor(row.p1().x()); x < qCeil(row.p2().x()); ++x) {
                const QRgb px = image.pixel(x, y);
                const bool ink = qAbs(qGray(px) - qGray(background.rgb())) >
                                 qAbs(qGray(dot.rgb()) - qGray(background.rgb())) / 3;
                if (ink && !inDot)
                    ++dots;
                inDot = ink;
            }
            const int expected = qFloor((row.p2().x() - row.p1().x()) / 3.41) + 1;
            QVERIFY2(qAbs(dots - expected) <= 2,
                     qPrintable(QStringLiteral("%1 dots, expected about %2").arg(dots).arg(expected)));
        }
        QVERIFY(label->height() >= qCeil(rows.last().p1().y() + 0.75));
    }

    // Elided, the underlined text keeps to one line however narrow: cut with "…", its one row of dots
    // under the text drawn; wide enough, the text shows whole.
    void dottedUnderline_elidedKeepsToOneLine_data() { addAppearances(); }
    void dottedUnderline_elidedKeepsToOneLine()
    {
        QFETCH(Appearance, appearance);
        const QString text = QStringLiteral("35 non analysé(s) : priorités inconnues · 2 nouveau(x)");
        auto* label =
            new DottedUnderlineLabel(text, Font::meta(), Token::textSecondary, Token::textSecondary);
        label->setElides(true);
        Host host(label, appearance, 150);
        QVERIFY(host.ok());
        host.grab(QStringLiteral("dotted-elided"), appearance);
        const QString shown = label->shownText();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(QFontMetricsF(Font::meta()).horizontalAdvance(shown) <= label->width());
        const QList<QLineF> rows = label->underlineSegments();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().p2().x() <= label->width());
        QCOMPARE(label->heightForWidth(150), label->heightForWidth(label->sizeHint().width()));
        QVERIFY(label->height() >= qCeil(rows.first().p1().y() + 0.75));

        label->setFixedWidth(label->sizeHint().width());
        QCOMPARE(label->shownText(), text);
        QCOMPARE(label->underlineSegments().size(), 1);
    }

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
        // A window forced into the light appearance keeps drawing light values.
        Theme::setWindowAppearance(host.window(), Appearance::light);
        VERIFY_PIXEL(host.grab(QStringLiteral("switch-forced"), Appearance::light), 3, 14,
                     token(Token::accent, Appearance::light));
    }
};

QTEST_MAIN(TestRender)
#include "tst_Render.moc"
