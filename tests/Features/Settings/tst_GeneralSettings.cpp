/*
 * Checks the general settings page end to end: input on the view's controls goes through the model
 * into the preferences store and the stored keys, and changes made in the store or reported to the
 * model come back onto the controls. A test that needs the page builds its own fixture, which
 * wires model and view to recording services, so stored values do not carry over between tests.
 * The fixture is seeded before the store exists and shown before input is sent. Stepping of the
 * limit is also checked directly on the model, without a page.
 */
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Settings/GeneralSettingsModel.h"
#include "Features/Settings/GeneralSettingsView.h"
#include "Features/Settings/SettingsComponents.h"
#include "Features/Settings/SettingsParts.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/SegmentedPicker.h"
#include "Features/Shared/SwitchButton.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <optional>

using namespace Corvelle;
using namespace SettingsParts;
using Outcome = GeneralSettingsModel::RelaunchOutcome;

// Lets QtTest's data tables carry an optional language. The macro specialises a template of Qt's,
// so it has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The only "now" the model is given, so the day under test never depends on the machine's clock.
const QDateTime noon(QDate(2026, 3, 12), QTime(12, 0));

// The page over preferences in memory, a fixed clock, a French screen and recording services.
struct PageFixture
{
    // Declared first because members are destroyed in reverse: the view goes first, then the
    // model, then the store, and last the values the store was built over.
    InMemoryDefaults defaults;
    std::unique_ptr<PreferencesStore> preferences;
    QString display = QStringLiteral("fr");
    // Answers handed out one per relaunch, in order. Once the list is empty, a relaunch counts as
    // successful.
    QList<Outcome> relaunchAnswers;
    int relaunches = 0;
    // Stands in for the updater's own flag. The model reads and writes it through the services,
    // and a test can also flip it behind the model's back.
    bool checks = false;
    int checkNows = 0;
    std::unique_ptr<GeneralSettingsModel> model; // outlives the view
    std::unique_ptr<GeneralSettingsView> view;

    // The services capture `this`, so a fixture must stay where it was built: a copied or moved
    // one would leave the model calling into the old object.
    explicit PageFixture(bool updater = false, const std::function<void(Defaults&)>& seed = {})
    {
        // Seeding comes before the store is built, so the store and the page meet these values as
        // if left by an earlier run, not as changes.
        if (seed)
            seed(defaults);
        preferences = std::make_unique<PreferencesStore>(defaults);
        GeneralSettingsModel::Services services;
        services.relaunch = [this] {
            ++relaunches;
            return relaunchAnswers.isEmpty() ? Outcome::relaunched : relaunchAnswers.takeFirst();
        };
        services.relaunchFailureText = QStringLiteral("Brivane n'a pas pu être relancé.");
        services.hasUpdateController = updater;
        services.automaticallyChecks = [this] { return checks; };
        services.setAutomaticallyChecks = [this](bool value) { checks = value; };
        services.checkForUpdates = [this] { ++checkNows; };
        services.versionLabel = QStringLiteral("V.1.4.2");
        services.now = [] { return noon; };
        // Read at each call rather than copied, so a test may still change `display` after the
        // model is built.
        services.displayLanguage = [this] { return display; };
        model = std::make_unique<GeneralSettingsModel>(*preferences, std::move(services));
        view = std::make_unique<GeneralSettingsView>(model.get());
        view->resize(640, 900);
    }

    // Looks a control up by object name anywhere under the view. It works on a page not yet shown
    // too, as the test of today's count relies on.
    template <typename T> T* find(const QString& name) const
    {
        return Testing::namedChild<T>(view.get(), name);
    }
    QWidget* relaunchRow() const { return find<QWidget>(QStringLiteral("relaunchRow")); }
    // Key clicks and focus need an active window. The wait gives up after a timeout and returns
    // false, so callers wrap it in QVERIFY to stop there.
    bool show()
    {
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }
};

// The order matters: a position in this list is the segment index passed to `showsChoice`, so 0 is
// automatic, 1 light and 2 dark.
const QStringList appearanceLabels{QStringLiteral("Automatique"), QStringLiteral("Clair"),
                                   QStringLiteral("Sombre")};

// Whether `picker` shows the segments `labels` with `chosen` raised: the same pixels as a picker built
// with them (both without the focus ring).
bool showsChoice(DS::SegmentedPicker* picker, const QStringList& labels, int chosen)
{
    auto* reference = new DS::SegmentedPicker(labels);
    reference->choose(chosen);
    // This really takes the focus from the page's picker, so a test that sends keys afterwards has
    // to set it again.
    picker->clearFocus();
    return Testing::drawsAs(picker, reference);
}

} // namespace

class GeneralSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before the other tests. Fixing the light theme keeps the system's
    // appearance from deciding how the pages draw; the theme is one shared instance, separate from
    // each fixture's stored appearance.
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    // An unset optional means "follow the system" and never shows the row, whatever the screen's
    // language. A set code shows it only when it differs: "en" on a French screen does, "fr" does
    // not.
    void relaunchRow_showsForAnotherLanguageThanTheScreens_data()
    {
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("shows");
        QTest::addRow("system, French screen") << std::optional<QString>() << "fr" << false;
        QTest::addRow("system, English screen") << std::optional<QString>() << "en" << false;
        QTest::addRow("fr on French") << std::optional<QString>(QStringLiteral("fr")) << "fr" << false;
        QTest::addRow("en on French") << std::optional<QString>(QStringLiteral("en")) << "fr" << true;
        QTest::addRow("fr on English") << std::optional<QString>(QStringLiteral("fr")) << "en" << true;
        QTest::addRow("en on English") << std::optional<QString>(QStringLiteral("en")) << "en" << false;
    }
    void relaunchRow_showsForAnotherLanguageThanTheScreens()
    {
        QFETCH(std::optional<QString>, language);
        QFETCH(QString, display);
        QFETCH(bool, shows);
        PageFixture f;
        // Both inputs are set after the model was built, so the answer must be worked out from
        // current values, not from those at construction.
        f.display = display;
        f.preferences->setInterfaceLanguage(language);
        QCOMPARE(f.model->showsRelaunchRow(), shows);
    }

    // Picking from the language picker (keyboard, so `activated` fires as for a user) stores the code
    // and shows or hides the relaunch row; "Langue de macOS" never shows it.
    void pickingALanguage_storesItAndTogglesTheRelaunchRow()
    {
        PageFixture f;
        QVERIFY(f.show());
        auto* picker = f.find<QComboBox>(QStringLiteral("languagePicker"));
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), QStringLiteral("Langue de macOS"));
        QCOMPARE(picker->itemText(1), QStringLiteral("Français"));
        QCOMPARE(picker->itemText(2), QStringLiteral("English"));
        QCOMPARE(picker->currentIndex(), 0);
        QVERIFY(!f.relaunchRow()->isVisible());
        // Created after the page is shown, so the four signals expected below are exactly the four
        // key presses.
        QSignalSpy changed(f.preferences.get(), &PreferencesStore::interfaceLanguageChanged);

        picker->setFocus();
        // The index goes 0, 1, 2, 1, 0 over the four presses: French matches the screen and keeps
        // the row hidden, English shows it, and the way back hides it again.
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(f.preferences->interfaceLanguage(), std::optional<QString>(QStringLiteral("fr")));
        QVERIFY(!f.relaunchRow()->isVisible());
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(f.defaults.stringValue(QStringLiteral("interface.language.v1")), QStringLiteral("en"));
        QVERIFY(f.relaunchRow()->isVisible());
        QTest::keyClick(picker, Qt::Key_Up);
        QVERIFY(!f.relaunchRow()->isVisible());
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(f.preferences->interfaceLanguage(), std::nullopt);
        // Following the system is stored as a missing key, so going back to the first entry must
        // remove the code, not write some value for it.
        QVERIFY(!f.defaults.contains(QStringLiteral("interface.language.v1")));
        QVERIFY(!f.relaunchRow()->isVisible());
        QCOMPARE(changed.size(), 4);
    }

    // Building the page over hand-written values outside what its controls offer writes nothing back:
    // the limit is shown as written, the picker shows no language.
    void buildingThePage_writesNothingBack()
    {
        PageFixture f(false, [](Defaults& d) {
            d.setValue(QStringLiteral("analysis.dailyLimit.v1"), qint64(37));
            d.setValue(QStringLiteral("interface.language.v1"), QStringLiteral("de"));
            d.setValue(QStringLiteral("appearance.v1"), QStringLiteral("dark"));
        });
        QVERIFY(f.show());
        // A language code no choice has shows no choice, and offers the relaunch (it is not on screen).
        QCOMPARE(f.find<QComboBox>(QStringLiteral("languagePicker"))->currentIndex(), -1);
        QVERIFY(showsChoice(f.find<DS::SegmentedPicker>(QStringLiteral("appearancePicker")), appearanceLabels,
                            2));
        QCOMPARE(f.find<DS::TokenLabel>(QStringLiteral("dailyLimitValue"))->text(), QStringLiteral("37"));
        // Read from the defaults themselves rather than through the store, so a value corrected
        // and written back while building the page would be caught.
        QCOMPARE(f.defaults.intValue(QStringLiteral("analysis.dailyLimit.v1")), 37);
        QCOMPARE(f.defaults.stringValue(QStringLiteral("interface.language.v1")), QStringLiteral("de"));
        QCOMPARE(f.defaults.stringValue(QStringLiteral("appearance.v1")), QStringLiteral("dark"));
        // Stepping down from below the range is not offered; stepping up enters it.
        QVERIFY(!f.find<QWidget>(QStringLiteral("dailyLimitDecrease"))->isEnabled());
        // 37 + 50 = 87: a step adds to the value as it stands and does not round it to a multiple
        // of 50.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("dailyLimitIncrease")), Qt::LeftButton);
        QCOMPARE(f.preferences->analysisDailyLimit(), 87);
    }

    // An empty `next` means no step is possible in that direction. Results are held within 50 to
    // 2000: 1990 up would be 2040 and stops at 2000, while 2500 down would be 2450, still too
    // high, and also lands on 2000. From 10, one step up gives 60.
    void limitStepper_movesBy50Within50To2000_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("direction");
        QTest::addColumn<std::optional<int>>("next");
        QTest::addRow("up") << 300 << 1 << std::optional<int>(350);
        QTest::addRow("down") << 300 << -1 << std::optional<int>(250);
        QTest::addRow("down to the floor") << 100 << -1 << std::optional<int>(50);
        QTest::addRow("at the floor") << 50 << -1 << std::optional<int>();
        QTest::addRow("up to the ceiling") << 1950 << 1 << std::optional<int>(2000);
        QTest::addRow("at the ceiling") << 2000 << 1 << std::optional<int>();
        QTest::addRow("off the grid, capped") << 1990 << 1 << std::optional<int>(2000);
        QTest::addRow("above, down into the range") << 2500 << -1 << std::optional<int>(2000);
        QTest::addRow("above, no further up") << 2500 << 1 << std::optional<int>();
        QTest::addRow("below, up") << 10 << 1 << std::optional<int>(60);
    }
    void limitStepper_movesBy50Within50To2000()
    {
        QFETCH(int, value);
        QFETCH(int, direction);
        QFETCH(std::optional<int>, next);
        QCOMPARE(GeneralSettingsModel::stepped(value, direction), next);
    }

    void limitStepper_buttonsStopAtTheEnds()
    {
        // Starting at 100 puts the floor one click away: 100 - 50 = 50.
        PageFixture f(false,
                      [](Defaults& d) { d.setValue(QStringLiteral("analysis.dailyLimit.v1"), qint64(100)); });
        QVERIFY(f.show());
        auto* down = f.find<QWidget>(QStringLiteral("dailyLimitDecrease"));
        auto* up = f.find<QWidget>(QStringLiteral("dailyLimitIncrease"));
        auto* value = f.find<DS::TokenLabel>(QStringLiteral("dailyLimitValue"));
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(f.preferences->analysisDailyLimit(), 50);
        QCOMPARE(value->text(), QStringLiteral("50"));
        QVERIFY(!down->isEnabled());
        // A click on the disabled button must change nothing, so the limit stays at 50 instead of
        // reaching 0.
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(f.preferences->analysisDailyLimit(), 50);
        // Set on the store, not through the buttons: the label has to follow, and the up button
        // then steps from this new value, 1950 + 50 = 2000.
        f.preferences->setAnalysisDailyLimit(1950);
        QCOMPARE(value->text(), QStringLiteral("1950"));
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(f.defaults.intValue(QStringLiteral("analysis.dailyLimit.v1")), 2000);
        QVERIFY(!up->isEnabled());
        // The down button was disabled at the floor, so this also checks that leaving an end
        // enables its button again.
        QVERIFY(down->isEnabled());
    }

    void appearancePicker_storesTheChoice()
    {
        PageFixture f;
        QVERIFY(f.show());
        auto* picker = f.find<DS::SegmentedPicker>(QStringLiteral("appearancePicker"));
        QVERIFY(showsChoice(picker, appearanceLabels, 0));
        // Counts one change for the click, one for the key and one for the direct set, hence three
        // at the end.
        QSignalSpy changed(f.preferences.get(), &PreferencesStore::appearanceChanged);
        // The last segment ends the picker's natural width.
        QTest::mouseClick(picker, Qt::LeftButton, {},
                          QPoint(picker->sizeHint().width() - 4, picker->height() / 2));
        QCOMPARE(f.preferences->appearance(), AppAppearance::dark);
        QCOMPARE(f.defaults.stringValue(QStringLiteral("appearance.v1")), QStringLiteral("dark"));
        picker->setFocus();
        // From dark at index 2, one step left lands on light at index 1.
        QTest::keyClick(picker, Qt::Key_Left);
        QCOMPARE(f.preferences->appearance(), AppAppearance::light);
        // A change from elsewhere shows without being written again.
        f.preferences->setAppearance(AppAppearance::automatic);
        QVERIFY(showsChoice(picker, appearanceLabels, 0));
        QCOMPARE(changed.size(), 3);
    }

    void analysedToday_countsOnlyTheDayOfTheClock()
    {
        // The inner lambda keeps its own copy of `day`, as it runs inside the fixture's
        // constructor, after the outer call has returned.
        const auto seed = [](const QString& day) {
            return [day](Defaults& d) {
                d.setValue(QStringLiteral("analysis.countDay.v1"), day);
                d.setValue(QStringLiteral("analysis.count.v1"), qint64(42));
            };
        };
        PageFixture today(false, seed(PreferencesStore::dayKey(noon)));
        QCOMPARE(today.find<DS::TokenLabel>(QStringLiteral("analysesToday"))->text(), QStringLiteral("42"));
        // The same count of 42 stored under the previous day's key must read as 0: a count holds
        // only for the day saved beside it.
        PageFixture yesterday(false, seed(PreferencesStore::dayKey(noon.addDays(-1))));
        QCOMPARE(yesterday.find<DS::TokenLabel>(QStringLiteral("analysesToday"))->text(),
                 QStringLiteral("0"));
    }

    void updates_withoutAController_areDisabled()
    {
        PageFixture f(false);
        QVERIFY(f.show());
        auto* toggle = f.find<DS::SwitchButton>(QStringLiteral("updateSwitch"));
        auto* now = f.find<QWidget>(QStringLiteral("checkNowButton"));
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!now->isEnabled());
        // Off because the recorded flag starts false; being disabled is a separate matter, checked
        // above.
        QVERIFY(!toggle->isChecked());
        auto* version = f.find<SettingsRow>(QStringLiteral("versionRow"));
        QCOMPARE(rowTitle(version), QStringLiteral("Version installée"));
        QCOMPARE(rowNote(version), QStringLiteral("V.1.4.2"));
    }

    void updates_withAController_writeTheFlagAndCheck()
    {
        PageFixture f(true);
        QVERIFY(f.show());
        auto* toggle = f.find<DS::SwitchButton>(QStringLiteral("updateSwitch"));
        QSignalSpy changed(f.model.get(), &GeneralSettingsModel::automaticallyChecksChanged);
        // The click passes from the switch through the model to the setter service, which sets the
        // fixture's flag. The switch and the single signal then show the way back.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(f.checks);
        QVERIFY(toggle->isChecked());
        QCOMPARE(changed.size(), 1);
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("checkNowButton")), Qt::LeftButton);
        QCOMPARE(f.checkNows, 1);
        // The wrapper's flag changed elsewhere.
        f.checks = false;
        // The model has no means of noticing that the flag behind its getter changed, so it must
        // be told before the switch can follow.
        f.model->updaterChanged();
        QVERIFY(!toggle->isChecked());
    }

    void favorites_listTheStoredFoldersAndRemoveThem()
    {
        PageFixture f;
        QVERIFY(f.show());
        QVERIFY(f.find<SettingsNote>(QStringLiteral("noFavoritesNote")));
        f.preferences->toggleFavorite({QStringLiteral("Travail"), QStringLiteral("INBOX/Clients")});
        f.preferences->toggleFavorite({QString(), QStringLiteral("Archives")});
        // The rows may be rebuilt later, from the event loop, so the count is retried until it
        // settles. The row pointers are fetched only after that.
        QTRY_COMPARE(Testing::namedChildren<SettingsRow>(f.view.get(), u"favoriteRow"_qs).size(), 2);
        QTRY_VERIFY(Testing::absent(f.view.get(), u"noFavoritesNote"_qs));
        const QList<SettingsRow*> rows = Testing::namedChildren<SettingsRow>(f.view.get(), u"favoriteRow"_qs);
        QCOMPARE(rowTitle(rows.at(0)), QStringLiteral("INBOX/Clients"));
        QCOMPARE(rowNote(rows.at(0)), QStringLiteral("Travail"));
        QCOMPARE(rowTitle(rows.at(1)), QStringLiteral("Archives"));
        // A folder whose first field is empty has no name to show there, so its note reads "Sur
        // mon Mac" instead.
        QCOMPARE(rowNote(rows.at(1)), QStringLiteral("Sur mon Mac"));
        QCOMPARE(
            Testing::namedChild<QAbstractButton>(rows.at(1), u"removeFavoriteButton"_qs)->accessibleName(),
            QStringLiteral("Retirer Archives des favoris"));

        QTest::mouseClick(Testing::namedChild<QAbstractButton>(rows.at(0), u"removeFavoriteButton"_qs),
                          Qt::LeftButton);
        // The store is checked at once, since the click changes it directly; only the widgets need
        // the retries that follow.
        QCOMPARE(f.preferences->favoriteFolders(),
                 (QList<FolderChoice>{{QString(), QStringLiteral("Archives")}}));
        QTRY_COMPARE(Testing::namedChildren<SettingsRow>(f.view.get(), u"favoriteRow"_qs).size(), 1);
        // The button is looked up afresh, because the earlier row pointers may no longer be valid
        // once the list has changed.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(f.view.get(), u"removeFavoriteButton"_qs),
                          Qt::LeftButton);
        QVERIFY(f.preferences->favoriteFolders().isEmpty());
        QTRY_COMPARE(Testing::namedChildren<SettingsNote>(f.view.get(), u"noFavoritesNote"_qs).size(), 1);
        QTRY_VERIFY(Testing::absent(f.view.get(), u"favoriteRow"_qs));
    }

    // "Relancer Brivane": a refused relaunch (the quit guard's alert said why) leaves the row as it
    // was; a relaunch whose new instance did not start says so on the row; a later refusal clears it.
    void relaunch_saysWhenItFailed()
    {
        PageFixture f;
        // One answer for each of the three clicks below, taken in this order.
        f.relaunchAnswers = {Outcome::refused, Outcome::failed, Outcome::refused};
        // English on the fixture's French screen is what makes the relaunch row visible.
        f.preferences->setInterfaceLanguage(QStringLiteral("en"));
        QVERIFY(f.show());
        auto* row = qobject_cast<SettingsRow*>(f.relaunchRow());
        QVERIFY(row->isVisible());
        QCOMPARE(rowTitle(row), QStringLiteral("Appliquée au prochain lancement."));
        QSignalSpy errors(f.model.get(), &GeneralSettingsModel::relaunchErrorChanged);
        auto* button = f.find<DS::DSButton>(QStringLiteral("relaunchButton"));
        QCOMPARE(button->text(), QStringLiteral("Relancer Brivane"));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.relaunches, 1);
        QVERIFY(rowNote(row).isEmpty());
        // The service was called, yet a refusal with no earlier error to clear changes nothing, so
        // no signal is due.
        QCOMPARE(errors.size(), 0);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.relaunches, 2);
        // The note is the text given to the services, shown only for the failed outcome.
        QCOMPARE(rowNote(row), QStringLiteral("Brivane n'a pas pu être relancé."));
        QCOMPARE(errors.size(), 1);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(rowNote(row).isEmpty());
        // Setting the error was one change and clearing it the second; the first refusal added
        // none.
        QCOMPARE(errors.size(), 2);
    }
};

// Supplies `main` with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(GeneralSettingsTest)
#include "tst_GeneralSettings.moc"
