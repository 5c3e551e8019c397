#include "App/AppDelegate.h"
#include "App/AppInfo.h"
#include "App/AppRelauncher.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Credits/CreditsView.h"
#include "Features/Settings/AdminView.h"
#include "Features/Settings/GeneralSettingsView.h"
#include "Features/Settings/SettingsComponents.h"
#include "Features/Settings/SettingsPanel.h"
#include "Features/Settings/SettingsParts.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Theme.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Corvelle;
using namespace SettingsParts;

namespace {

// The settings sheet open over `window`; a sheet closed is hidden until it goes.
QDialog* settingsSheet(const QWidget* window)
{
    return Testing::shownChild<QDialog>(window, u"settingsSheet"_qs);
}

// The frame drawn around a hosted sheet, in the host's coordinates.
QRect frameRect(const DS::SheetHost* host)
{
    return Testing::namedChild<QWidget>(host, QStringLiteral("sheetFrame"))->geometry();
}

// The main window over a fresh state (settings in memory), with a delegate whose alert and quit are
// recorded, and the relaunch of the settings page going through that delegate and a recording starter.
struct Fixture
{
    InMemoryDefaults defaults;
    std::unique_ptr<AppState> state;
    AppDelegate delegate;
    QStringList alerts;
    int terminations = 0;
    bool startSucceeds = true;
    QStringList started;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(bool adminTools = false)
    {
        if (adminTools)
            defaults.setValue(QStringLiteral("admin.tools.v1"), true);
        state = makeState(defaults);
        delegate.setAlertPresenter(
            [this](const QString& message, const QString&) { alerts.append(message); });
        delegate.setTerminateAction([this] { ++terminations; });
        AppRelauncher::setProcess({&delegate, nullptr, [this](const QString& program, const QStringList&) {
                                       started.append(program);
                                       return startSucceeds;
                                   }});
        window = std::make_unique<MainWindow>(*state, delegate, MainWindow::Options{});
    }
    ~Fixture() { AppRelauncher::setProcess({}); }

    bool showActive()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Opens the settings as the gear or Ctrl+, would, and waits for the sheet.
    SettingsPanel* openSettings()
    {
        state->setShowsSettings(true);
        QDialog* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = settingsSheet(window.get())) != nullptr; },
                             Testing::hangBoundMs) ||
            !QTest::qWaitForWindowExposed(sheet))
            return nullptr;
        return sheet->findChild<SettingsPanel*>();
    }
};

// The panes the panel lists.
SettingsPaneModel* panes(const SettingsPanel* panel)
{
    return qobject_cast<SettingsPaneModel*>(panel->paneList()->model());
}

// The row that lists `pane`, found through the rows' pane role; -1 when it is not listed.
int rowOf(const QAbstractItemModel& model, SettingsPane pane)
{
    const QModelIndexList found =
        model.match(model.index(0, 0), SettingsPaneModel::PaneRole, int(pane), 1, Qt::MatchExactly);
    return found.isEmpty() ? -1 : found.first().row();
}

// Chooses a pane in the panel's list, as a click on its row does.
bool choose(SettingsPanel* panel, SettingsPane pane)
{
    return panes(panel)->activate(rowOf(*panes(panel), pane));
}

} // namespace

class SettingsSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        InterfaceLanguage::apply({QStringLiteral("fr")});
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    void cleanup() { AppDelegate::setTerminationBlocker({}); }

    // The sheet opens on "Général" every time, Escape or the close button lower the flag and close it.
    void sheet_opensOnGeneral_andEscapeOrCloseCloseIt()
    {
        Fixture f;
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        QDialog* sheet = settingsSheet(f.window.get());
        // A sheet drawn inside the main window, which keeps the keyboard: the panel has the focus.
        QVERIFY(!sheet->isWindow());
        QCOMPARE(sheet->window(), f.window.get());
        QCOMPARE(panel->size(), QSize(900, 640));
        QVERIFY(f.window->rect().contains(QRect(panel->mapTo(f.window.get(), QPoint(0, 0)), panel->size())));
        QTRY_VERIFY(QApplication::focusWidget() && panel->isAncestorOf(QApplication::focusWidget()));
        // Its host covers the window: a click beside the panel reaches nothing behind it.
        DS::SheetHost* host = DS::SheetHost::of(sheet);
        QVERIFY(host);
        QCOMPARE(host->geometry(), f.window->rect());
        QCOMPARE(f.window->childAt(QPoint(20, 300)), host);
        QCOMPARE(panes(panel)->pane(), SettingsPane::general);
        QVERIFY(qobject_cast<GeneralSettingsView*>(shownPage(panel)));
        QCOMPARE(rowOf(*panes(panel), SettingsPane::admin), -1);

        QVERIFY(choose(panel, SettingsPane::ai));
        QPointer<QDialog> first = sheet;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.state->showsSettings());
        QTRY_VERIFY(!first);
        QVERIFY(!settingsSheet(f.window.get()));

        panel = f.openSettings();
        QVERIFY(panel);
        QCOMPARE(panes(panel)->pane(), SettingsPane::general);
        QPointer<QDialog> second = settingsSheet(f.window.get());
        QTest::mouseClick(Testing::namedChild<ChromeSymbolButton>(panel, u"settingsCloseButton"_qs),
                          Qt::LeftButton);
        QVERIFY(!f.state->showsSettings());
        QTRY_VERIFY(!second);

        // Any other dismissal (the window manager, Escape reaching the dialog) lowers the flag too.
        QVERIFY(f.openSettings());
        settingsSheet(f.window.get())->reject();
        QVERIFY(!f.state->showsSettings());
    }

    void sheet_withTheFlag_listsTheAdvancedPanes()
    {
        Fixture f(true);
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        QVERIFY(rowOf(*panes(panel), SettingsPane::admin) >= 0);
        QCOMPARE(panel->paneList()->model()->rowCount(), 7);
        // The administration page is built anew each time its pane is chosen, so the benchmark
        // settings waiting for confirmation go with the page left.
        QVERIFY(choose(panel, SettingsPane::admin));
        auto* admin = qobject_cast<AdminView*>(shownPage(panel));
        QVERIFY(admin);
        // Each page owns the model built with it.
        const QPointer<AdminModel> first =
            admin->findChild<AdminModel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(choose(panel, SettingsPane::general));
        QVERIFY(choose(panel, SettingsPane::admin));
        QTRY_VERIFY(!first);
        QVERIFY(qobject_cast<AdminView*>(shownPage(panel)));
        const auto* second = shownPage(panel)->findChild<AdminModel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(second);
        QVERIFY(second->benchStage() != AdminPresentation::BenchStage::confirming);
    }

    void about_showsTheVersionAndOpensThePresentationAgain()
    {
        Fixture f;
        f.state->preferences().setOnboardingCompleted(true);
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        QVERIFY(choose(panel, SettingsPane::about));
        auto* credits = qobject_cast<CreditsView*>(shownPage(panel));
        QVERIFY(credits);
        auto* legal = Testing::namedChild<QLabel>(credits, u"legalLine"_qs);
        QVERIFY(legal->text().endsWith(AppInfo::versionLabel()));
        QVERIFY(legal->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(Testing::namedChild<QWidget>(credits, u"partnerWordmark"_qs)->accessibleName(),
                 QStringLiteral("TORMELIN"));
        QSignalSpy onboarding(f.state.get(), &AppState::showsOnboardingChanged);
        auto* again = Testing::namedChild<DS::DSButton>(credits, u"showPresentationButton"_qs);
        QCOMPARE(again->text(), QStringLiteral("Revoir la présentation"));
        QTest::mouseClick(again, Qt::LeftButton);
        QVERIFY(f.state->showsOnboarding());
        QCOMPARE(onboarding.size(), 1);
        // The button does not close the settings.
        QVERIFY(f.state->showsSettings());
    }

    // A relaunch refused by the quit guard starts no second instance: the guard is asked first.
    void relaunch_refusedByTheGuard_startsNothing()
    {
        Fixture f;
        f.state->preferences().setInterfaceLanguage(QStringLiteral("en"));
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        // A trash run under way (the root view installed its own blocker when it was shown).
        AppDelegate::setTerminationBlocker([] { return true; });
        auto* row = Testing::namedChild<SettingsRow>(shownPage(panel), u"relaunchRow"_qs);
        QVERIFY(row->isVisible());
        QSignalSpy refused(&f.delegate, &AppDelegate::terminationRefused);
        QTest::mouseClick(Testing::namedChild<QWidget>(shownPage(panel), u"relaunchButton"_qs),
                          Qt::LeftButton);
        QVERIFY(f.started.isEmpty());
        QCOMPARE(refused.size(), 1);
        QCOMPARE(f.alerts, QStringList{AppDelegate::alertMessage()});
        QCOMPARE(f.terminations, 0);
        // Rows show a note under one name (the version row has one); the relaunch row has none.
        QCOMPARE(rowNote(Testing::namedChild<SettingsRow>(shownPage(panel), u"versionRow"_qs)),
                 AppInfo::versionLabel());
        QVERIFY(rowNote(row).isEmpty());
    }

    // A relaunch whose new instance does not start keeps this one running and says so on the row.
    void relaunch_whoseNewInstanceFails_keepsRunningAndSaysSo()
    {
        Fixture f;
        f.startSucceeds = false;
        f.state->preferences().setInterfaceLanguage(QStringLiteral("en"));
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        auto* row = Testing::namedChild<SettingsRow>(shownPage(panel), u"relaunchRow"_qs);
        QTest::mouseClick(Testing::namedChild<QWidget>(shownPage(panel), u"relaunchButton"_qs),
                          Qt::LeftButton);
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.terminations, 0);
        QVERIFY(!f.delegate.isTerminating());
        QCOMPARE(rowNote(row), AppRelauncher::failureText());
        QVERIFY(f.window->isVisible());

        // Once the new instance starts, this one quits.
        f.startSucceeds = true;
        QTest::mouseClick(Testing::namedChild<QWidget>(shownPage(panel), u"relaunchButton"_qs),
                          Qt::LeftButton);
        QCOMPARE(f.started, QStringList(2, QCoreApplication::applicationFilePath()));
        QCOMPARE(f.terminations, 1);
    }

    void relaunch_withoutARegisteredProcess_fails()
    {
        AppRelauncher::setProcess({});
        QVERIFY(AppRelauncher::relaunchProcess() == AppRelauncher::Outcome::failed);
    }

    // In a window too small for 900 × 640 (down to the main window's minimum, 720 × 520) the panel
    // takes the room the window leaves, so nothing scrolls sideways and the close button stays in view;
    // it grows back to 900 × 640 with the window.
    void sheet_fitsTheWindowDownToItsMinimumSize()
    {
        Fixture f;
        f.window->resize(f.window->minimumSize());
        QCOMPARE(f.window->minimumSize(), QSize(720, 520));
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        QDialog* sheet = settingsSheet(f.window.get());
        DS::SheetHost* host = DS::SheetHost::of(sheet);
        QVERIFY(host);
        const int margin = DS::SheetHost::windowMargin;
        QTRY_COMPARE(panel->size(), QSize(720 - 2 * margin, 520 - 2 * margin));
        QTRY_COMPARE(frameRect(host).size(), panel->size());
        const QRect close(Testing::namedChild<ChromeSymbolButton>(panel, u"settingsCloseButton"_qs)
                              ->mapTo(f.window.get(), QPoint(0, 0)),
                          Testing::namedChild<ChromeSymbolButton>(panel, u"settingsCloseButton"_qs)->size());
        QVERIFY(frameRect(host).contains(close));
        QVERIFY(shownPage(panel)->width() > 0);
        QVERIFY(shownPage(panel)->geometry().right() < panel->width());
        auto* frame = Testing::namedChild<QScrollArea>(host, u"sheetFrame"_qs);
        QVERIFY(frame);
        // Nothing scrolls sideways (the frame shows or hides its bars once its ranges have settled).
        QTRY_VERIFY(!frame->horizontalScrollBar()->isVisible());
        QCOMPARE(frame->horizontalScrollBar()->maximum(), 0);
        f.window->grab().save(ViewRenders::folder() + QStringLiteral("/settings-sheet-720x520-light.png"));

        f.window->resize(1200, 760);
        QTRY_COMPARE(panel->size(), QSize(900, 640));
        QTRY_COMPARE(frameRect(host).size(), QSize(900, 640));
    }

    void render_eachPageInBothAppearancesAndLanguages_data() { ViewRenders::addAppearanceAndLanguageRows(); }
    void render_eachPageInBothAppearancesAndLanguages()
    {
        QFETCH(DS::Appearance, appearance);
        QFETCH(QString, language);
        InterfaceLanguage::apply({language});
        ViewRenders::setAppearance(appearance);
        Fixture f(true);
        // The other language than the one on screen, so the relaunch row shows; two favourites.
        f.state->preferences().setInterfaceLanguage(language == QStringLiteral("fr") ? QStringLiteral("en")
                                                                                     : QStringLiteral("fr"));
        f.state->preferences().toggleFavorite({QStringLiteral("Travail"), QStringLiteral("INBOX/Clients")});
        f.state->preferences().toggleFavorite({QString(), QStringLiteral("Archives")});
        QVERIFY(f.showActive());
        SettingsPanel* panel = f.openSettings();
        QVERIFY(panel);
        const QString suffix =
            (appearance == DS::Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light")) +
            QLatin1Char('-') + language;
        const auto save = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QImage image = panel->grab().toImage();
            QVERIFY(
                image.save(QStringLiteral("%1/settings-%2-%3.png").arg(ViewRenders::folder(), name, suffix)));
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(900, 640));
            // The panel's own colour below the pages, the background under the pane list.
            const auto near = [](QRgb actual, const QColor& expected) {
                return qAbs(qRed(actual) - expected.red()) <= 3 &&
                       qAbs(qGreen(actual) - expected.green()) <= 3 &&
                       qAbs(qBlue(actual) - expected.blue()) <= 3;
            };
            const qreal ratio = image.devicePixelRatio();
            const QRgb page = image.pixel((QPointF(240, 636) * ratio).toPoint());
            const QColor panelColor = DS::Palette::color(DS::Palette::Token::panel);
            QVERIFY2(near(page, panelColor),
                     qPrintable(QColor(page).name() + QLatin1Char(' ') + panelColor.name()));
            QVERIFY(near(image.pixel((QPointF(4, 636) * ratio).toPoint()),
                         DS::Palette::color(DS::Palette::Token::background)));
        };
        save(QStringLiteral("general"));
        // The sheet over the window it belongs to.
        const QImage inWindow = f.window->grab().toImage();
        QVERIFY(inWindow.save(
            QStringLiteral("%1/settings-sheet-in-window-%2.png").arg(ViewRenders::folder(), suffix)));
        // The content beside the sheet is dimmed.
        QVERIFY(
            QColor(inWindow.pixel((QPointF(20, 400) * inWindow.devicePixelRatio()).toPoint())).lightness() <
            DS::Palette::color(DS::Palette::Token::sidebar).lightness() - 8);
        QVERIFY(choose(panel, SettingsPane::about));
        save(QStringLiteral("about"));
        f.state->setShowsSettings(false);
        InterfaceLanguage::apply({QStringLiteral("fr")});
    }
};

QTEST_MAIN(SettingsSheetTest)
#include "tst_SettingsSheet.moc"
