#include "App/AISettingsPage.h"
#include "App/AppState.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Settings/AISettingsView.h"
#include "Features/Settings/ProviderSection.h"
#include "Features/Shared/DSButton.h"
#include "support/AwaitTask.h"
#include "support/NamedChild.h"

#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Corvelle;

// The page the settings panel shows as "IA", over the application state's own services.
class TestAISettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void page_worksOnTheStatesServices()
    {
        InMemoryDefaults defaults;
        std::unique_ptr<AppState> state = makeState(defaults);
        std::unique_ptr<QWidget> page(makeAISettingsPage(*state));
        auto* view = qobject_cast<AISettingsView*>(page.get());
        QVERIFY(view);
        page->show();

        auto* section = Testing::namedChild<ProviderSection>(view, u"providerSection.anthropic"_qs);
        QTRY_VERIFY(!section->model()->showsActivity()); // once the key store said what it holds
        QTest::keyClicks(Testing::namedChild<QLineEdit>(section, u"keyField"_qs), QStringLiteral("sk-ant"));
        Testing::namedChild<DS::DSButton>(section, u"saveKeyButton"_qs)->click();
        auto* apply = Testing::namedChild<DS::DSButton>(view, u"applyRecommended.anthropic"_qs);
        QTRY_VERIFY(apply->isEnabled());
        QVERIFY(Testing::await(state->ai().hasKeyAsync(AIProviderKind::anthropic)));
        apply->click();
        QCOMPARE(state->preferences().ai()->model(AISettingsStore::Task::writing),
                 std::optional<QString>(QStringLiteral("claude-sonnet-5-5")));
        QCOMPARE(defaults.value(QStringLiteral("ai.defaultProvider")).toString(),
                 QStringLiteral("anthropic"));
    }
};

QTEST_MAIN(TestAISettingsPage)
#include "tst_AISettingsPage.moc"
