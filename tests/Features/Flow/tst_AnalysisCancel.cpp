#include "AnalysisFixtures.h"
#include "Core/AI/URLSessionTransport.h"
#include "Features/Flow/FlowFilters.h"
#include "support/HangBound.h"
#include "support/LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QTest>

// Stopping an analysis, and the application state going away while calls are open.
using namespace Corvelle;
using namespace Corvelle::AnalysisFixtures;
using Phase = AnalysisModel::Phase;

class TestAnalysisCancel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Stopping during the second batch: its calls are aborted, no third batch starts, and the run
    // ends as stopped with the count of messages analysed; nothing is shown as a failure and every
    // message sent keeps exactly the one unit it cost.
    void cancel_midway_reportsTheCountAndNoFailure()
    {
        Harness h(pendingItems(7));
        h.model->start(h.ctx(), h.prepared());
        QTRY_COMPARE_WITH_TIMEOUT(h.held().inFlight, 3, Testing::hangBoundMs);
        h.held().release(3);
        QTRY_COMPARE_WITH_TIMEOUT(h.held().requests.size(), 6, Testing::hangBoundMs);
        QTRY_COMPARE_WITH_TIMEOUT(h.held().inFlight, 3, Testing::hangBoundMs);
        QCOMPARE(h.model->phase(), Phase::running(3, 7));

        QSignalSpy errorSpy(h.model, &AnalysisModel::setupErrorChanged);
        h.model->cancel();
        QCOMPARE(h.model->phase(), Phase::running(3, 7)); // the phase follows the run's end
        QTRY_VERIFY_WITH_TIMEOUT(ended(h.model->phase()), Testing::hangBoundMs);

        QCOMPARE(h.model->phase(), Phase::cancelled(3));
        QCOMPARE(h.held().inFlight, 0);
        QCOMPARE(h.held().requests.size(), 6);
        QCOMPARE(h.today(), 6);
        QVERIFY(!h.model->setupError());
        QCOMPARE(errorSpy.size(), 0);
        for (int n = 4; n <= 7; ++n)
            QCOMPARE(h.item(n).processing, ProcessingStatus::notAnalysed());
        QVERIFY(h.model->lastDuration());

        // Stopped messages are offered again; the quota counts the six units once.
        h.preferences->setAnalysisDailyLimit(8);
        const AnalysisModel::Request next = h.prepared();
        QCOMPARE(next.ids, QStringList({pendingItem(4).id, pendingItem(5).id}));
        QVERIFY(next.limitNote);

        // Cancelling an ended run does nothing.
        h.model->cancel();
        QCOMPARE(h.model->phase(), Phase::cancelled(3));
    }

    // A call that completes although the stop came first is still written and counted as analysed.
    void cancel_afterTheAnswerArrived_keepsTheResult()
    {
        Harness h(pendingItems(2));
        h.model->start(h.ctx(), h.prepared());
        QTRY_COMPARE_WITH_TIMEOUT(h.held().inFlight, 2, Testing::hangBoundMs);
        QVERIFY(h.releaseCallOf(1)); // queued ahead of the abort the stop posts
        h.model->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(ended(h.model->phase()), Testing::hangBoundMs);
        QCOMPARE(h.model->phase(), Phase::cancelled(1));
        QCOMPARE(h.item(1).processing, ProcessingStatus::analysed());
        QCOMPARE(h.item(2).processing, ProcessingStatus::notAnalysed());
        QCOMPARE(h.today(), 2);
    }

    // An error answer queued just after the stop, ahead of the abort, is no failure: its message
    // stays unanalysed (not failed, not to verify) and the run ends stopped.
    void cancel_thenAnErrorAnswer_leavesTheMessageUnanalysed()
    {
        QList<WorkItem> items = pendingItems(2);
        items[0].subject = kFailMarker;
        Harness h(items);
        const int toVerify = h.flow->filters()->countInQueue(WorkQueue::toVerify);
        h.model->start(h.ctx(), h.prepared());
        QTRY_COMPARE_WITH_TIMEOUT(h.held().inFlight, 2, Testing::hangBoundMs);
        QVERIFY(h.releaseCallOf(1)); // the 503, queued ahead of the abort the stop posts
        h.model->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(ended(h.model->phase()), Testing::hangBoundMs);

        QCOMPARE(h.model->phase(), Phase::cancelled(0));
        QCOMPARE(h.item(1).processing, ProcessingStatus::notAnalysed());
        QCOMPARE(h.item(2).processing, ProcessingStatus::notAnalysed());
        QCOMPARE(h.flow->filters()->countInQueue(WorkQueue::toVerify), toVerify);
        QCOMPARE(h.today(), 2);
    }

    void cancel_whileIdle_doesNothing()
    {
        Harness h(pendingItems(1));
        QSignalSpy spy(h.model, &AnalysisModel::phaseChanged);
        h.model->cancel();
        QCOMPARE(h.model->phase(), Phase{});
        QCOMPARE(spy.size(), 0);
    }

    // Through the real transport and the loopback server: a stop aborts the open connections and
    // the run ends stopped, not failed.
    void cancel_withTheRealTransport_abortsTheCalls()
    {
        LoopbackHttpServer server;
        server.setRoute("/v1/messages", LoopbackHttpServer::Route::never());
        Harness h(pendingItems(5), std::make_shared<URLSessionTransport>(), server.baseUrl());
        h.model->start(h.ctx(), h.prepared());
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 3, Testing::hangBoundMs);
        h.model->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(ended(h.model->phase()), Testing::hangBoundMs);
        QCOMPARE(h.model->phase(), Phase::cancelled(0));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Testing::hangBoundMs);
        QCOMPARE(server.received.size(), 3);
        QCOMPARE(h.today(), 3);
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(h.item(n).processing, ProcessingStatus::notAnalysed());
    }

    // The application state may go away while calls are open: nothing is touched afterwards.
    void destroyingTheStateMidRun_dropsTheResults()
    {
        Harness h(pendingItems(4));
        h.model->start(h.ctx(), h.prepared());
        QTRY_COMPARE_WITH_TIMEOUT(h.held().inFlight, 3, Testing::hangBoundMs);
        h.owner.reset();
        h.held().releaseAll();
        QTRY_COMPARE_WITH_TIMEOUT(h.held().inFlight, 0, Testing::hangBoundMs);
        QTest::qWait(0);
        QCOMPARE(h.held().requests.size(), 3);
        QCOMPARE(h.cache->count(), 0);
    }

    void destroyingTheStateMidRun_abortsTheRealCalls()
    {
        LoopbackHttpServer server;
        server.setRoute("/v1/messages", LoopbackHttpServer::Route::never());
        Harness h(pendingItems(4), std::make_shared<URLSessionTransport>(), server.baseUrl());
        h.model->start(h.ctx(), h.prepared());
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 3, Testing::hangBoundMs);
        h.owner.reset();
        h.cache.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Testing::hangBoundMs);
        QCOMPARE(server.received.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestAnalysisCancel)
#include "tst_AnalysisCancel.moc"
