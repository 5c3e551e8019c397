// Every control of the design system in one window, rendered in both appearances into
// $CORVELLE_BINARY_DIR/ds-renders/ for a person to look at, alone and under a menu, a confirmation, an alert
// and a notice. What the controls, sheets and menus do is tested beside this file.
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/ConfirmationSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DestructiveTextButton.h"
#include "Features/Shared/Disclosure.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/GroupedForm.h"
#include "Features/Shared/LinkButton.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/MenuStyle.h"
#include "Features/Shared/NoticeHost.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/ProgressBar.h"
#include "Features/Shared/RowFill.h"
#include "Features/Shared/ScrollingPage.h"
#include "Features/Shared/SegmentedPicker.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Stepper.h"
#include "Features/Shared/SwitchButton.h"
#include "Features/Shared/TextField.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"
#include "RenderSupport.h"
#include "SampleMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::DS;

namespace {

using DsRender::menuWithSections;
using DsRender::rendersFolder;
using DsRender::setAppearance;

// The fills of a list's rows: selected in the sidebar, selected in a list, hovered, and none.
class RowFillSample : public QWidget
{
public:
    // The row lays its widgets out by their size hints, and a bare QWidget without a layout has
    // none, so the sample states its own: four cells of 64 px, 26 px high.
    QSize sizeHint() const override { return QSize(4 * 64, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The first argument is the selected state and the second the hovered one; the token is
        // the fill to take for that state. The result is an optional because a row that is neither
        // selected nor hovered may have no fill.
        const std::optional<Palette::Token> fills[] = {rowFill(true, true, Palette::Token::sidebarSelection),
                                                       rowFill(true, false, Palette::Token::accentSoft),
                                                       rowFill(false, true, Palette::Token::accentSoft),
                                                       rowFill(false, false, Palette::Token::accentSoft)};
        // Cell i starts at x = 64 * i and its fill is 60 px wide, so the fills span 0 to 60, 64 to
        // 124, and so on, with 4 px between neighbours. An empty optional leaves its cell
        // unpainted and must be tested before it is dereferenced.
        for (int i = 0; i < 4; ++i) {
            if (fills[i])
                paintRowFill(painter, QRectF(i * 64, 0, 60, 26), 6, *fills[i]);
        }
    }
};

// Every control, one row each, on the window background.
QWidget* gallery()
{
    // The page is returned without a parent, so the caller takes ownership; the test hands it to
    // its main window. The controls are also created without a parent: they become children of the
    // page when their layouts join the page's grid.
    auto* page = new QWidget;
    // A child widget does not paint its own background by default; this makes the page fill itself
    // with its palette's window colour.
    page->setAutoFillBackground(true);
    auto* grid = new QVBoxLayout(page);
    grid->setContentsMargins(Space::page, Space::page, Space::page, Space::page);
    grid->setSpacing(Space::l);
    // Lays the given widgets on one line of the grid. The widgets are still without a parent while
    // the line is being filled, and adding the line to the grid, which is already installed on the
    // page, gives them to the page. The closing stretch takes the spare width, so the controls
    // stay together at the leading edge.
    const auto row = [&](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        line->setSpacing(Space::m);
        for (QWidget* w : widgets)
            line->addWidget(w);
        line->addStretch(1);
        grid->addLayout(line);
    };
    auto* header = new DSSectionHeader(QStringLiteral("Boutons"));
    grid->addWidget(header);
    // The destructive and loading states are flags beside the kind, not kinds of their own, so
    // each is set on a copy of an ordinary style: primary for the destructive button, secondary
    // for the loading one.
    DSButtonStyle destructive{DSButtonKind::primary};
    destructive.isDestructive = true;
    DSButtonStyle loading{DSButtonKind::secondary};
    loading.isLoading = true;
    row({new DSButton(QStringLiteral("Principal"), DSButtonStyle{DSButtonKind::primary}),
         new DSButton(QStringLiteral("Secondaire"), DSButtonStyle{DSButtonKind::secondary}),
         new DSButton(QStringLiteral("Discret"), DSButtonStyle{DSButtonKind::ghost}),
         new DSButton(QStringLiteral("Supprimer"), destructive),
         new DSButton(QStringLiteral("En cours"), loading),
         new DSIconButton(QStringLiteral("Fermer"), QStringLiteral("xmark"), false)});
    auto* menuButton = new DSMenuButton(QStringLiteral("Trier"), QStringLiteral("arrow.up.arrow.down"),
                                        DSButtonKind::secondary, false, false);
    // These two split buttons take opposite values for their fourth argument, so that both are
    // seen in one render.
    auto* split = new DSSplitButton(QStringLiteral("Analyser"), QStringLiteral("sparkles"), false, false,
                                    QStringLiteral("modèle"));
    auto* pill = new DSSplitButton(QStringLiteral("Répondre"), QStringLiteral("arrowshape.turn.up.left"),
                                   false, true, QStringLiteral("ton"));
    row({menuButton, split, pill});
    grid->addWidget(new DSSectionHeader(QStringLiteral("Saisie")));
    auto* field = new TextField;
    field->setPlaceholderText(QStringLiteral("sk-…"));
    field->setFixedWidth(260);
    auto* stepper = new Stepper;
    // The starting value 30 lies within 5 to 50 and on a step: 5 plus five steps of 5. The
    // formatter supplies the shown text, here "30 plus récents", so the width of the control has
    // to suit words and not just digits.
    stepper->setRange(5, 50);
    stepper->setStep(5);
    stepper->setValue(30);
    stepper->setFormat([](int n) { return QStringLiteral("%1 plus récents").arg(n); });
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Automatique"), QStringLiteral("Clair"), QStringLiteral("Sombre")});
    row({field, new DSButton(QStringLiteral("Enregistrer"), DSButtonStyle{DSButtonKind::secondary}), stepper,
         combo});
    grid->addWidget(new DSSectionHeader(QStringLiteral("Marques et textes")));
    // One mark for each of four priority levels, with its label; two of them come again without a
    // label further down, where the symbol has to be enough.
    row({new PriorityMark(PriorityLevel::critical, true), new PriorityMark(PriorityLevel::medium, true),
         new PriorityMark(PriorityLevel::low, true), new PriorityMark(PriorityLevel::unknown, true),
         new SimulatedBadge(QStringLiteral("Démo")), new ActivityIndicator(16)});
    auto* openDisclosure = new Disclosure(QStringLiteral("Ouvert"));
    // Nobody clicks in this window, so the open state has to be set in code to be rendered beside
    // the closed one.
    openDisclosure->setOpen(true);
    // The list passed to row() takes finished widgets, so a control that needs a further call is
    // built in a lambda invoked on the spot. The same pattern serves the rows below. The last two
    // disclosures have no title, one closed and one open.
    row({new Disclosure(QStringLiteral("Message original")), openDisclosure, new Disclosure, [] {
             auto* bare = new Disclosure;
             bare->setOpen(true);
             return bare;
         }()});
    row({[] {
             auto* wrapped = label(QStringLiteral("Un texte qui passe à la ligne dans une colonne étroite"),
                                   Palette::Token::text, Font::body(), LabelTrait::wraps);
             // The width is fixed well below what the sentence needs on one line; without it the
             // label could take its full width and the wrapping would not show.
             wrapped->setFixedWidth(150);
             return wrapped;
         }(),
         [] {
             auto* cut = label(QStringLiteral("adresse.tres.longue@exemple-de-domaine.fr"),
                               Palette::Token::textTertiary, Font::caption(), LabelTrait::cut);
             // For the same reason the address gets just 120 px, so that the cut has to happen.
             cut->setFixedWidth(120);
             return cut;
         }()});
    row({new BusyRow(QStringLiteral("Lecture des comptes de Mail…"), Palette::Token::textSecondary,
                     Font::secondary()),
         new BusyRow(QStringLiteral("Mise à jour de la liste…"), Palette::Token::textTertiary, Font::meta(),
                     nullptr, 10, Space::s)});
    row({[] {
        auto* busy = new BusyRow(QStringLiteral("Rédaction en cours"), Palette::Token::textSecondary,
                                 Font::secondary());
        // The button is handed to the busy row itself and not to row(), so that it is laid out as
        // part of the busy row.
        busy->addControl(new DSButton(QStringLiteral("Annuler"), DSButtonStyle{DSButtonKind::ghost, true}));
        return busy;
    }()});
    // A destructive action drawn as its title alone, and a one-line label cut with an ellipsis.
    row({new DestructiveTextButton(QStringLiteral("Vider le cache")), [] {
             auto* elided = label(QStringLiteral("Relance du devis de ravalement de façade"),
                                  Palette::Token::text, Font::secondary(), LabelTrait::cut);
             elided->setFixedWidth(140);
             return elided;
         }()});
    // A segmented picker with its middle choice, a switch off and on, and the row fills of a list.
    row({[] {
             auto* picker = new SegmentedPicker(
                 {QStringLiteral("Automatique"), QStringLiteral("Clair"), QStringLiteral("Sombre")});
             // Choices are numbered from 0, so 1 is "Clair", the middle one of the three.
             picker->choose(1);
             return picker;
         }(),
         new SwitchButton,
         [] {
             auto* on = new SwitchButton;
             on->setChecked(true);
             return on;
         }(),
         new RowFillSample});
    row({new TokenLabel(QStringLiteral("Texte secondaire"), Palette::Token::textSecondary, Font::secondary()),
         new DottedUnderlineLabel(QStringLiteral("Avertissement souligné"), Font::secondary(),
                                  Palette::Token::textSecondary, Palette::Token::textSecondary)});
    // A link, symbols in token colours, and priority marks without their label.
    row({new LinkButton(QStringLiteral("Ouvrir la console")),
         new SymbolView(QStringLiteral("sparkles"), Palette::Token::accent, 16),
         new SymbolView(QStringLiteral("tray"), Palette::Token::textSecondary, 16),
         new PriorityMark(PriorityLevel::critical, false), new PriorityMark(PriorityLevel::low, false)});
    // A tool column (its padding, its card at the leading edge) whose content outgrows it, so that its
    // thin scroller shows; in an outline standing for the page.
    row({[] {
        // The card is given its content through the constructor, with the padding as the last two
        // arguments. The boxes further down are built empty and get their layout from the box
        // lambda instead.
        auto* card = new Box(Palette::Token::raised, Palette::Token::line,
                             label(QStringLiteral("Colonne d'outil"), Palette::Token::text, Font::body()),
                             Space::l, Space::m);
        // The card is 100 px high in a page of 110 px, which leaves 10 px for the outline's
        // padding and the column's own. That is too little, so the column has to scroll; a taller
        // page or a lower card would make the scroller disappear from the render.
        card->setFixedSize(220, 100);
        auto* page = new Box(std::nullopt, Palette::Token::line, toolColumn(card), Space::xxs, Space::xxs);
        page->setFixedSize(420, 110);
        return page;
    }()});
    grid->addWidget(new DSSectionHeader(QStringLiteral("Progression et boîtes")));
    // Bars share a width of 140 px so that their fills can be compared. The values cover both
    // ends, 0 and 1, and the awkward case of 0.01, which comes to 1.4 px of the width; the last
    // bar shows another height.
    const auto bar = [](double value, int height) {
        auto* result = new ProgressBar(nullptr, height);
        result->setValue(value);
        result->setFixedWidth(140);
        return result;
    };
    row({bar(0, ProgressBar::defaultHeight), bar(0.01, ProgressBar::defaultHeight),
         bar(0.4, ProgressBar::defaultHeight), bar(1, ProgressBar::defaultHeight), bar(0.6, Space::xs)});
    // Puts a text into a box and returns the same box, so that it can be used inside a row. The
    // box must arrive without a layout: Qt refuses to install a second one on a widget that
    // already has one.
    const auto box = [](Box* result, const QString& text) {
        auto* layout = new QVBoxLayout(result);
        layout->setContentsMargins(Space::l, Space::m, Space::l, Space::m);
        layout->addWidget(new TokenLabel(text, Palette::Token::text, Font::body()));
        return result;
    };
    // The optional fill and outline are shown together and then each without the other, after the
    // ready-made field box.
    row({box(Box::field(), QStringLiteral("Champ")),
         box(new Box(Palette::Token::raised, Palette::Token::line), QStringLiteral("Carte")),
         box(new Box(Palette::Token::raised, std::nullopt), QStringLiteral("Surface")),
         box(new Box(std::nullopt, Palette::Token::line), QStringLiteral("Contour"))});
    // A centred page column (its card at most 200 px wide) in an outline standing for the page.
    row({[&] {
        // The page below is fixed at 420 px, so a column of at most 200 px leaves free space at
        // both sides, without which centring could not be told from filling the width.
        auto* column = new PageColumn(200);
        column->addBlock(
            box(new Box(Palette::Token::raised, Palette::Token::line), QStringLiteral("Colonne centrée")));
        auto* page = new Box(std::nullopt, Palette::Token::line, column, 0, Space::xs);
        page->setFixedSize(420, 52);
        return page;
    }()});
    auto* form = new FormSection(QStringLiteral("Cache chiffré des analyses"));
    form->addRow(new FormValueRow(QStringLiteral("Analyses gardées"), QStringLiteral("4")));
    form->addRow(FormValueRow::line(QStringLiteral("Aucune analyse depuis le lancement.")));
    // addBlock() returns the layout of a new block in the section, and the button goes into it.
    // The left alignment keeps the button at its own width; without it the layout could stretch
    // the button across the block.
    form->addBlock()->addWidget(
        new DSButton(QStringLiteral("Mesurer"), DSButtonStyle{DSButtonKind::secondary}), 0, Qt::AlignLeft);
    form->setFooter(QStringLiteral("Jeu de référence entièrement fictif."));
    grid->addWidget(form);
    grid->addWidget(new DSDivider);
    grid->addWidget(new DSNotice(QStringLiteral("Analyse terminée : 12 messages."), false));
    grid->addWidget(new DSNotice(QStringLiteral("La connexion a échoué."), true));
    auto* empty = new DSEmptyState(QStringLiteral("tray"), QStringLiteral("Rien à traiter"),
                                   QStringLiteral("Les nouveaux messages s'affichent ici."));
    // The fixed height keeps the empty state at 160 px whatever vertical space the window has to
    // share out.
    empty->setFixedHeight(160);
    grid->addWidget(empty);
    return page;
}

} // namespace

// Builds the gallery anew for each appearance and saves five images of it: plain, then under a
// menu, a confirmation, an alert and a notice. The menu, the confirmation and the alert are each
// closed before the next overlay opens, since whatever stayed up would appear in the later images.
class GalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the test functions, so the fonts and the style are in place
    // before the first control is built and measured.
    void initTestCase()
    {
        Font::registerFonts();
        installApplicationStyle();
    }

    void render_everyControlAndTheSheetHost_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }

    // The checks cover the background, the life of the sheet hosts and the place of the notice.
    // The look of the controls is left to whoever opens the images.
    void render_everyControlAndTheSheetHost()
    {
        QFETCH(Appearance, appearance);
        // Set before the gallery is built, so that the controls are created in the appearance they
        // are rendered in.
        setAppearance(appearance);
        QMainWindow window;
        window.setCentralWidget(gallery());
        window.resize(900, 960);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets events still queued after the window is exposed, such as layout requests, be
        // handled before the picture is taken.
        QCoreApplication::processEvents();
        const QString suffix = DsRender::appearanceName(appearance) + QStringLiteral(".png");
        const QImage plain = window.grab().toImage();
        QVERIFY(plain.save(rendersFolder() + QStringLiteral("/gallery-") + suffix));
        // Drawn on the background of the appearance.
        QVERIFY(DsRender::near(plain.pixel(plain.width() - 3, plain.height() - 3),
                               Palette::color(Palette::Token::background)));

        // A menu with section headers, laid over the window where it opens.
        QMenu* menu = menuWithSections(&window);
        menu->popup(window.mapToGlobal(QPoint(40, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The menu is a top-level window, so grabbing the main window does not include it. Its
        // picture is painted onto a copy, which leaves the plain image as it was.
        QImage withMenu = plain.copy();
        {
            // The menu goes where it stands on the screen relative to the window: opened at (40,
            // 60) and not moved by the style, it is drawn at (40, 60). The block ends the painter
            // before the image is saved.
            QPainter painter(&withMenu);
            painter.drawImage(menu->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                              menu->grab().toImage());
        }
        QVERIFY(withMenu.save(rendersFolder() + QStringLiteral("/gallery-menu-") + suffix));
        menu->close();

        // The sheet host with a destructive confirmation over the gallery.
        auto* sheet =
            new ConfirmationSheet(QStringLiteral("Supprimer la clé OpenAI ?"),
                                  QStringLiteral("La clé sera retirée du trousseau. Elle ne pourra "
                                                 "pas être récupérée ici."),
                                  QStringLiteral("Supprimer"), ConfirmationSheet::Action::destructive);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The host goes away by itself once its sheet is finished, so it is held in a QPointer,
        // which turns null at that moment; a plain pointer would be left dangling.
        QPointer<SheetHost> host = SheetHost::present(sheet, &window);
        QCoreApplication::processEvents();
        QVERIFY(window.grab().toImage().save(rendersFolder() + QStringLiteral("/gallery-sheet-") + suffix));
        // Rejecting ends the sheet without its destructive action. With WA_DeleteOnClose set, the
        // sheet must not be used after this call.
        sheet->reject();
        // The deletion may wait for the event loop, hence a check that is retried while events are
        // processed. It also makes sure the confirmation is gone before the alert comes up.
        QTRY_VERIFY(!host);

        // The alert sheet over the gallery: its message, its informative text and "OK".
        auto* alert =
            new AlertSheet(QStringLiteral("Une mise à la corbeille est en cours"),
                           QStringLiteral("Arrêtez le nettoyage après le lot en cours, puis quittez."));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<SheetHost> alertHost = AlertSheet::present(alert, &window);
        // Without a host the image below would show the bare gallery and still be saved
        // successfully.
        QVERIFY(alertHost);
        QCoreApplication::processEvents();
        QVERIFY(window.grab().toImage().save(rendersFolder() + QStringLiteral("/gallery-alert-") + suffix));
        alert->reject();
        QTRY_VERIFY(!alertHost);

        // The notice host with an error banner at the bottom of the gallery, once it has come up.
        auto* notices = new NoticeHost(&window, Space::l);
        DSNotice* notice =
            notices->show(QStringLiteral("Mail ne répond pas."), true, {}, QStringLiteral("n"));
        // Up once it stands centred, Space::l above the window's bottom edge.
        QTRY_COMPARE(window.height() - (notice->geometry().bottom() + 1), Space::l);
        // The division is a whole-number one: a notice 301 px wide in a window of 900 px stands at
        // x = 299. No retry is needed here, as the check above has waited for the notice to
        // arrive.
        QCOMPARE(notice->x(), (window.width() - notice->width()) / 2);
        QVERIFY(window.grab().toImage().save(rendersFolder() + QStringLiteral("/gallery-notice-") + suffix));
        // The appearance is not tied to this window, so it is set back to light for whatever runs
        // next.
        setAppearance(Appearance::light);
    }
};

// Provides main() with the QApplication that widgets need. The moc file is included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(GalleryTest)
#include "tst_Gallery.moc"
