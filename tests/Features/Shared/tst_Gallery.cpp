// Every control of the design system in one window, and the sheet host with a confirmation, rendered in
// both appearances into $CORVELLE_BINARY_DIR/ds-renders/ for a person to look at; plus the behaviour of
// the newest controls (confirmation, progress bar, stepper, text field, menu style).
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/ConfirmationSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DestructiveTextButton.h"
#include "Features/Shared/Disclosure.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/ElidedLabel.h"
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
#include "support/NamedChild.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::DS;

namespace {

using DsRender::rendersFolder;
using DsRender::setAppearance;

// The fills of a list's rows: selected in the sidebar, selected in a list, hovered, and none.
class RowFillSample : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(4 * 64, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const std::optional<Palette::Token> fills[] = {rowFill(true, true, Palette::Token::sidebarSelection),
                                                       rowFill(true, false, Palette::Token::accentSoft),
                                                       rowFill(false, true, Palette::Token::accentSoft),
                                                       rowFill(false, false, Palette::Token::accentSoft)};
        for (int i = 0; i < 4; ++i) {
            if (fills[i])
                paintRowFill(painter, QRectF(i * 64, 0, 60, 26), 6, *fills[i], this);
        }
    }
};

// Every control, one row each, on the window background.
QWidget* gallery()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* grid = new QVBoxLayout(page);
    grid->setContentsMargins(Space::page, Space::page, Space::page, Space::page);
    grid->setSpacing(Space::l);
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
    stepper->setRange(5, 50);
    stepper->setStep(5);
    stepper->setValue(30);
    stepper->setFormat([](int n) { return QStringLiteral("%1 plus récents").arg(n); });
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Automatique"), QStringLiteral("Clair"), QStringLiteral("Sombre")});
    row({field, new DSButton(QStringLiteral("Enregistrer"), DSButtonStyle{DSButtonKind::secondary}), stepper,
         combo});
    grid->addWidget(new DSSectionHeader(QStringLiteral("Marques et textes")));
    row({new PriorityMark(PriorityLevel::critical, true), new PriorityMark(PriorityLevel::medium, true),
         new PriorityMark(PriorityLevel::low, true), new PriorityMark(PriorityLevel::unknown, true),
         new SimulatedBadge(QStringLiteral("Démo")), new ActivityIndicator(16)});
    auto* openDisclosure = new Disclosure(QStringLiteral("Ouvert"));
    openDisclosure->setOpen(true);
    row({new Disclosure(QStringLiteral("Message original")), openDisclosure, new Disclosure, [] {
             auto* bare = new Disclosure;
             bare->setOpen(true);
             return bare;
         }()});
    row({[] {
             auto* wrapped = label(QStringLiteral("Un texte qui passe à la ligne dans une colonne étroite"),
                                   Palette::Token::text, Font::body(), LabelTrait::wraps);
             wrapped->setFixedWidth(150);
             return wrapped;
         }(),
         [] {
             auto* cut = label(QStringLiteral("adresse.tres.longue@exemple-de-domaine.fr"),
                               Palette::Token::textTertiary, Font::caption(), LabelTrait::cut);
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
        busy->addControl(new DSButton(QStringLiteral("Annuler"), DSButtonStyle{DSButtonKind::ghost, true}));
        return busy;
    }()});
    // A destructive action drawn as its title alone, and a one-line label cut with an ellipsis.
    row({new DestructiveTextButton(QStringLiteral("Vider le cache")), [] {
             auto* elided = new ElidedLabel(QStringLiteral("Relance du devis de ravalement de façade"),
                                            Palette::Token::text, Font::secondary());
             elided->setFixedWidth(140);
             return elided;
         }()});
    // A segmented picker with its middle choice, a switch off and on, and the row fills of a list.
    row({[] {
             auto* picker = new SegmentedPicker(
                 {QStringLiteral("Automatique"), QStringLiteral("Clair"), QStringLiteral("Sombre")});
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
        auto* card = new Box(Palette::Token::raised, Palette::Token::line,
                             label(QStringLiteral("Colonne d'outil"), Palette::Token::text, Font::body()),
                             Space::l, Space::m);
        card->setFixedSize(220, 100);
        auto* page = new Box(std::nullopt, Palette::Token::line, toolColumn(card), Space::xxs, Space::xxs);
        page->setFixedSize(420, 110);
        return page;
    }()});
    grid->addWidget(new DSSectionHeader(QStringLiteral("Progression et boîtes")));
    const auto bar = [](double value, int height) {
        auto* result = new ProgressBar(nullptr, height);
        result->setValue(value);
        result->setFixedWidth(140);
        return result;
    };
    row({bar(0, ProgressBar::defaultHeight), bar(0.01, ProgressBar::defaultHeight),
         bar(0.4, ProgressBar::defaultHeight), bar(1, ProgressBar::defaultHeight), bar(0.6, Space::xs)});
    const auto box = [](Box* result, const QString& text) {
        auto* layout = new QVBoxLayout(result);
        layout->setContentsMargins(Space::l, Space::m, Space::l, Space::m);
        layout->addWidget(new TokenLabel(text, Palette::Token::text, Font::body()));
        return result;
    };
    row({box(Box::field(), QStringLiteral("Champ")), box(Box::card(), QStringLiteral("Carte")),
         box(new Box(Palette::Token::raised, std::nullopt), QStringLiteral("Surface")),
         box(new Box(std::nullopt, Palette::Token::line), QStringLiteral("Contour"))});
    // A centred page column (its card at most 200 px wide) in an outline standing for the page.
    row({[&] {
        auto* column = new PageColumn(200);
        column->addBlock(box(Box::card(), QStringLiteral("Colonne centrée")));
        auto* page = new Box(std::nullopt, Palette::Token::line, column, 0, Space::xs);
        page->setFixedSize(420, 52);
        return page;
    }()});
    auto* form = new FormSection(QStringLiteral("Cache chiffré des analyses"));
    form->addRow(new FormValueRow(QStringLiteral("Analyses gardées"), QStringLiteral("4")));
    form->addRow(FormValueRow::line(QStringLiteral("Aucune analyse depuis le lancement.")));
    form->addBlock()->addWidget(
        new DSButton(QStringLiteral("Mesurer"), DSButtonStyle{DSButtonKind::secondary}), 0, Qt::AlignLeft);
    form->setFooter(QStringLiteral("Jeu de référence entièrement fictif."));
    grid->addWidget(form);
    grid->addWidget(new DSDivider);
    grid->addWidget(new DSNotice(QStringLiteral("Analyse terminée : 12 messages."), false));
    grid->addWidget(new DSNotice(QStringLiteral("La connexion a échoué."), true));
    auto* empty = new DSEmptyState(QStringLiteral("tray"), QStringLiteral("Rien à traiter"),
                                   QStringLiteral("Les nouveaux messages s'affichent ici."));
    empty->setFixedHeight(160);
    grid->addWidget(empty);
    return page;
}

QMenu* menuWithSections(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addSection(QStringLiteral("Une réponse séparée par message"));
    menu->addAction(QStringLiteral("Accepter"));
    menu->addAction(QStringLiteral("Décliner poliment"));
    menu->addSection(QStringLiteral("Autres"));
    menu->addAction(QStringLiteral("Marquer traité"));
    return menu;
}

} // namespace

class GalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    void render_everyControlAndTheSheetHost()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        QMainWindow window;
        window.setCentralWidget(gallery());
        window.resize(900, 960);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QString suffix = DsRender::appearanceName(appearance) + QStringLiteral(".png");
        const QImage plain = window.grab().toImage();
        QVERIFY(plain.save(rendersFolder() + QStringLiteral("/gallery-") + suffix));
        // Drawn on the background of the appearance.
        QVERIFY(DsRender::near(plain.pixel(plain.width() - 3, plain.height() - 3),
                               Palette::color(Palette::Token::background, &window)));

        // A menu with section headers, laid over the window where it opens.
        QMenu* menu = menuWithSections(&window);
        menu->popup(window.mapToGlobal(QPoint(40, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QImage withMenu = plain.copy();
        {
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
        QPointer<SheetHost> host = SheetHost::present(sheet, &window);
        QCoreApplication::processEvents();
        QVERIFY(window.grab().toImage().save(rendersFolder() + QStringLiteral("/gallery-sheet-") + suffix));
        sheet->reject();
        QTRY_VERIFY(!host);

        // The alert sheet over the gallery: its message, its informative text and "OK".
        auto* alert =
            new AlertSheet(QStringLiteral("Une mise à la corbeille est en cours"),
                           QStringLiteral("Arrêtez le nettoyage après le lot en cours, puis quittez."));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<SheetHost> alertHost = AlertSheet::present(alert, &window);
        QVERIFY(alertHost);
        QCoreApplication::processEvents();
        QVERIFY(window.grab().toImage().save(rendersFolder() + QStringLiteral("/gallery-alert-") + suffix));
        alert->reject();
        QTRY_VERIFY(!alertHost);

        // The notice host with an error banner at the bottom of the gallery, once it has come up.
        auto* notices = new NoticeHost(&window, Space::l);
        DSNotice* notice =
            notices->show(QStringLiteral("Mail ne répond pas."), true, {}, QStringLiteral("n"));
        QTRY_COMPARE(notice->geometry(), notices->noticeGeometry());
        QVERIFY(window.grab().toImage().save(rendersFolder() + QStringLiteral("/gallery-notice-") + suffix));
        setAppearance(Appearance::light);
    }

    // The host keeps its notice centred, `bottomMargin` above the bottom edge, through resizes and
    // margin changes, also while it is still coming up; a replaced or cleared notice goes, with reduced
    // motion only later (it may be the one whose close button is being handled).
    void noticeHost_placesReplacesAndClears_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addRow("animated") << false;
        QTest::addRow("reduced motion") << true;
    }
    void noticeHost_placesReplacesAndClears()
    {
        QFETCH(bool, reduceMotion);
        Theme::instance().setReduceMotion(reduceMotion);
        const auto restore = qScopeGuard([] { Theme::instance().setReduceMotion(false); });
        QWidget screen;
        screen.resize(1000, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        NoticeHost notices(&screen);
        const auto bottomGap = [&] { return screen.height() - (notices.notice()->geometry().bottom() + 1); };
        QPointer<DSNotice> first = notices.show(QStringLiteral("Fait."), false, {}, QStringLiteral("n"));
        QCOMPARE(notices.notice(), first.data());
        notices.setBottomMargin(76);
        QTRY_COMPARE(bottomGap(), 76);
        QCOMPARE(first->width(), DSNotice::maximumBoxWidth + 2 * DSNotice::sideMargin);
        QCOMPARE(first->x(), (screen.width() - first->width()) / 2);
        screen.resize(500, 700);
        QTRY_COMPARE(bottomGap(), 76);
        QCOMPARE(first->geometry().left(), 0);
        QCOMPARE(first->width(), 500);

        QPointer<DSNotice> second = notices.show(QStringLiteral("Erreur."), true, {}, QStringLiteral("n"));
        QCOMPARE(notices.notice(), second.data());
        QTRY_VERIFY(!first);
        notices.clear();
        QVERIFY(!notices.notice());
        if (reduceMotion) {
            QVERIFY(second);
            QVERIFY(!second->isVisible());
        }
        QTRY_VERIFY(!second);
        QVERIFY(screen.findChildren<QPropertyAnimation*>().isEmpty());
    }

    // One order for every confirmation: "Annuler" then the action at the right; the destructive action
    // in the critical colour; the focus on "Annuler" and Return confirming nothing.
    void confirmation_cancelThenAction_destructiveInCritical()
    {
        QMainWindow window;
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* sheet = new ConfirmationSheet(QStringLiteral("Mettre 3 messages à la corbeille ?"), QString(),
                                            QStringLiteral("Mettre à la corbeille"),
                                            ConfirmationSheet::Action::destructive);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy accepted(sheet, &QDialog::accepted);
        SheetHost::present(sheet, &window);
        QVERIFY(sheet->cancelButton()->geometry().right() < sheet->confirmButton()->geometry().left());
        QCOMPARE(sheet->cancelButton()->text(), QStringLiteral("Annuler"));
        QVERIFY(sheet->confirmButton()->buttonStyle().isDestructive);
        QCOMPARE(sheet->confirmButton()->currentLook().fill, std::optional(Palette::Token::critical));
        QVERIFY(!sheet->messageLabel()->isVisibleTo(sheet));
        QTRY_COMPARE(QApplication::focusWidget(), sheet->cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(accepted.size(), 0);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QCOMPARE(accepted.size(), 1);
    }

    // The alert: "OK" at the right takes the focus and answers a click, Return and Enter (the desktop's
    // alert answers Return on its only button); Escape rejects. Over a window it is framed by the sheet
    // host; with none, it is a window of its own, application-modal.
    void alert_closesOnOkReturnEnterOrEscape_data()
    {
        QTest::addColumn<bool>("overWindow");
        QTest::addColumn<QString>("by");
        for (const bool over : {true, false}) {
            for (const char* by : {"OK", "Return", "Enter", "Escape"})
                QTest::addRow("%s, %s", over ? "over a window" : "own window", by)
                    << over << QString::fromLatin1(by);
        }
    }
    void alert_closesOnOkReturnEnterOrEscape()
    {
        QFETCH(bool, overWindow);
        QFETCH(QString, by);
        QMainWindow window;
        window.resize(700, 500);
        if (overWindow) {
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QCOMPARE(AlertSheet::applicationWindow(), overWindow ? &window : nullptr);
        QPointer<AlertSheet> sheet = new AlertSheet(QStringLiteral("Vous avez la dernière version."));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy finished(sheet.data(), &QDialog::finished);
        QCOMPARE(AlertSheet::present(sheet, AlertSheet::applicationWindow()) != nullptr, overWindow);
        QCOMPARE(SheetHost::of(sheet) != nullptr, overWindow);
        QCOMPARE(sheet->isWindow(), !overWindow);
        if (!overWindow)
            QCOMPARE(sheet->windowModality(), Qt::ApplicationModal);
        QVERIFY(!Testing::namedChild<DS::TokenLabel>(sheet, u"alertInformativeText"_qs)->isVisibleTo(sheet));
        QCOMPARE(Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs)->text(), QStringLiteral("OK"));
        QTRY_COMPARE(QApplication::focusWidget(), Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs));
        QVERIFY(Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs)->geometry().right() >
                sheet->width() / 2);
        // Ctrl+Return is no answer of the alert.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(finished.size(), 0);
        if (by == QLatin1String("Escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (by == QLatin1String("Return"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (by == QLatin1String("Enter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::mouseClick(Testing::namedChild<DS::DSButton>(sheet, u"okButton"_qs), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        const bool rejected = by == QLatin1String("Escape");
        QCOMPARE(finished.first().first().toInt(),
                 rejected ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QTRY_VERIFY(!sheet);
    }

    void destructiveLook_data()
    {
        QTest::addColumn<DSButtonKind>("kind");
        QTest::addColumn<std::optional<Palette::Token>>("fill");
        QTest::addColumn<Palette::Token>("content");
        QTest::addRow("primary") << DSButtonKind::primary << std::optional(Palette::Token::critical)
                                 << Palette::Token::onAccent;
        QTest::addRow("secondary") << DSButtonKind::secondary << std::optional(Palette::Token::raised)
                                   << Palette::Token::critical;
        QTest::addRow("ghost") << DSButtonKind::ghost << std::optional<Palette::Token>()
                               << Palette::Token::critical;
    }
    void destructiveLook()
    {
        QFETCH(DSButtonKind, kind);
        QFETCH(std::optional<Palette::Token>, fill);
        QFETCH(Palette::Token, content);
        DSButtonStyle style{kind};
        style.isDestructive = true;
        const DSButtonLook look = style.look({});
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.content, content);
        // Everything else is the kind's own look.
        DSButtonStyle plain{kind};
        DSButtonLook same = look;
        same.fill = plain.look({}).fill;
        same.content = plain.look({}).content;
        QCOMPARE(same, plain.look({}));
    }

    // The progress bar: filled in accent up to its value over a track in line, a started fill at least a
    // pill, the value clamped and an unknown total read as nothing done; the percentage is spoken.
    void progressBar_fillsItsShareOfTheTrack_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void progressBar_fillsItsShareOfTheTrack()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        ProgressBar bar;
        bar.setFixedWidth(200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.setProgress(2, 5);
        QCOMPARE(bar.value(), 0.4);
        QCOMPARE(bar.accessibleDescription(), QStringLiteral("40 %"));
        const auto at = [&bar](int x) {
            const QImage image = bar.grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            return image.pixel(int(x * ratio), int(bar.height() / 2 * ratio));
        };
        const QColor accent = Palette::color(Palette::Token::accent, &bar);
        const QColor line = Palette::color(Palette::Token::line, &bar);
        QVERIFY2(DsRender::near(at(60), accent), qPrintable(DsRender::describe(at(60), accent)));
        QVERIFY2(DsRender::near(at(100), line), qPrintable(DsRender::describe(at(100), line)));
        bar.setValue(0.001); // a started fill shows as a pill as wide as the bar is high
        QVERIFY(DsRender::near(at(ProgressBar::defaultHeight / 2), accent));
        QVERIFY(DsRender::near(at(ProgressBar::defaultHeight * 2), line));
        bar.setValue(3);
        QCOMPARE(bar.value(), 1.0);
        QVERIFY(DsRender::near(at(196), accent));
        bar.setProgress(3, 0);
        QCOMPARE(bar.value(), 0.0);
        QCOMPARE(bar.accessibleDescription(), QStringLiteral("0 %"));
        setAppearance(Appearance::light);
    }

    // The stepper from the pointer and the keyboard, always within its range; a change is signalled once.
    void stepper_movesByStepsWithinItsRange_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::addRow("up") << 30 << int(Qt::Key_Up) << 35;
        QTest::addRow("right") << 30 << int(Qt::Key_Right) << 35;
        QTest::addRow("plus") << 30 << int(Qt::Key_Plus) << 35;
        QTest::addRow("down") << 30 << int(Qt::Key_Down) << 25;
        QTest::addRow("minus") << 30 << int(Qt::Key_Minus) << 25;
        QTest::addRow("page up") << 30 << int(Qt::Key_PageUp) << 35;
        QTest::addRow("page down") << 30 << int(Qt::Key_PageDown) << 25;
        QTest::addRow("up at the top") << 50 << int(Qt::Key_Up) << 50;
        QTest::addRow("down at the bottom") << 5 << int(Qt::Key_Down) << 5;
        QTest::addRow("home") << 30 << int(Qt::Key_Home) << 5;
        QTest::addRow("end") << 30 << int(Qt::Key_End) << 50;
    }
    void stepper_movesByStepsWithinItsRange()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        Stepper stepper;
        stepper.setRange(5, 50);
        stepper.setStep(5);
        stepper.setValue(start);
        QCOMPARE(stepper.decreaseButton()->isEnabled(), start > 5);
        QCOMPARE(stepper.increaseButton()->isEnabled(), start < 50);
        QSignalSpy changed(&stepper, &Stepper::valueChanged);
        QTest::keyClick(&stepper, Qt::Key(key));
        QCOMPARE(stepper.value(), expected);
        QCOMPARE(changed.size(), expected == start ? 0 : 1);
        stepper.setValue(30);
        stepper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stepper));
        QTest::mouseClick(stepper.increaseButton(), Qt::LeftButton);
        QCOMPARE(stepper.value(), 35);
        QTest::mouseClick(stepper.decreaseButton(), Qt::LeftButton);
        QCOMPARE(stepper.value(), 30);
        QCOMPARE(stepper.focusPolicy(), Qt::StrongFocus);
    }

    // The scrolling page of the settings panes, over a host that paints its own colour: the blocks stack
    // from the top inside the padding, at the full width unless aligned, with the height left over empty
    // under them; the page paints nothing of its own; no horizontal bar, and the thin indicator once
    // the blocks outgrow the view. Rendered short (scrolling) in both appearances.
    void scrollingPage_stacksBlocksOnItsHost_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void scrollingPage_stacksBlocksOnItsHost()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        // The settings panel's surface, which differs from the window background in the dark appearance.
        struct Host : QWidget
        {
            void paintEvent(QPaintEvent*) override
            {
                QPainter(this).fillRect(rect(), Palette::color(Palette::Token::panel, this));
            }
        } host;
        auto* hostLayout = new QVBoxLayout(&host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        const QMargins padding(Space::page, Space::xxl, Space::page, Space::page);
        auto* page = new ScrollingPage(padding);
        hostLayout->addWidget(page);
        auto* title = label(QStringLiteral("Administration"), Palette::Token::text, Font::listTitle());
        title->setContentsMargins(0, 0, 0, Space::l);
        page->addBlock(title, Qt::AlignLeft);
        QList<FormSection*> sections;
        for (const QString& name :
             {QStringLiteral("Coûts"), QStringLiteral("Cache"), QStringLiteral("Banc")}) {
            auto* section = new FormSection(name);
            for (int i = 0; i < 3; ++i)
                section->addRow(new FormValueRow(QStringLiteral("Ligne %1").arg(i + 1), QString::number(i)));
            page->addBlock(section);
            sections.append(section);
        }
        host.resize(480, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        QVERIFY(host.grab().toImage().save(rendersFolder() + QStringLiteral("/scrolling-page-") +
                                           DsRender::appearanceName(appearance) + QStringLiteral(".png")));

        QCOMPARE(page->padding(), padding);
        QVERIFY(qobject_cast<ThinScroller*>(page->verticalScrollBar()));
        QVERIFY(page->verticalScrollBar()->isVisible());
        QVERIFY(!page->horizontalScrollBar()->isVisible());
        QCOMPARE(title->pos(), QPoint(padding.left(), padding.top()));
        QCOMPARE(title->width(), title->sizeHint().width());
        int top = title->geometry().bottom();
        for (FormSection* section : sections) {
            QCOMPARE(section->x(), padding.left());
            QCOMPARE(section->width(), page->viewport()->width() - padding.left() - padding.right());
            QVERIFY(section->y() > top);
            top = section->geometry().bottom();
        }

        // Taller than its blocks: they stay at the top, and the page shows its host under them.
        host.resize(480, 900);
        QTRY_VERIFY(!page->verticalScrollBar()->isVisible());
        QCOMPARE(title->pos(), QPoint(padding.left(), padding.top()));
        QVERIFY(sections.last()->geometry().bottom() < 700);
        const QImage image = host.grab().toImage();
        const QRgb empty = image.pixel(image.width() / 2, 800);
        QVERIFY2(DsRender::near(empty, Palette::color(Palette::Token::panel, &host)),
                 qPrintable(DsRender::describe(empty, Palette::color(Palette::Token::panel, &host))));
        setAppearance(Appearance::light);
    }

    // The text field is as high as a regular button, rounded, with its text kept clear of the edge.
    // A wrapping label is as tall as its text at the width it gets, never the height of its narrowest
    // layout; a cut label never widens its column, whatever the length of its text.
    void label_wrapsToItsWidthAndCutsData()
    {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString longText = QStringLiteral("mot ").repeated(40).trimmed();
        auto* wrapped = label(longText, Palette::Token::text, Font::body(), LabelTrait::wraps);
        auto* cut =
            label(longText, Palette::Token::text, Font::body(), LabelTrait::cut | LabelTrait::selectable);
        layout->addWidget(wrapped);
        layout->addWidget(cut);
        layout->addStretch();
        column.resize(300, 600);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));

        const int line = wrapped->fontMetrics().lineSpacing();
        QCOMPARE(wrapped->width(), 300);
        QVERIFY(wrapped->height() > 2 * line);
        QCOMPARE(wrapped->height(), wrapped->heightForWidth(300));
        QVERIFY(column.minimumSizeHint().width() < 300);
        // A scroll view sizes its page by the page's minimum height: a wrapping label must not ask there
        // for the height of its text laid out in a narrow column.
        {
            QWidget page;
            auto* pageLayout = new QVBoxLayout(&page);
            pageLayout->addWidget(label(QStringLiteral("mot ").repeated(150).trimmed(), Palette::Token::text,
                                        Font::body(), LabelTrait::wraps));
            QVERIFY2(page.minimumSizeHint().height() <= page.heightForWidth(900),
                     qPrintable(QStringLiteral("%1 > %2")
                                    .arg(page.minimumSizeHint().height())
                                    .arg(page.heightForWidth(900))));
        }
        QCOMPARE(cut->height(), cut->sizeHint().height());
        QVERIFY(cut->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(cut->textFormat(), Qt::PlainText);
    }

    void textField_matchesTheButtonHeightWithInnerPadding()
    {
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        auto* field = new TextField;
        field->setText(QStringLiteral("sk-test"));
        auto* button = new DSButton(QStringLiteral("Enregistrer"), DSButtonStyle{DSButtonKind::secondary});
        layout->addWidget(field);
        layout->addWidget(button);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(field->height(), button->height());
        QCOMPARE(field->height(), int(DSButtonStyle{}.height()));
        QCOMPARE(field->textMargins().left(), TextField::innerPadding);
        QCOMPARE(field->textMargins().right(), TextField::innerPadding);
        // The corner stays clear of the fill (rounded), the middle of the edge is drawn.
        setAppearance(Appearance::light);
        const QImage image = field->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The edge is the accent while the field has the focus (it takes it when shown), else lineStrong.
        const QColor edge =
            Palette::color(field->hasFocus() ? Palette::Token::accent : Palette::Token::lineStrong, field);
        QVERIFY(!DsRender::near(image.pixel(0, 0), edge, 20));
        const QRgb top = image.pixel(int(field->width() / 2 * ratio), 0);
        QVERIFY2(DsRender::near(top, edge, 12), qPrintable(DsRender::describe(top, edge)));
    }

    // Section headers are drawn in full, with room on both sides; a menu stays inside its window.
    void menu_sectionHeaderIsNotCut()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu* menu = menuWithSections(&window);
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QString header = QStringLiteral("Une réponse séparée par message");
        const int needed =
            QFontMetrics(Font::caption()).horizontalAdvance(header) + 2 * MenuStyle::headerPadding;
        QVERIFY2(menu->width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(menu->width()).arg(needed)));
        QCOMPARE(menu->font().family(), Font::body().family());
        menu->close();
    }

    // A combo list draws its items as menu items in the combo's palette, whose highlight is the accent
    // (near white in the dark appearance): the item under the pointer takes the popup's selected tint.
    void comboList_highlightIsThePopupsTint_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void comboList_highlightIsThePopupsTint()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        QComboBox combo;
        combo.addItem(QStringLiteral("English"));
        QStyleOptionMenuItem item;
        item.initFrom(&combo);
        item.palette = combo.palette();
        item.state |= QStyle::State_Selected | QStyle::State_Enabled;
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.text = QStringLiteral("English");
        item.rect = QRect(0, 0, 240, 24);
        QImage image(240, 24, QImage::Format_RGB32);
        const QColor panel = Palette::panel(&combo);
        image.fill(panel);
        {
            QPainter painter(&image);
            combo.style()->drawControl(QStyle::CE_MenuItem, &item, &painter, &combo);
        }
        const QColor tint = Palette::selected(&combo);
        const double a = tint.alphaF();
        const QColor expected(qRound(tint.red() * a + panel.red() * (1 - a)),
                              qRound(tint.green() * a + panel.green() * (1 - a)),
                              qRound(tint.blue() * a + panel.blue() * (1 - a)));
        // Right of the text, inside the item.
        const QColor drawn = image.pixelColor(200, 12);
        QVERIFY2(qAbs(drawn.red() - expected.red()) <= 2 && qAbs(drawn.green() - expected.green()) <= 2 &&
                     qAbs(drawn.blue() - expected.blue()) <= 2,
                 qPrintable(QStringLiteral("%1, expected %2").arg(drawn.name(), expected.name())));
    }

    // A disclosure is open while checked: a click opens it and reports it, the chevron turns down.
    void disclosure_opensOnClickAndTurnsItsChevron()
    {
        Disclosure disclosure(QStringLiteral("Message original"));
        QSignalSpy toggled(&disclosure, &QAbstractButton::toggled);
        QVERIFY(!disclosure.isOpen());
        QCOMPARE(disclosure.symbol(), QStringLiteral("chevron.right"));
        QTest::mouseClick(&disclosure, Qt::LeftButton);
        QVERIFY(disclosure.isOpen());
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(disclosure.symbol(), QStringLiteral("chevron.down"));
        disclosure.setOpen(false);
        QCOMPARE(disclosure.symbol(), QStringLiteral("chevron.right"));
        QCOMPARE(Disclosure().size(), QSize(24, 24));
    }

    // A page column stacks its blocks from the top, at most its maximum width between side paddings of
    // 24 px, centred in a wider page; the bottom padding lengthens what scrolls.
    void pageColumn_capsCentresAndPadsItsContent_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("contentWidth");
        QTest::addRow("wide") << 1000 << (1000 - 300) / 2 << 300;
        QTest::addRow("just wide enough") << 348 << 24 << 300;
        QTest::addRow("narrow") << 200 << 24 << 152;
    }
    void pageColumn_capsCentresAndPadsItsContent()
    {
        QFETCH(int, width);
        QFETCH(int, left);
        QFETCH(int, contentWidth);
        PageColumn column(300);
        auto* content = new QWidget;
        content->setMinimumHeight(400);
        column.addBlock(content);
        column.resize(width, 300);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(QRect(content->mapTo(column.widget(), QPoint(0, 0)), content->size()),
                 QRect(left, 0, contentWidth, 400));
        QTRY_COMPARE(column.verticalScrollBar()->maximum(), 100);
        column.setBottomPadding(Space::page);
        QCOMPARE(column.bottomPadding(), Space::page);
        QTRY_COMPARE(column.verticalScrollBar()->maximum(), 100 + Space::page);
        QCOMPARE(content->height(), 400);
    }

    void menu_keptInsideTheWindow_data()
    {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("placed");
        const QRect window(100, 100, 600, 400); // bottom 499, right 699
        Q_UNUSED(window)
        QTest::addRow("fits") << QPoint(150, 150) << QPoint(150, 150);
        QTest::addRow("past the bottom") << QPoint(150, 400) << QPoint(150, 300);
        QTest::addRow("past the right") << QPoint(650, 150) << QPoint(500, 150);
        QTest::addRow("taller than the window") << QPoint(150, 450) << QPoint(150, 100);
    }
    void menu_keptInsideTheWindow()
    {
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, placed);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QSize size =
            name == QLatin1String("taller than the window") ? QSize(200, 500) : QSize(200, 200);
        QCOMPARE(MenuStyle::keptInside(wanted, size, QRect(100, 100, 600, 400)), placed);
    }

    // A menu opened from a button opens beside it: under it, or above it where the window has no room
    // below (a bar at the bottom of the window), never over it.
    void menu_opensBesideItsButton_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        // The window: (100, 100) to (699, 499).
        QTest::addRow("room below") << QRect(150, 150, 80, 24) << QSize(200, 200) << QPoint(150, 174);
        QTest::addRow("just room below") << QRect(150, 276, 80, 24) << QSize(200, 200) << QPoint(150, 300);
        QTest::addRow("a bar at the bottom")
            << QRect(150, 460, 80, 24) << QSize(200, 200) << QPoint(150, 260);
        QTest::addRow("more room below than above")
            << QRect(150, 200, 80, 24) << QSize(200, 350) << QPoint(150, 224);
        QTest::addRow("more room above than below")
            << QRect(150, 380, 80, 24) << QSize(200, 350) << QPoint(150, 30);
        QTest::addRow("past the right") << QRect(620, 460, 80, 24) << QSize(200, 200) << QPoint(500, 260);
    }
    void menu_opensBesideItsButton()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        const QPoint at = MenuStyle::besideAnchor(anchor, size, QRect(100, 100, 600, 400));
        QCOMPARE(at, placed);
        QVERIFY(!QRect(at, size).intersects(anchor));
    }

    // The kit's menu buttons at the bottom of a window (the bulk bar) open their menu above them; a
    // choice gives the focus back to the control that had it when the menu opened.
    void menuButton_atTheBottom_opensAboveAndGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addRow("menu button") << false;
        QTest::addRow("split button") << true;
    }
    void menuButton_atTheBottom_opensAboveAndGivesTheFocusBack()
    {
        QFETCH(bool, split);
        QWidget window;
        window.resize(600, 400);
        auto* column = new QVBoxLayout(&window);
        auto* list = new QLineEdit;
        auto* other = new QLineEdit;
        column->addWidget(list);
        column->addWidget(other);
        column->addStretch(1);
        QWidget* button = nullptr;
        QMenu* menu = nullptr;
        if (split) {
            auto* splitButton =
                new DSSplitButton(QStringLiteral("Rédiger avec l'IA"), QStringLiteral("sparkles"), true,
                                  false, QStringLiteral("ton"));
            button = splitButton;
            menu = splitButton->menu();
        } else {
            auto* menuButton =
                new DSMenuButton(QStringLiteral("Classer"), std::nullopt, DSButtonKind::ghost, true, false);
            button = menuButton;
            menu = menuButton->menu();
        }
        column->addWidget(button);
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Choix %1").arg(i));
        // The choice moves the focus away (as a pane rebuilt by it does).
        QObject::connect(menu->actions().first(), &QAction::triggered, other, [other] { other->setFocus(); });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);

        if (split)
            static_cast<DSSplitButton*>(button)->showMenu();
        else
            static_cast<DSMenuButton*>(button)->showMenu();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(!menu->geometry().intersects(buttonRect),
                 qPrintable(QStringLiteral("menu %1,%2 %3x%4 over button at %5,%6")
                                .arg(menu->x())
                                .arg(menu->y())
                                .arg(menu->width())
                                .arg(menu->height())
                                .arg(buttonRect.x())
                                .arg(buttonRect.y())));
        QVERIFY(menu->geometry().bottom() < buttonRect.top());
        menu->actions().first()->activate(QAction::Trigger);
        menu->hide();
        QTRY_COMPARE(QApplication::focusWidget(), list);
    }

    // A combo list is the menus' panel (fill, edge, radius) and drops down under its field.
    void comboList_dropsUnderItsFieldInTheMenusLook_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void comboList_dropsUnderItsFieldInTheMenusLook()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        const auto restore = qScopeGuard([] { setAppearance(Appearance::light); });
        QWidget window;
        window.resize(500, 400);
        auto* combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("Français"), QStringLiteral("English"), QStringLiteral("Deutsch")});
        combo->setCurrentIndex(1);
        combo->move(40, 40);
        combo->resize(200, combo->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget* list = combo->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTRY_VERIFY(!list->mask().isEmpty());
        const QRect field(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        // Under the field (Qt lays the list's first row on the field's last one), not over it.
        QVERIFY2(list->geometry().top() >= field.bottom(),
                 qPrintable(QStringLiteral("list top %1, field bottom %2")
                                .arg(list->geometry().top())
                                .arg(field.bottom())));
        const QImage image = list->grab().toImage();
        QVERIFY(image.save(rendersFolder() + QStringLiteral("/gallery-combo-list-") +
                           DsRender::appearanceName(appearance) + QStringLiteral(".png")));
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](int x, int y) { return image.pixelColor((QPointF(x, y) * ratio).toPoint()); };
        // The edge on the left side halfway down; the panel's fill just inside it.
        const QColor edge = Palette::lineStrong(list);
        const QColor panel = Palette::panel(list);
        QVERIFY2(
            DsRender::near(at(0, list->height() / 2).rgb(), DsRender::over(edge, panel), 12),
            qPrintable(DsRender::describe(at(0, list->height() / 2).rgb(), DsRender::over(edge, panel))));
        // The rounded corner: the top-left pixel is outside the mask.
        QVERIFY(!list->mask().contains(QPoint(0, 0)));
        QVERIFY(list->mask().contains(QPoint(MenuStyle::radius, MenuStyle::radius)));
        combo->hidePopup();
    }
};

QTEST_MAIN(GalleryTest)
#include "tst_Gallery.moc"
