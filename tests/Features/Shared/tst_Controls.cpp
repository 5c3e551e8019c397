// The behaviour of the kit's controls: destructive looks, the progress bar, the stepper, the scrolling page,
// wrapping and cut labels, the text field, the disclosure, the page stack and the page column. The scrolling
// page is rendered in both appearances into $CORVELLE_BINARY_DIR/ds-renders/.
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DestructiveTextButton.h"
#include "Features/Shared/Disclosure.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/GroupedForm.h"
#include "Features/Shared/LinkButton.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/MenuStyle.h"
#include "Features/Shared/PageStack.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/ProgressBar.h"
#include "Features/Shared/ScrollingPage.h"
#include "Features/Shared/SegmentedPicker.h"
#include "Features/Shared/Stepper.h"
#include "Features/Shared/SwitchButton.h"
#include "Features/Shared/TextField.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"
#include "RenderSupport.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace Corvelle;
using namespace Corvelle::DS;

namespace {

using DsRender::rendersFolder;
using DsRender::setAppearance;

} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Font::registerFonts();
        installApplicationStyle();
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
        QCOMPARE(bar.accessibleDescription(), QStringLiteral("40 %"));
        const auto at = [&bar](int x) {
            const QImage image = bar.grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            return image.pixel(int(x * ratio), int(bar.height() / 2 * ratio));
        };
        const QColor accent = Palette::color(Palette::Token::accent);
        const QColor line = Palette::color(Palette::Token::line);
        QVERIFY2(DsRender::near(at(60), accent), qPrintable(DsRender::describe(at(60), accent)));
        QVERIFY2(DsRender::near(at(100), line), qPrintable(DsRender::describe(at(100), line)));
        bar.setValue(0.001); // a started fill shows as a pill as wide as the bar is high
        QVERIFY(DsRender::near(at(ProgressBar::defaultHeight / 2), accent));
        QVERIFY(DsRender::near(at(ProgressBar::defaultHeight * 2), line));
        bar.setValue(3);
        QCOMPARE(bar.accessibleDescription(), QStringLiteral("100 %"));
        QVERIFY(DsRender::near(at(196), accent));
        bar.setProgress(3, 0);
        QCOMPARE(bar.accessibleDescription(), QStringLiteral("0 %"));
        QVERIFY(DsRender::near(at(ProgressBar::defaultHeight / 2), line));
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
        QCOMPARE(stepper.focusPolicy(), Qt::TabFocus);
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
                QPainter(this).fillRect(rect(), Palette::color(Palette::Token::panel));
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
        QCOMPARE(page->column()->height() - 1 - top, padding.bottom());

        // Taller than its blocks: they stay at the top, and the page shows its host under them.
        host.resize(480, 900);
        QTRY_VERIFY(!page->verticalScrollBar()->isVisible());
        QCOMPARE(title->pos(), QPoint(padding.left(), padding.top()));
        QVERIFY(sections.last()->geometry().bottom() < 700);
        const QImage image = host.grab().toImage();
        const QRgb empty = image.pixel(image.width() / 2, 800);
        QVERIFY2(DsRender::near(empty, Palette::color(Palette::Token::panel)),
                 qPrintable(DsRender::describe(empty, Palette::color(Palette::Token::panel))));
        setAppearance(Appearance::light);
    }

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

    // The text field is as high as a regular button, rounded, with its text kept clear of the edge.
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
        QCOMPARE(field->height(), int(DSButtonStyle{}.look(DSButtonState{}).height));
        QCOMPARE(field->textMargins().left(), TextField::innerPadding);
        QCOMPARE(field->textMargins().right(), TextField::innerPadding);
        // The corner stays clear of the fill (rounded), the middle of the edge is drawn.
        setAppearance(Appearance::light);
        const QImage image = field->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The edge is the accent while the field has the focus (it takes it when shown), else lineStrong.
        const QColor edge =
            Palette::color(field->hasFocus() ? Palette::Token::accent : Palette::Token::lineStrong);
        QVERIFY(!DsRender::near(image.pixel(0, 0), edge, 20));
        const QRgb top = image.pixel(int(field->width() / 2 * ratio), 0);
        QVERIFY2(DsRender::near(top, edge, 12), qPrintable(DsRender::describe(top, edge)));
    }

    // The controls one clicks rather than types in take the focus by Tab only, and the kit's page
    // scroller takes none from a click: a click or a double click on a control in a page, or on the
    // page itself, leaves the keys where they were, also when it opens a menu; a text field keeps a
    // click's focus; Tab reaches the control, which shows its focus ring.
    void clickedControls_leaveTheFocusWhereItWas_data()
    {
        // The control to place and the part of it to click.
        using Make = std::function<std::pair<QWidget*, QWidget*>()>;
        QTest::addColumn<Make>("make");
        QTest::addColumn<bool>("doubleClick");
        const auto alone = [](QWidget* control) { return std::pair{control, control}; };
        const QList<std::pair<const char*, Make>> controls{
            {"button", [=] { return alone(new DSButton(QStringLiteral("Archiver"))); }},
            {"disclosure", [=] { return alone(new Disclosure(QStringLiteral("Détails"))); }},
            {"menu button",
             [=] {
                 auto* button = new DSMenuButton(QStringLiteral("Classer"), std::nullopt,
                                                 DSButtonKind::secondary, false, false);
                 button->menu()->addAction(QStringLiteral("Mettre en attente"));
                 return alone(button);
             }},
            {"split button",
             [] {
                 auto* split = new DSSplitButton(QStringLiteral("Rédiger"), QStringLiteral("sparkles"), true,
                                                 false, QString());
                 return std::pair<QWidget*, QWidget*>{
                     split, Testing::namedChild<QAbstractButton>(split, u"splitMainButton"_qs)};
             }},
            {"pill",
             [] {
                 auto* pill = new DSSplitButton(QStringLiteral("Répondre"), QStringLiteral("sparkles"), false,
                                                true, QString());
                 return std::pair<QWidget*, QWidget*>{
                     pill, Testing::namedChild<QAbstractButton>(pill, u"splitMainButton"_qs)};
             }},
            {"pill's chevron",
             [] {
                 auto* pill = new DSSplitButton(QStringLiteral("Répondre"), QStringLiteral("sparkles"), false,
                                                true, QStringLiteral("type de réponse"));
                 pill->menu()->addAction(QStringLiteral("Accuser réception"));
                 return std::pair<QWidget*, QWidget*>{pill, pill->menuButton()};
             }},
            {"switch", [=] { return alone(new SwitchButton); }},
            {"segmented picker",
             [=] {
                 return alone(new SegmentedPicker({QStringLiteral("Clair"), QStringLiteral("Sombre")}));
             }},
            {"link",
             [=] {
                 auto* link =
                     new LinkButton(QStringLiteral("Ouvrir"), QUrl(QStringLiteral("https://example.org")));
                 link->setOpener([](const QUrl&) { return true; });
                 return alone(link);
             }},
            {"destructive text button",
             [=] { return alone(new DestructiveTextButton(QStringLiteral("Vider le cache"))); }},
            {"stepper",
             [] {
                 auto* stepper = new Stepper;
                 stepper->setRange(0, 10);
                 return std::pair<QWidget*, QWidget*>{stepper, stepper->increaseButton()};
             }},
        };
        for (const auto& [name, make] : controls) {
            QTest::addRow("%s, click", name) << make << false;
            QTest::addRow("%s, double click", name) << make << true;
        }
    }

    void clickedControls_leaveTheFocusWhereItWas()
    {
        using Make = std::function<std::pair<QWidget*, QWidget*>()>;
        QFETCH(Make, make);
        QFETCH(bool, doubleClick);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        column->addWidget(field);
        auto* scroll = new QScrollArea(&window);
        setUpPageScroller(scroll);
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        const auto [control, part] = make();
        row->addWidget(control, 0, Qt::AlignLeft | Qt::AlignTop);
        scroll->setWidget(content);
        column->addWidget(scroll);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(part);
        field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->hasFocus());

        if (doubleClick)
            QTest::mouseDClick(part, Qt::LeftButton);
        else
            QTest::mouseClick(part, Qt::LeftButton);
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Nor does a click on the page beside the control take the keys.
        QTest::mouseClick(scroll->viewport(), Qt::LeftButton, {},
                          QPoint(scroll->viewport()->width() - 5, scroll->viewport()->height() - 5));
        QCOMPARE(QApplication::focusWidget(), field);
        // The field keeps a click's focus: the focus elsewhere in the window, then a click on the field.
        QWidget* stop = part->focusPolicy() == Qt::NoFocus ? control : part;
        stop->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);

        QCOMPARE(stop->focusPolicy(), Qt::TabFocus);
        for (int step = 0; step < 6 && !stop->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(stop->hasFocus());
        QVERIFY(showsFocusRing(stop));
    }

    // An activity indicator turns while it is shown, also when the desktop asks for less motion: what it
    // draws keeps changing.
    void activityIndicator_turnsAlsoWithReduceMotion()
    {
        Theme::instance().setReduceMotion(true);
        const auto restore = qScopeGuard([] { Theme::instance().setReduceMotion(false); });
        QWidget window;
        auto* indicator = new ActivityIndicator(16, &window);
        window.resize(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage first = indicator->grab().toImage();
        QTRY_VERIFY(indicator->grab().toImage() != first);
    }

    // A disclosure is open while checked: a click opens it and reports it, the chevron turns down.
    void disclosure_opensOnClickAndTurnsItsChevron()
    {
        Disclosure disclosure(QStringLiteral("Message original"));
        QSignalSpy toggled(&disclosure, &QAbstractButton::toggled);
        QVERIFY(!disclosure.isChecked());
        const DSButtonStyle small{DSButtonKind::ghost, true};
        QVERIFY(Testing::drawsAsButton(&disclosure, small, QStringLiteral("chevron.right")));
        QTest::mouseClick(&disclosure, Qt::LeftButton);
        QVERIFY(disclosure.isChecked());
        QCOMPARE(toggled.size(), 1);
        QVERIFY(Testing::drawsAsButton(&disclosure, small, QStringLiteral("chevron.down")));
        disclosure.setOpen(false);
        QVERIFY(Testing::drawsAsButton(&disclosure, small, QStringLiteral("chevron.right")));
        QCOMPARE(Disclosure().size(), QSize(24, 24));
    }

    // A page stack is as tall as the page it shows at its width, a wrapping text's lines included, not
    // as its tallest page; focus on the page left moves to the first control of the page shown.
    void pageStack_takesTheShownPagesHeightAndTheFocus()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* stack = new PageStack;
        column->addWidget(stack);
        column->addStretch(1);
        auto* wrapping = new QWidget;
        auto* text = new QVBoxLayout(wrapping);
        text->addWidget(DS::label(QStringLiteral("Un texte assez long pour passer sur plusieurs lignes à "
                                                 "cette largeur, et même sur bien plus que deux."),
                                  Palette::Token::text, Font::body(), LabelTrait::wraps));
        auto* first = new QPushButton(QStringLiteral("Premier"));
        text->addWidget(first);
        auto* small = new QWidget;
        auto* row = new QHBoxLayout(small);
        auto* second = new QPushButton(QStringLiteral("Second"));
        row->addWidget(second);
        stack->addPage(wrapping);
        stack->addPage(small);
        window.resize(200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(stack->currentPage(), wrapping);
        QVERIFY(!small->isVisible());
        QTRY_COMPARE(stack->height(), wrapping->heightForWidth(stack->width()));
        QVERIFY(stack->height() > small->sizeHint().height() + 40);

        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->hasFocus());
        stack->setCurrentPage(small);
        QVERIFY(!wrapping->isVisible());
        QTRY_COMPARE(stack->height(), small->sizeHint().height());
        QVERIFY(second->hasFocus());
    }

    // Back to a page that comes earlier in the focus chain than the page left, whose first control is
    // hidden: the focus goes to its first control that shows (a confirmation cancelled from the keyboard
    // back to launch buttons, one of which is hidden), neither to the hidden one nor past the stack.
    void pageStack_givesTheFocusToTheFirstShownControl()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* stack = new PageStack;
        column->addWidget(stack);
        auto* launch = new QWidget;
        auto* buttons = new QHBoxLayout(launch);
        auto* hidden = new DSButton(QStringLiteral("Raccourci"));
        auto* shown = new DSButton(QStringLiteral("Banc complet"));
        buttons->addWidget(hidden);
        buttons->addWidget(shown);
        auto* confirmation = new QWidget;
        auto* answers = new QHBoxLayout(confirmation);
        auto* cancel = new DSButton(QStringLiteral("Annuler"));
        answers->addWidget(cancel);
        stack->addPage(launch);
        stack->addPage(confirmation);
        // A control after the stack, where the focus of a page that hides would go next.
        column->addWidget(new DSButton(QStringLiteral("Vider le cache")));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        stack->setCurrentPage(confirmation);
        cancel->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cancel->hasFocus());
        hidden->hide();
        stack->setCurrentPage(launch);
        QCOMPARE(QApplication::focusWidget(), shown);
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
};

QTEST_MAIN(ControlsTest)
#include "tst_Controls.moc"
