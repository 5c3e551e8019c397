#include "AdminFixtures.h"
#include "support/FlakySecretStore.h"
#include "support/HeldSecretStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using namespace AdminFixtures;
using Stage = AdminPresentation::BenchStage;

namespace {

constexpr int kRunDeadlineMs = 60000;

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

bool waitForRun(QSignalSpy& finished)
{
    return !finished.isEmpty() || finished.wait(kRunDeadlineMs);
}

// Whether the first setting of the run has taken at least `cases` cases.
bool firstSettingHasTaken(const AdminModel& model, int cases)
{
    const QList<BenchResult> results = model.results();
    return !results.isEmpty() && results.first().cases.size() >= cases;
}

FlowAnalysis analysis(const QString& summary)
{
    FlowAnalysis a;
    a.nature = MailNature::invoice;
    a.action = ExpectedAction::verify;
    a.urgency = Urgency::planned;
    a.reason = {QStringLiteral("Facture."), QString()};
    a.summary = summary;
    return a;
}

} // namespace

class AdminModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The candidates follow the keys that can be read; the shortcut needs an Anthropic key, an empty
    // one included; a keychain that cannot be read counts as holding nothing.
    void keys_decideTheLaunchButtons_data()
    {
        QTest::addColumn<bool>("openAI");
        QTest::addColumn<bool>("anthropic");
        QTest::addColumn<int>("candidates");
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<int>("stage");
        QTest::addRow("both keys") << true << true << 10 << true << int(Stage::ready);
        QTest::addRow("Anthropic only") << false << true << 3 << true << int(Stage::ready);
        QTest::addRow("OpenAI only") << true << false << 7 << false << int(Stage::ready);
        QTest::addRow("no key") << false << false << 0 << false << int(Stage::noKey);
    }
    void keys_decideTheLaunchButtons()
    {
        QFETCH(bool, openAI);
        QFETCH(bool, anthropic);
        QFETCH(int, candidates);
        QFETCH(bool, shortcut);
        QFETCH(int, stage);
        Harness h(openAI, anthropic);
        AdminModel model(h.ctx());
        // The page asks the cache for its key once it has taken the vendors' keys, and nothing else
        // asks this fresh cache: the cache's answer says that the page has read its keys, none included.
        QTRY_VERIFY(h.cache->isReady());
        QCOMPARE(model.candidates().size(), candidates);
        QCOMPARE(model.offersShortcut(), shortcut);
        QCOMPARE(int(model.benchStage()), stage);

        // Without the shortcut offered, asking for it changes nothing.
        model.proposeShortcut();
        QCOMPARE(model.benchStage() == Stage::confirming, shortcut);
        if (candidates == 7)
            QCOMPARE(ClassificationBench::maxCalls(model.candidates()), 224);
    }

    void keys_emptyAnthropicKeyCountsUnreadableKeychainDoesNot()
    {
        Harness empty(false, false);
        empty.secrets->save(QString(), QStringLiteral("apikey.anthropic"));
        AdminModel withEmpty(empty.ctx());
        QTRY_VERIFY(empty.cache->isReady()); // asked once the page has taken the vendors' keys
        QVERIFY(withEmpty.offersShortcut());
        QCOMPARE(withEmpty.candidates().size(), 3);

        auto flaky = std::make_shared<Testing::FlakySecretStore>();
        Harness broken(true, true, flaky);
        flaky->failReads = true;
        AdminModel unreadable(broken.ctx());
        QTRY_VERIFY(broken.cache->isReady()); // its read failed too: a failure is an answer
        QVERIFY(!unreadable.offersShortcut());
        QVERIFY(unreadable.candidates().isEmpty());
        QCOMPARE(unreadable.benchStage(), Stage::noKey);
    }

    // The keys are read on the key store's thread as the page is built: the page is there at once,
    // with no candidate, while the keyring is asked (an unlock prompt), and the launch buttons come
    // with the answer.
    void keys_areReadOffTheWindowsThread()
    {
        auto held = std::make_shared<Testing::HeldSecretStore>();
        held->inner().save(QStringLiteral("sk-ant-test"), QStringLiteral("apikey.anthropic"));
        const Testing::LetThroughLater rescue(held);
        Harness h(false, false, held);
        AdminModel model(h.ctx());
        QSignalSpy stages(&model, &AdminModel::benchStageChanged);
        QVERIFY(model.candidates().isEmpty());
        QCOMPARE(model.benchStage(), Stage::noKey);
        QTRY_COMPARE(held->started.load(), 1);
        QVERIFY(!held->ranOnTheMainThread);

        held->letThrough();
        QTRY_COMPARE(stages.size(), 1);
        QCOMPARE(model.benchStage(), Stage::ready);
        QCOMPARE(model.candidates().size(), 3);
        QVERIFY(model.offersShortcut());
        QVERIFY(!held->ranOnTheMainThread);
    }

    // Launch → confirmation → "Annuler" leaves no trace and sends nothing; the confirmation announces
    // what the run would send.
    void confirmation_isDroppedWithoutSending()
    {
        Harness h;
        AdminModel model(h.ctx());
        // The page offers a run only once it has read the keys.
        QTRY_COMPARE(model.benchStage(), Stage::ready);
        QSignalSpy stages(&model, &AdminModel::benchStageChanged);

        model.proposeShortcut();
        QCOMPARE(model.benchStage(), Stage::confirming);
        QCOMPARE(model.confirmation(), AdminPresentation::confirmation(
                                           QList<AnalysisConfig>{ClassificationBench::haikuShortcut()}));
        QCOMPARE(model.confirmation().calls, QStringLiteral("28 au plus (un par message et par réglage)"));
        QCOMPARE(model.confirmation().sendTitle, QStringLiteral("Envoyer 28 appels"));
        QCOMPARE(model.confirmation().recipients, QStringLiteral("Anthropic · claude-haiku-5-5"));
        // A second launch while confirming is ignored.
        model.proposeFullBench();
        QCOMPARE(model.confirmation().sendTitle, QStringLiteral("Envoyer 28 appels"));

        model.dismissConfirmation();
        QCOMPARE(model.benchStage(), Stage::ready);
        QCOMPARE(stages.size(), 2);

        model.proposeFullBench();
        QCOMPARE(model.confirmation(), AdminPresentation::confirmation(model.candidates()));
        QCOMPARE(model.confirmation().sendTitle, QStringLiteral("Envoyer 336 appels"));
        QCOMPARE(model.confirmation().recipients.count(QLatin1Char('\n')), 8);
        QCOMPARE(model.confirmation().cost,
                 AdminPresentation::dollars(ClassificationBench::estimatedCost(model.candidates())));
        model.dismissConfirmation();

        // A run starts at once when confirmed (its phase goes to running before confirm() returns):
        // none started, so nothing was or will be sent.
        QCOMPARE(h.bench->phase(), ClassificationBench::Phase::idle());
        QVERIFY(h.server.received.isEmpty());
    }

    // The full benchmark through the confirmation: 10 settings × 28 cases, as many calls as announced,
    // progress to the end and one block per setting.
    void fullBench_runsEverySettingOverTheReferenceSet()
    {
        Harness h;
        AdminModel model(h.ctx());
        // The page offers a run only once it has read the keys.
        QTRY_COMPARE(model.benchStage(), Stage::ready);
        QList<Stage> stages;
        connect(&model, &AdminModel::benchStageChanged, this, [&] { stages.append(model.benchStage()); });
        QSignalSpy progress(&model, &AdminModel::progressChanged);
        QSignalSpy finished(h.bench, &ClassificationBench::runFinished);

        model.proposeFullBench();
        const int announced = ClassificationBench::maxCalls(model.candidates());
        QCOMPARE(model.confirmation().sendTitle, QStringLiteral("Envoyer %1 appels").arg(announced));
        model.confirm();
        QCOMPARE(model.benchStage(), Stage::running);
        QVERIFY(waitForRun(finished));

        QCOMPARE(announced, 336);
        QCOMPARE(h.server.received.size(), announced);
        QCOMPARE(model.benchStage(), Stage::ready);
        QCOMPARE(stages, (QList<Stage>{Stage::confirming, Stage::running, Stage::ready}));
        // Running from 0 to 280 one case at a time, then finished.
        QCOMPARE(progress.size(), 282);
        QCOMPARE(model.phase(), ClassificationBench::Phase::finished());

        const QList<BenchResult> results = model.results();
        QCOMPARE(results.size(), 10);
        for (qsizetype i = 0; i < results.size(); ++i) {
            QCOMPARE(results[i].config, model.candidates()[i]);
            const AdminPresentation::ResultBlock block = AdminPresentation::resultBlock(results[i]);
            QCOMPARE(block.cases.size(), 28);
            // Every message read as an urgent incident: twenty false alarms.
            QCOMPARE(block.verdict, std::optional(QStringLiteral("Insuffisant")));
            QVERIFY(
                block.counters.startsWith(QStringLiteral("Catégorie 6/28 · priorité 8/28 · urgences 8/8 · "
                                                         "fausses alertes 20 · échecs 0")));
            QVERIFY(block.cacheCheck && block.cacheCheck->startsWith(QStringLiteral("Cache : 28/28")));
        }
    }

    // "Arrêter" midway: nothing more is sent, the messages under way count neither as taken nor as
    // failed, and the stopped settings get no verdict.
    void stop_midwayGivesNoVerdictAndNoFailure()
    {
        Harness h;
        LoopbackHttpServer::Route slow;
        slow.delayMs = 25;
        h.answerBoth(slow, QStringLiteral("incident"), QStringLiteral("now"));
        AdminModel model(h.ctx());
        // The page offers a run only once it has read the keys.
        QTRY_COMPARE(model.benchStage(), Stage::ready);
        QSignalSpy finished(h.bench, &ClassificationBench::runFinished);

        model.proposeFullBench();
        model.confirm();
        QCOMPARE(model.benchStage(), Stage::running);
        QTRY_VERIFY_WITH_TIMEOUT(firstSettingHasTaken(model, 3), kRunDeadlineMs);
        model.stop();
        // The run ends once every setting has stopped: none sends anything after this.
        QVERIFY(waitForRun(finished));
        const qsizetype sentAtEnd = h.server.received.size();

        QCOMPARE(model.benchStage(), Stage::ready);
        int answeredCalls = 0;
        for (const BenchResult& r : model.results()) {
            QVERIFY(r.total < 28);
            QCOMPARE(r.total, r.cases.size());
            QCOMPARE(r.failures, 0);
            const AdminPresentation::ResultBlock block = AdminPresentation::resultBlock(r);
            QCOMPARE(block.verdict, std::nullopt);
            QVERIFY(block.errors.isEmpty());
            QVERIFY(block.counters.contains(QStringLiteral("échecs 0")));
            answeredCalls += int(r.usages.size()); // a second opinion is a call of its own
        }
        // Only the cases under way when it stopped went unrecorded: one call per setting, two for the
        // two settings with a second opinion (the first answer of a case stopped during its second
        // opinion is not recorded either).
        QVERIFY2(sentAtEnd >= answeredCalls && sentAtEnd <= answeredCalls + 12,
                 qPrintable(QStringLiteral("%1 sent, %2 answered").arg(sentAtEnd).arg(answeredCalls)));
    }

    // The run belongs to the bench: a page closed during it stops nothing, and a new page shows the
    // run where it stands.
    void run_outlivesThePage()
    {
        Harness h;
        QSignalSpy finished(h.bench, &ClassificationBench::runFinished);
        auto model = std::make_unique<AdminModel>(h.ctx());
        // The page offers a run only once it has read the keys.
        QTRY_COMPARE(model->benchStage(), Stage::ready);
        model->proposeShortcut();
        model->confirm();
        QCOMPARE(model->benchStage(), Stage::running);
        QTRY_VERIFY_WITH_TIMEOUT(!h.server.received.isEmpty(), kRunDeadlineMs);
        model.reset();

        // The new page shows the run where it stands once it has read the keys: running while the
        // bench runs, the buttons again once it has finished; never the dead page's confirmation.
        AdminModel again(h.ctx());
        QTRY_VERIFY(again.benchStage() != Stage::noKey);
        QCOMPARE(again.benchStage(), h.bench->phase().isRunning() ? Stage::running : Stage::ready);
        QVERIFY(waitForRun(finished));
        QCOMPARE(again.benchStage(), Stage::ready);
        QCOMPARE(h.server.received.size(), 28);
        const QList<BenchResult> results = again.results();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().total, 28);
    }

    void cache_countedWhenBuiltAndEmptiedAtOnce()
    {
        Harness h;
        h.cache->store(analysis(QStringLiteral("Facture de mars")), QStringLiteral("hash-1"), at(1, 9));
        h.cache->store(analysis(QStringLiteral("Facture d'avril")), QStringLiteral("hash-2"), at(1, 9));
        AdminModel model(h.ctx());
        // Counted once the cache's key is read, after the vendors' keys.
        QTRY_COMPARE(model.cachedAnalyses(), 2);
        QSignalSpy changed(&model, &AdminModel::cacheChanged);

        model.clearCache();
        QCOMPARE(model.cachedAnalyses(), 0);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!QFile::exists(h.cache->filePath()));
        // Clearing an empty cache changes nothing on the page.
        model.clearCache();
        QCOMPARE(changed.size(), 1);
    }

    void costs_showTodaysCountOverTheLimit()
    {
        Harness h;
        QDateTime now = at(10, 9);
        h.preferences->recordAnalyses(5, at(9, 18)); // yesterday: not today's
        AdminModel model(h.ctx(), [&now] { return now; });
        QVERIFY(model.costRows().isEmpty());
        QCOMPARE(model.fromCacheRow().value, QStringLiteral("0"));
        QCOMPARE(model.analysesTodayRow().value, QStringLiteral("0 / 300"));

        h.preferences->recordAnalyses(7, now);
        QSignalSpy costs(&model, &AdminModel::costsChanged);
        h.preferences->setAnalysisDailyLimit(120);
        QCOMPARE(costs.size(), 1);
        QCOMPARE(model.analysesTodayRow().value, QStringLiteral("7 / 120"));
    }
};

QTEST_GUILESS_MAIN(AdminModelTest)
#include "tst_AdminModel.moc"
