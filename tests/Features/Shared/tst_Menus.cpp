// The application's style for menus and combo lists: section headers drawn whole, the popup's tint under
// the pointer, where a menu opens in its window or beside its button, and the focus given back after a
// choice. A combo list is rendered in both appearances into $CORVELLE_BINARY_DIR/ds-renders/.
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/MenuStyle.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"
#include "RenderSupport.h"
#include "SampleMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::DS;

namespace {

using DsRender::menuWithSections;
using DsRender::rendersFolder;
using DsRender::setAppearance;

} // namespace

class MenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Font::registerFonts();
        installApplicationStyle();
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
        const QColor panel = Palette::panel();
        image.fill(panel);
        {
            QPainter painter(&image);
            combo.style()->drawControl(QStyle::CE_MenuItem, &item, &painter, &combo);
        }
        const QColor tint = Palette::selected();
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

    // A menu opened at a point (a context menu) is moved up and left to stay inside its window, here
    // (100, 100) to (699, 499) on the screen.
    void menu_keptInsideTheWindow_data()
    {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        QTest::addRow("fits") << QPoint(150, 150) << QSize(200, 200) << QPoint(150, 150);
        QTest::addRow("past the bottom") << QPoint(150, 400) << QSize(200, 200) << QPoint(150, 300);
        QTest::addRow("past the right") << QPoint(650, 150) << QSize(200, 200) << QPoint(500, 150);
        QTest::addRow("taller than the window") << QPoint(150, 450) << QSize(200, 500) << QPoint(150, 100);
    }
    void menu_keptInsideTheWindow()
    {
        QFETCH(QPoint, wanted);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        QWidget window;
        window.setGeometry(100, 100, 600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.mapToGlobal(QPoint(0, 0)), QPoint(100, 100));
        QMenu menu(&window);
        menu.addAction(QStringLiteral("Choix"));
        menu.setFixedSize(size);
        menu.popup(wanted);
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.pos(), placed);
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
        QWidget window;
        window.setGeometry(100, 100, 600, 400);
        auto* button = new QWidget(&window);
        button->setGeometry(anchor.translated(-100, -100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()), anchor);
        QMenu menu(&window);
        menu.addAction(QStringLiteral("Choix"));
        menu.setFixedSize(size);
        // As the kit's menu buttons open theirs: anchored, asked at the button's bottom-left corner.
        MenuStyle::anchorTo(&menu, button);
        menu.popup(button->mapToGlobal(QPoint(0, button->height())));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.pos(), placed);
        QVERIFY(!menu.geometry().intersects(anchor));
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
        QAbstractButton* opener = nullptr; // what the user clicks to open the menu
        QMenu* menu = nullptr;
        if (split) {
            auto* splitButton =
                new DSSplitButton(QStringLiteral("Rédiger avec l'IA"), QStringLiteral("sparkles"), true,
                                  false, QStringLiteral("ton"));
            button = splitButton;
            opener = splitButton->menuButton();
            menu = splitButton->menu();
        } else {
            auto* menuButton =
                new DSMenuButton(QStringLiteral("Classer"), std::nullopt, DSButtonKind::ghost, true, false);
            button = menuButton;
            opener = menuButton;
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

        QTest::mouseClick(opener, Qt::LeftButton);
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
        const QColor edge = Palette::lineStrong();
        const QColor panel = Palette::panel();
        QVERIFY2(
            DsRender::near(at(0, list->height() / 2).rgb(), DsRender::over(edge, panel), 12),
            qPrintable(DsRender::describe(at(0, list->height() / 2).rgb(), DsRender::over(edge, panel))));
        // The rounded corner: the top-left pixel is outside the mask.
        QVERIFY(!list->mask().contains(QPoint(0, 0)));
        QVERIFY(list->mask().contains(QPoint(MenuStyle::radius, MenuStyle::radius)));
        combo->hidePopup();
    }

    // A combo list's rows are the menus' rows (their height), and the list is as wide as its longest
    // entry, from the field's leading edge, however narrow the field; near its window's edge it is moved
    // in to end inside the window, and near the screen's edge to stay on the screen.
    void comboList_menuRowsAsWideAsTheLongestEntry_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<QString>("where");
        QTest::addRow("light") << Appearance::light << QStringLiteral("field");
        QTest::addRow("dark") << Appearance::dark << QStringLiteral("field");
        QTest::addRow("at the window's edge") << Appearance::light << QStringLiteral("window");
        QTest::addRow("at the screen's edge") << Appearance::light << QStringLiteral("screen");
    }

    void comboList_menuRowsAsWideAsTheLongestEntry()
    {
        QFETCH(Appearance, appearance);
        QFETCH(QString, where);
        setAppearance(appearance);
        const auto restore = qScopeGuard([] { setAppearance(Appearance::light); });
        const QString longest = QStringLiteral("claude-sonnet-5-5-20260514-with-a-long-preview-name");
        QWidget window;
        window.resize(500, 300);
        auto* combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("Recommandé"), longest, QStringLiteral("gpt-5.5")});
        combo->resize(140, combo->sizeHint().height());
        combo->move(where == u"field"_qs ? 40 : window.width() - combo->width() - 10, 40);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window.move(where == u"screen"_qs ? screen.right() + 1 - window.width() : screen.left() + 20,
                    screen.top() + 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget* list = combo->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const auto hide = qScopeGuard([combo] { combo->hidePopup(); });

        // A menu's row, in the menus' font.
        QMenu menu(&window);
        QAction* action = menu.addAction(QStringLiteral("Recommandé"));
        menu.popup(window.mapToGlobal(QPoint(10, 200)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const int menuRow = menu.actionGeometry(action).height();
        menu.close();
        QCOMPARE(combo->view()->visualRect(combo->model()->index(0, 0)).height(), menuRow);
        QCOMPARE(combo->view()->visualRect(combo->model()->index(1, 0)).height(), menuRow);

        const QModelIndex longRow = combo->model()->index(1, 0);
        const int needed = combo->view()->sizeHintForIndex(longRow).width();
        QVERIFY(needed > combo->width());
        QVERIFY2(combo->view()->visualRect(longRow).width() >= needed,
                 qPrintable(QStringLiteral("row %1 < entry %2")
                                .arg(combo->view()->visualRect(longRow).width())
                                .arg(needed)));
        const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
        QVERIFY(screen.contains(list->geometry()));
        QVERIFY(inWindow.contains(list->geometry()) || where == u"screen"_qs);
        if (where == u"field"_qs) {
            QCOMPARE(list->geometry().left(), combo->mapToGlobal(QPoint(0, 0)).x());
            QVERIFY(list->grab().save(rendersFolder() + QStringLiteral("/gallery-combo-list-long-") +
                                      DsRender::appearanceName(appearance) + QStringLiteral(".png")));
        } else {
            // The window's frame may leave its inside a little past the screen's edge.
            QCOMPARE(list->geometry().right(), std::min(inWindow.right(), screen.right()));
        }
    }
};

QTEST_MAIN(MenusTest)
#include "tst_Menus.moc"
