#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Theme.h"
#include "RenderSupport.h"
#include "support/NamedChild.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace Corvelle;
using Corvelle::DS::SheetHost;

namespace {

// The frame drawn around a hosted sheet, in the host's coordinates.
QRect frameRect(const SheetHost* host)
{
    return Testing::namedChild<QWidget>(host, QStringLiteral("sheetFrame"))->geometry();
}

// A window with a menu shortcut (Ctrl+K) and a window shortcut (Ctrl+J) behind its sheets, a command
// of the whole application (Ctrl+Q, in a menu of its own), each counting how often it fired, and a
// field of its own that could take the focus.
struct Window
{
    QMainWindow window;
    QLineEdit* behind = new QLineEdit;
    QMenu* applicationMenu = nullptr;
    QMenu* fileMenu = nullptr;
    int menuFired = 0;
    int windowFired = 0;
    int applicationFired = 0;

    Window()
    {
        applicationMenu = window.menuBar()->addMenu(QStringLiteral("Brivane"));
        QAction* quit = applicationMenu->addAction(QStringLiteral("Quitter"));
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        quit->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(quit, &QAction::triggered, [this] { ++applicationFired; });
        fileMenu = window.menuBar()->addMenu(QStringLiteral("Fichier"));
        QMenu* menu = fileMenu;
        QAction* action = menu->addAction(QStringLiteral("Chercher"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        QObject::connect(action, &QAction::triggered, [this] { ++menuFired; });
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(behind);
        layout->addStretch(1);
        window.setCentralWidget(content);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), content);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++windowFired; });
        window.resize(800, 600);
    }

    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// A small sheet: two fields, two buttons and a Ctrl+Return shortcut of its own.
struct Sheet
{
    QDialog* dialog = new QDialog;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    int ownShortcutFired = 0;

    explicit Sheet(int width = 420)
    {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFixedWidth(width);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(
            new DS::DSButton(QStringLiteral("Annuler"), DS::DSButtonStyle{DS::DSButtonKind::secondary}));
        layout->addWidget(
            new DS::DSButton(QStringLiteral("Valider"), DS::DSButtonStyle{DS::DSButtonKind::primary}));
        auto* own = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), dialog);
        QObject::connect(own, &QShortcut::activated, [this] { ++ownShortcutFired; });
    }
};

bool focusInside(const QWidget* sheet)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && sheet->isAncestorOf(focus);
}

} // namespace

class SheetHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DS::Font::registerFonts(); }

    // The sheet is drawn inside its window: the content dimmed, the frame centred with an edge in the
    // strong line colour, and a click beside the sheet reaching nothing behind it.
    void present_drawsTheSheetInsideItsWindowDimmedWithAnEdge_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void present_drawsTheSheetInsideItsWindowDimmedWithAnEdge()
    {
        QFETCH(DS::Appearance, appearance);
        DsRender::setAppearance(appearance);
        Window w;
        QVERIFY(w.showActive());
        Sheet s;
        SheetHost* host = SheetHost::present(s.dialog, w.behind);
        QVERIFY(host);
        QCOMPARE(SheetHost::of(s.dialog), host);
        QVERIFY(!s.dialog->isWindow());
        QCOMPARE(s.dialog->window(), &w.window);
        QCOMPARE(s.dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(host->geometry(), w.window.rect());
        const QRect frame = frameRect(host);
        QCOMPARE(frame.width(), 420);
        QCOMPARE(frame.center().x(), w.window.rect().center().x());
        QVERIFY(w.window.rect().adjusted(16, 16, -16, -16).contains(frame));
        QCOMPARE(w.window.childAt(QPoint(8, 300)), host);

        QCoreApplication::processEvents();
        const QImage image = w.window.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](int x, int y) { return image.pixel((QPointF(x, y) * ratio).toPoint()); };
        QVERIFY(image.save(DsRender::rendersFolder() + QStringLiteral("/sheet-host-") +
                           DsRender::appearanceName(appearance) + QStringLiteral(".png")));
        // Dimmed content beside the sheet.
        const QColor background = DS::Palette::color(DS::Palette::Token::background);
        QVERIFY(QColor(at(8, 300)).lightness() < background.lightness() - 20 ||
                QColor(at(8, 300)).lightness() < 16);
        // The edge on the left side, halfway down, in the strong line colour.
        const QColor edge = DS::Palette::color(DS::Palette::Token::lineStrong);
        QVERIFY2(DsRender::near(at(frame.left(), frame.center().y()), edge, 6),
                 qPrintable(DsRender::describe(at(frame.left(), frame.center().y()), edge)));
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    // Focus lands in the sheet and Tab cycles inside it; the window's own shortcuts and menus are off
    // behind it, also while the focus is nowhere, while the sheet's own shortcut and the application's
    // commands work; closing gives everything back and the focus returns where it was.
    void keys_stayWithTheSheetUntilItCloses()
    {
        Window w;
        QVERIFY(w.showActive());
        w.behind->setFocus();
        Sheet s;
        QPointer<SheetHost> host = SheetHost::present(s.dialog, w.behind);
        QTRY_VERIFY(focusInside(s.dialog));
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(focusInside(s.dialog), qPrintable(QString::number(i)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(focusInside(s.dialog));
        // Focus taken away to the content behind comes back.
        w.behind->setFocus();
        QTRY_VERIFY(focusInside(s.dialog));

        QVERIFY(w.window.menuBar()->isEnabled());
        QVERIFY(w.applicationMenu->menuAction()->isEnabled());
        QVERIFY(!w.fileMenu->menuAction()->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(w.menuFired, 0);
        QCOMPARE(w.windowFired, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(s.ownShortcutFired, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w.applicationFired, 1);

        // The focused control replaced (the focus is nowhere): the window's keys stay off, and the focus
        // comes back inside.
        QWidget* focused = QApplication::focusWidget();
        focused->clearFocus();
        QVERIFY(!QApplication::focusWidget());
        QTest::keyClick(&w.window, Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(&w.window, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w.windowFired, 0);
        QCOMPARE(w.menuFired, 0);
        QTRY_VERIFY(focusInside(s.dialog));

        QSignalSpy rejected(s.dialog, &QDialog::rejected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(rejected.size(), 1);
        QTRY_VERIFY(!host);
        QCOMPARE(QApplication::focusWidget(), w.behind);
        QVERIFY(w.fileMenu->menuAction()->isEnabled());
        QTest::keyClick(w.behind, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(w.behind, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(w.menuFired, 1);
        QCOMPARE(w.windowFired, 1);
    }

    // A sheet stacked over another has the keys; when it closes the one below takes them again, and
    // the window's menus come back only with the last one.
    void stackedSheets_passTheKeysBackDown()
    {
        Window w;
        QVERIFY(w.showActive());
        Sheet lower;
        Sheet upper(300);
        QPointer<SheetHost> below = SheetHost::present(lower.dialog, &w.window);
        QPointer<SheetHost> above = SheetHost::present(upper.dialog, &w.window);
        // The newest is the topmost over the window (the last of its children): it has the keys.
        QCOMPARE(w.window.findChildren<SheetHost*>(Qt::FindDirectChildrenOnly),
                 (QList<SheetHost*>{below, above}));
        QTRY_VERIFY(focusInside(upper.dialog));
        upper.dialog->reject();
        QTRY_VERIFY(!above);
        QVERIFY(!w.fileMenu->menuAction()->isEnabled());
        QTRY_VERIFY(focusInside(lower.dialog));
        lower.dialog->accept();
        QTRY_VERIFY(!below);
        QVERIFY(w.fileMenu->menuAction()->isEnabled());
    }

    // The focus may go back to a control only while the user can still reach it: shown, enabled and
    // focusable in the same window, and not behind a sheet (inside the topmost one is fine).
    void canTakeFocusBack_onlyWhileTheControlIsReachable_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("expected");
        QTest::addRow("unchanged") << QString() << true;
        QTest::addRow("gone") << QStringLiteral("gone") << false;
        QTest::addRow("hidden") << QStringLiteral("hide") << false;
        QTest::addRow("disabled") << QStringLiteral("disable") << false;
        QTest::addRow("not focusable") << QStringLiteral("noFocus") << false;
        QTest::addRow("in another window") << QStringLiteral("move") << false;
        QTest::addRow("behind a sheet") << QStringLiteral("sheet") << false;
        QTest::addRow("inside the topmost sheet") << QStringLiteral("inSheet") << true;
        QTest::addRow("inside a sheet under another") << QStringLiteral("inLowerSheet") << false;
    }

    void canTakeFocusBack_onlyWhileTheControlIsReachable()
    {
        QFETCH(QString, change);
        QFETCH(bool, expected);
        Window w;
        QVERIFY(w.showActive());
        QWidget elsewhere;
        Sheet lower;
        Sheet upper(300);
        QPointer<SheetHost> lowerHost;
        QPointer<SheetHost> upperHost;
        // "in…" rows look at a field of the (lower) sheet; the others at the window's own field.
        const bool inSheet = change.startsWith(QStringLiteral("in"));
        if (inSheet || change == QStringLiteral("sheet"))
            lowerHost = SheetHost::present(lower.dialog, &w.window);
        if (change == QStringLiteral("inLowerSheet"))
            upperHost = SheetHost::present(upper.dialog, &w.window);
        QWidget* control = inSheet ? lower.first : w.behind;
        if (change == QStringLiteral("gone"))
            control = nullptr;
        else if (change == QStringLiteral("hide"))
            control->hide();
        else if (change == QStringLiteral("disable"))
            control->setEnabled(false);
        else if (change == QStringLiteral("noFocus"))
            control->setFocusPolicy(Qt::NoFocus);
        else if (change == QStringLiteral("move")) {
            control->setParent(&elsewhere);
            elsewhere.show();
        }
        QTRY_VERIFY(!control || control->isVisible() || change == QStringLiteral("hide"));

        QCOMPARE(DS::canTakeFocusBack(control, &w.window), expected);

        for (auto [host, sheet] : {std::pair(upperHost, &upper), std::pair(lowerHost, &lower)}) {
            if (host) {
                sheet->dialog->reject();
                QTRY_VERIFY(!host);
            }
        }
    }

    // The frame follows the sheet's size within the window: a sheet that grows or shrinks is refitted,
    // and a sheet taller than the window scrolls inside a frame that fits.
    void frame_followsTheSheetWithinTheWindow()
    {
        Window w;
        QVERIFY(w.showActive());
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFixedSize(400, 200);
        SheetHost* host = SheetHost::present(dialog, &w.window);
        QCOMPARE(frameRect(host).size(), QSize(400, 200));
        dialog->setFixedSize(400, 320);
        QTRY_COMPARE(frameRect(host).size(), QSize(400, 320));
        dialog->setFixedSize(400, 150);
        QTRY_COMPARE(frameRect(host).size(), QSize(400, 150));
        // Taller than the window: the frame keeps the margin and the sheet keeps its size.
        dialog->setFixedSize(400, 900);
        QTRY_COMPARE(frameRect(host).height(), w.window.height() - 2 * SheetHost::windowMargin);
        QCOMPARE(dialog->height(), 900);
        // The window's resizing moves the frame with it.
        w.window.resize(900, 700);
        QTRY_COMPARE(host->geometry(), w.window.rect());
        QCOMPARE(frameRect(host).height(), 700 - 2 * SheetHost::windowMargin);
        dialog->reject();
    }

    // One binding keeps a sheet open while its condition holds: raised builds and presents a fresh
    // sheet, the sheet's own way out lowers the condition, the condition lowered closes it, and a sheet
    // no longer the one wanted is replaced.
    void binding_keepsOneSheetWhileTheConditionHolds()
    {
        Window w;
        QVERIFY(w.showActive());
        bool wanted = false;
        int request = 1;
        int lowered = 0;
        QList<QPointer<QDialog>> sheets; // every sheet built, oldest first
        // The built sheets still shown; the binding keeps at most one open.
        const auto shown = [&] {
            QList<QDialog*> open;
            for (const QPointer<QDialog>& sheet : sheets) {
                if (sheet && sheet->isVisible())
                    open.append(sheet);
            }
            return open;
        };
        DS::SheetBinding::Setup setup;
        setup.wanted = [&] { return wanted; };
        setup.build = [&](QWidget* window) {
            auto* dialog = new QDialog(window);
            dialog->setProperty("request", request);
            dialog->setFixedSize(200, 100);
            sheets.append(dialog);
            return dialog;
        };
        setup.lower = [&] {
            ++lowered;
            wanted = false;
        };
        setup.stillWanted = [&](QDialog* open) { return open->property("request").toInt() == request; };
        auto* binding = new DS::SheetBinding(w.behind, setup);

        binding->sync();
        QVERIFY(sheets.isEmpty());
        wanted = true;
        binding->sync();
        QCOMPARE(sheets.size(), 1);
        QPointer<QDialog> first = sheets.last();
        QCOMPARE(shown(), QList<QDialog*>{first});
        QVERIFY(SheetHost::of(first));
        binding->sync();
        QCOMPARE(sheets.size(), 1);

        request = 2;
        binding->sync();
        QPointer<QDialog> second = sheets.last();
        QVERIFY(second != first);
        QCOMPARE(shown(), QList<QDialog*>{second});
        QTRY_VERIFY(!first);
        QCOMPARE(lowered, 0);

        second->reject();
        QCOMPARE(lowered, 1);
        QVERIFY(shown().isEmpty());
        QTRY_VERIFY(!second);

        wanted = true;
        binding->sync();
        QPointer<QDialog> third = sheets.last();
        QCOMPARE(shown(), QList<QDialog*>{third});
        wanted = false;
        binding->sync();
        QVERIFY(shown().isEmpty());
        QTRY_VERIFY(!third);
        QCOMPARE(lowered, 1);
        QCOMPARE(sheets.size(), 3);
    }
};

QTEST_MAIN(SheetHostTest)
#include "tst_SheetHost.moc"
