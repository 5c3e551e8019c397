// The kit's texts drawn in both appearances: section headers, links and what they say when nothing opens
// them, cut labels and the dotted underline of warnings. Pictures go to $CORVELLE_BINARY_DIR/ds-renders/.
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/LinkButton.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "RenderChecks.h"
#include "support/LayoutFaults.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Corvelle;
using namespace Corvelle::DS;
using namespace DsRender;
using Palette::Token;

namespace {

// One row of dots in a rendered picture: its pixel row, and the first and last inked columns.
struct DotRow
{
    int y = 0;
    int left = 0;
    int right = 0;
};

// The rows of dots in `image`: pixel rows where every run of ink is a dot (at most 3 px) and the runs
// follow each other at the dots' pitch (3.41 px, give or take a pixel), ten at least; a text line always
// breaks that pitch at its word spaces. A dot spans two or three pixel rows: each is taken once, at
// its row of most dots.
template <typename Ink> QList<DotRow> dotRows(const QImage& image, const Ink& ink)
{
    QList<DotRow> rows;
    int lastY = -2;
    int lastDots = 0;
    for (int y = 0; y < image.height(); ++y) {
        QList<int> starts;
        bool regular = true;
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width();) {
            if (!ink(x, y)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < image.width() && ink(x, y))
                ++x;
            regular = regular && x - from <= 3 &&
                      (starts.isEmpty() || (from - starts.last() >= 2 && from - starts.last() <= 5));
            starts.append(from);
            if (left < 0)
                left = from;
            right = x - 1;
        }
        if (!regular || starts.size() < 10)
            continue;
        const DotRow row{y, left, right};
        if (y != lastY + 1 || rows.isEmpty()) {
            rows.append(row);
            lastDots = int(starts.size());
        } else if (starts.size() > lastDots) {
            rows.last() = row;
            lastDots = int(starts.size());
        }
        lastY = y;
    }
    return rows;
}

// The notice a link shows after a failure to open, while it is open (a popup owned by the link).
QWidget* failureNotice(const LinkButton* link)
{
    return Testing::newestChild<QWidget>(link, u"linkFailureNotice"_qs);
}

} // namespace

class TestRenderTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Font::registerFonts();
        Theme::instance().setReduceMotion(true);
    }
    void cleanup() { Theme::instance().setReduceMotion(true); }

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
        const auto* title = Testing::namedChild<TokenLabel>(header, u"sectionHeaderTitle"_qs);
        QCOMPARE(title->palette().color(QPalette::WindowText), token(Token::textTertiary, appearance));
        QCOMPARE(title->font(), Font::caption());
        QCOMPARE(trailing->x(), title->geometry().right() + 1 + 8);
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
        // The notice keeps inside the link's window: room for it at its own width.
        host.window()->resize(640, 200);
        QVERIFY(host.activate());
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Space);
        QCOMPARE(asked, QList<QUrl>{url});
        QVERIFY(!failureNotice(link));

        opens = false;
        link->click();
        QCOMPARE(failed.count(), 1);
        QWidget* notice = failureNotice(link);
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(Testing::namedChild<TokenLabel>(notice, u"text"_qs)->text(),
                 QStringLiteral("Aucun navigateur n'a pu ouvrir %1.").arg(url.toDisplayString()));
        notice->grab().save(rendersFolder() + QStringLiteral("/link-failure-notice-") +
                            appearanceName(appearance) + QStringLiteral(".png"));
        QGuiApplication::clipboard()->clear();
        Testing::namedChild<DSButton>(notice, u"copyAddressButton"_qs)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), url.toString());
        QTRY_VERIFY(!failureNotice(link));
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

    // Wrapped, a label never ends a line on "«", starts one with "»", cuts "1 000" or parts a number
    // from its "$", at any width where a plain label would; its text stays as given.
    void wrappedLabel_holdsWordsTogether_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("guillemets") << QStringLiteral(
            "Rien ne part vers l'IA tant que vous ne cliquez pas sur "
            "« Analyser » ou « Rédiger ».");
        QTest::addRow("numbers") << QStringLiteral(
            "Classer 1 000 messages coûte moins de 1 $ ; un brouillon, 1 à 4 "
            "centimes. Plafond mensuel de 10 $.");
    }
    void wrappedLabel_holdsWordsTogether()
    {
        QFETCH(QString, text);
        QWidget plainBox;
        auto* plain = new QLabel(text, &plainBox);
        plain->setWordWrap(true);
        plain->setFont(Font::secondary());
        QWidget kitBox;
        TokenLabel* kit = label(text, Token::textSecondary, Font::secondary(), LabelTrait::wraps, &kitBox);
        int badWidths = 0;
        for (int width = 80; width <= 480; width += 2) {
            plain->resize(width, 400);
            if (LayoutFaults::badLineBreaks(&plainBox).isEmpty())
                continue;
            ++badWidths;
            kit->resize(width, kit->heightForWidth(width));
            const QStringList faults = LayoutFaults::badLineBreaks(&kitBox);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(QString::number(width) + QStringLiteral(": ") + faults.join(u"; ")));
        }
        QVERIFY(badWidths > 0); // the text does break badly when laid out plainly
        QCOMPARE(kit->text(), text);
    }

    // A link without an opener of its own goes through the desktop's: when xdg-open reports that
    // nothing took the address (no browser), the link says so; when it opened, nothing is said. Until
    // xdg-open answers (here: until the test lets it), the window goes on and the pointer over the link
    // shows the desktop at work; the notice comes with the answer, whenever that is.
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
        const QString answer = bin.filePath(QStringLiteral("answer"));
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // It answers once told to (or after a minute, should the test stop first).
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n"
                           "i=0; while [ ! -e '%2' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                           "exit %3\n")
                .arg(asked, answer)
                .arg(exitCode)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

        const QUrl url(QStringLiteral("https://platform.example.org/billing"));
        auto* link = new LinkButton(QStringLiteral("Ouvrir"), url);
        QSignalSpy failed(link, &LinkButton::openFailed);
        Host host(link, Appearance::light);
        QVERIFY(host.ok());
        link->click();
        QTRY_VERIFY(QFile::exists(asked));
        // The busy pointer says the desktop has the address and has not answered yet.
        QCOMPARE(link->cursor().shape(), Qt::BusyCursor);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!failureNotice(link));

        QFile(answer).open(QIODevice::WriteOnly);
        // The answer has come once the opener's process is gone.
        QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());
        QTRY_COMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(failed.count(), saysSo ? 1 : 0);
        QCOMPARE(failureNotice(link) && failureNotice(link)->isVisible(), saysSo);
        QFile written(asked);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), url.toEncoded());
        if (!saysSo) {
            // The notice looked for above is the one an opening that fails shows.
            link->setOpener([](const QUrl&) { return false; });
            link->click();
            QVERIFY(failureNotice(link));
        }
    }

    // The notice goes under the link from its leading edge, a margin inside the link's panel: moved in
    // from the panel's trailing edge, made narrower than a narrow panel, above a link near the bottom.
    void link_noticeGeometry_keepsInsideThePanel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("link");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("placed");
        const QRect panel(100, 50, 600, 400); // inside: x 108..691, y 58..441
        QTest::addRow("room under the link")
            << QSize(300, 60) << QRect(200, 100, 50, 18) << panel << QRect(200, 122, 300, 60);
        QTest::addRow("past the trailing edge")
            << QSize(300, 60) << QRect(600, 100, 50, 18) << panel << QRect(392, 122, 300, 60);
        QTest::addRow("wider than the panel")
            << QSize(700, 60) << QRect(600, 100, 50, 18) << panel << QRect(108, 122, 584, 60);
        QTest::addRow("near the bottom")
            << QSize(300, 60) << QRect(200, 400, 50, 18) << panel << QRect(200, 336, 300, 60);
        QTest::addRow("no room above either")
            << QSize(300, 300) << QRect(200, 300, 50, 18) << panel << QRect(200, 322, 300, 300);
    }

    void link_noticeGeometry_keepsInsideThePanel()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, link);
        QFETCH(QRect, panel);
        QFETCH(QRect, placed);
        QCOMPARE(LinkButton::noticeGeometry(size, link, panel), placed);
    }

    // A link at the trailing edge of a sheet drawn inside a wider window: its notice stays inside the
    // sheet, its text wrapped onto more lines where the sheet is narrow.
    void link_noticeStaysInsideItsSheet_data() { addAppearances(); }

    void link_noticeStaysInsideItsSheet()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        const auto restore = qScopeGuard([] { setAppearance(Appearance::light); });
        QWidget window;
        window.resize(900, 400);
        auto* sheet = new QDialog;
        sheet->setParent(&window, Qt::Widget);
        sheet->setGeometry(100, 40, 420, 300);
        auto* row = new QHBoxLayout(sheet);
        row->addStretch(1);
        const QUrl url(QStringLiteral("https://platform.openai.com/settings/organization/billing/overview"));
        auto* link = new LinkButton(QStringLiteral("Ouvrir"), url);
        link->setOpener([](const QUrl&) { return false; });
        row->addWidget(link, 0, Qt::AlignTop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        link->click();
        QWidget* notice = failureNotice(link);
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        const QRect inside = QRect(sheet->mapToGlobal(QPoint(0, 0)), sheet->size())
                                 .adjusted(LinkButton::noticeMargin, LinkButton::noticeMargin,
                                           -LinkButton::noticeMargin, -LinkButton::noticeMargin);
        QVERIFY2(inside.contains(notice->geometry()),
                 qPrintable(QStringLiteral("notice %1,%2 %3×%4 outside the sheet's inside %5,%6 %7×%8")
                                .arg(notice->x())
                                .arg(notice->y())
                                .arg(notice->width())
                                .arg(notice->height())
                                .arg(inside.x())
                                .arg(inside.y())
                                .arg(inside.width())
                                .arg(inside.height())));
        QCOMPARE(notice->geometry().top(), link->mapToGlobal(QPoint(0, link->height())).y() + 4);
        // Every line of the text shows whole.
        auto* text = Testing::namedChild<QLabel>(notice, u"text"_qs);
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
        // Rounded without a compositor too: the corner pixel is outside its shape.
        QVERIFY(!notice->mask().isEmpty());
        QVERIFY(!notice->mask().contains(QPoint(0, 0)));
        QImage picture = window.grab().toImage();
        {
            QPainter painter(&picture);
            painter.drawImage(notice->geometry().topLeft() - window.mapToGlobal(QPoint(0, 0)),
                              notice->grab().toImage());
        }
        QVERIFY(picture.save(rendersFolder() + QStringLiteral("/link-failure-notice-in-sheet-") +
                             appearanceName(appearance) + QStringLiteral(".png")));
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
        const auto* title = Testing::namedChild<TokenLabel>(header, u"sectionHeaderTitle"_qs);
        QCOMPARE(title->width(), title->sizeHint().width());
        QCOMPARE(trailing->x(), title->geometry().right() + 1 + 8);
        if (withStretch)
            QCOMPARE(trailing->geometry().right(), header->width() - 1);
        else
            QCOMPARE(trailing->width(), trailing->sizeHint().width());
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
        const QColor dot = token(Token::textSecondary, appearance);
        const QColor background = token(Token::background, appearance);
        const auto ink = [&](int x, int y) {
            return qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) >
                   qAbs(qGray(dot.rgb()) - qGray(background.rgb())) / 3;
        };
        const QList<DotRow> rows = dotRows(image, ink);
        QCOMPARE(rows.size(), 3);
        // The warning look keeps the font's own line spacing: it adds none.
        const qreal pitch = QFontMetricsF(Font::secondary()).lineSpacing();
        // The text starts after the symbol (as large as the font's pixel size) and its 6-px gap.
        const int textLeft = Font::secondary().pixelSize() + 6;
        int textTop = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const DotRow& row = rows[i];
            // The first dot's edge on the text's left edge.
            QVERIFY2(
                qAbs(row.left - textLeft) <= 1,
                qPrintable(
                    QStringLiteral("row %1 starts at %2, text at %3").arg(i).arg(row.left).arg(textLeft)));
            if (i > 0)
                QVERIFY2(
                    qAbs(row.y - rows[i - 1].y - pitch) <= 1,
                    qPrintable(
                        QStringLiteral("rows %1 px apart, lines %2").arg(row.y - rows[i - 1].y).arg(pitch)));
            // The dots run under the whole of their line: to the end of its text, give or take a dot.
            int textRight = -1;
            for (int y = textTop; y < row.y - 2; ++y)
                for (int x = textLeft; x < image.width(); ++x)
                    if (ink(x, y))
                        textRight = std::max(textRight, x);
            QVERIFY2(qAbs(row.right - textRight) <= 4,
                     qPrintable(QStringLiteral("dots end at %1, text at %2").arg(row.right).arg(textRight)));
            textTop = row.y + 2;
        }
        QVERIFY(label->height() >= rows.last().y + 1);
    }

    // Elided, the underlined text keeps to one line however narrow: cut with "…", its one row of dots
    // ending under the text drawn; wide enough, the text shows whole.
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
        const QImage image = host.grab(QStringLiteral("dotted-elided"), appearance);
        // It draws what a label of the text cut with "…" to its width draws.
        const QString cut = QFontMetricsF(Font::meta()).elidedText(text, Qt::ElideRight, label->width());
        QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
        QVERIFY(Testing::drawsAs(
            label, new DottedUnderlineLabel(cut, Font::meta(), Token::textSecondary, Token::textSecondary)));
        const QColor dot = token(Token::textSecondary, appearance);
        const QColor background = token(Token::background, appearance);
        const auto ink = [&](int x, int y) {
            return qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) >
                   qAbs(qGray(dot.rgb()) - qGray(background.rgb())) / 3;
        };
        const QList<DotRow> rows = dotRows(image, ink);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().right < label->width());
        QCOMPARE(label->heightForWidth(150), label->heightForWidth(label->sizeHint().width()));
        QVERIFY(label->height() >= rows.first().y + 1);

        label->setFixedWidth(label->sizeHint().width());
        QVERIFY(Testing::drawsAs(
            label, new DottedUnderlineLabel(text, Font::meta(), Token::textSecondary, Token::textSecondary)));
    }
};

QTEST_MAIN(TestRenderTexts)
#include "tst_RenderTexts.moc"
