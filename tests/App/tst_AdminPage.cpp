#include "App/AdminPage.h"
#include "App/AppState.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Settings/AdminView.h"
#include "Features/Shared/DSButton.h"
#include "support/AwaitTask.h"
#include "support/NamedChild.h"

#include <QTest>

using namespace Corvelle;

// The administration page as the application builds it: over the state's own models and stores.
class AdminPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void page_readsTheApplicationState()
    {
        InMemoryDefaults defaults;
        const std::unique_ptr<AppState> state = makeState(defaults);
        Testing::await(state->ai().saveKeyAsync(QStringLiteral("sk-ant-test"), AIProviderKind::anthropic));
        state->preferences().setAnalysisDailyLimit(40);

        std::unique_ptr<QWidget> page(makeAdminPage(*state));
        auto* admin = qobject_cast<AdminView*>(page.get());
        QVERIFY(admin);
        // Built with the page, which owns it.
        const auto* model = admin->findChild<AdminModel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(model);
        QTRY_COMPARE(model->candidates().size(), 3);
        QVERIFY(model->offersShortcut());
        QCOMPARE(model->analysesTodayRow().value, QStringLiteral("0 / 40"));
        QCOMPARE(model->cachedAnalyses(), 0);
        QCOMPARE(model->phase(), state->bench().phase());
        // The page is not shown: the shortcut is offered when nothing hides it.
        QVERIFY(!Testing::namedChild<DS::DSButton>(admin, u"benchShortcut"_qs)->isHidden());
        QCOMPARE(Testing::namedChild<DS::DSButton>(admin, u"benchFull"_qs)->text(),
                 QStringLiteral("Banc complet (3 réglages)…"));
    }
};

QTEST_MAIN(AdminPageTest)
#include "tst_AdminPage.moc"
