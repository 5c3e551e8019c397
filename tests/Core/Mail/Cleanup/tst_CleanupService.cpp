/*
 * Checks how a trash run is cut into batches, reported, stopped and failed, without any mail
 * store. A fake child program stands in for the script tool: one environment variable selects its
 * answer, another names the log to which it adds a line per start. Tests pass hooks that ask
 * whether to go on before a batch and report the running total after it. They then compare the
 * log, the hook counts and the outcome. A stop through the hook ends in a normal outcome, while a
 * stopped token ends in a Cancelled exception.
 */
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/MailTypes.h"
#include "support/AwaitTask.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Corvelle;

namespace {

// The clean-up screen's run record, as far as the two trash hooks touch it.
struct CleanRun
{
    // Both hooks share this object through a shared_ptr, so a stop set by one is seen by the other
    // at its next call.
    qint64 total = 0;
    qint64 submitted = 0;
    bool stopRequested = false;
};

// The part of the screen model the progress hook writes: its current run and the phases it shows.
struct ScreenModel
{
    // Compared by pointer identity: a new run with equal values still counts as a different run.
    std::shared_ptr<CleanRun> current;
    QStringList phases;
};

// The continuation test: true while the run's stop was not requested.
TrashShouldContinue continuation(std::shared_ptr<CleanRun> run, int* asked)
{
    // The flag is read when the hook is called, so the answer given is fixed from then on. The
    // counter is a raw pointer to a caller's local, which has to outlive the trash run.
    return [run, asked] {
        ++*asked;
        return TrashHooks::answer(!run->stopRequested);
    };
}

// The progress report: stores the count in the run and, while the run is current, shows the phase.
TrashProgress progressReport(std::shared_ptr<CleanRun> run, ScreenModel* model)
{
    // The count is stored even for a run that is no longer current; only the phase text depends on
    // that.
    return [run, model](qint64 submitted) {
        run->submitted = submitted;
        if (model->current == run) {
            // Read after the batch has finished, so a stop pressed while it was running already
            // labels that batch's report "stopping".
            const QString phase =
                run->stopRequested ? QStringLiteral("stopping") : QStringLiteral("cleaning");
            model->phases.append(phase + QLatin1Char(' ') + QString::number(submitted) + QLatin1Char('/') +
                                 QString::number(run->total));
        }
        return TrashHooks::done();
    };
}

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* text : list)
        out.append(QString::fromUtf8(text));
    return out;
}

// Consecutive ids from 5000; a count of zero gives an empty list.
QList<qint64> idRange(int count)
{
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(5000 + i);
    return ids;
}

} // namespace

// The trash batches over a fake script tool that records every command line.
class TestCleanupService : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_log;

    // Returns one entry for each start of the fake tool, in order, with the form
    // account|folder|ids. A log that cannot be opened gives an empty list, which the tests read as
    // "no batch was started".
    QStringList batches() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Counts the ids in each logged line. Section 2 is everything after the second bar, so
    // "|-Boîte/Sous|42 7 -3" yields "42 7 -3" and a size of 3. A bar in an account or folder name
    // would break this.
    static QList<int> batchSizes(const QStringList& lines)
    {
        QList<int> sizes;
        for (const QString& line : lines)
            sizes.append(
                int(line.section(QLatin1Char('|'), 2).split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
        return sizes;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_log = m_dir.filePath(
            QStringLiteral("runs-") +
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        // Tests without a data tag all use the same name, "runs-", so lines from an earlier test
        // would otherwise be counted here.
        QFile::remove(m_log);
        qputenv("CLEANUP_FAKE_LOG", m_log.toUtf8());
        // The environment outlasts a test, so this undoes a mode such as "fail:2" or "garbage" set
        // by an earlier one.
        qputenv("CLEANUP_FAKE_MODE", "count");
    }

    // stopAt: -1 never; 0 before the run; n: while batch n runs (set right after its continuation test).
    void trash_runsBatchesAndHonoursStops_data()
    {
        QTest::addColumn<int>("idCount");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QList<int>>("expectedBatches");
        QTest::addColumn<QStringList>("expectedPhases");
        QTest::addColumn<qint64>("expectedSubmitted");
        QTest::addColumn<qint64>("expectedDeleted");
        QTest::addColumn<int>("expectedAsks");

        QTest::addRow("45 ids in 20, 20, 5")
            << 45 << -1 << QByteArray("count") << QList<int>{20, 20, 5}
            << texts({"cleaning 20/45", "cleaning 40/45", "cleaning 45/45"}) << 45LL << 45LL << 3;
        QTest::addRow("exactly one batch") << 20 << -1 << QByteArray("count") << QList<int>{20}
                                           << texts({"cleaning 20/20"}) << 20LL << 20LL << 1;
        QTest::addRow("stop before the run")
            << 45 << 0 << QByteArray("count") << QList<int>{} << QStringList{} << 0LL << 0LL << 1;
        // The first question is answered yes and only then is the stop set, so batch 1 still runs
        // and reports "stopping 20/45". The second question is answered no, hence 2 questions, 20
        // ids submitted and no error.
        QTest::addRow("stop during the first batch") << 45 << 1 << QByteArray("count") << QList<int>{20}
                                                     << texts({"stopping 20/45"}) << 20LL << 20LL << 2;
        // The stop comes after the third question, and the last 5 ids still go out. With no ids
        // left there is no fourth question, so the run ends with full counts.
        QTest::addRow("stop during the last batch")
            << 45 << 3 << QByteArray("count") << QList<int>{20, 20, 5}
            << texts({"cleaning 20/45", "cleaning 40/45", "stopping 45/45"}) << 45LL << 45LL << 3;
        // Submitted and deleted are separate totals: both batches still count as submitted, and an
        // answer that cannot be read does not end the run.
        QTest::addRow("unreadable answer counts nothing deleted")
            << 25 << -1 << QByteArray("garbage") << QList<int>{20, 5}
            << texts({"cleaning 20/25", "cleaning 25/25"}) << 25LL << 0LL << 2;
        // The printed number is the largest qint64, so adding up raw answers would overflow. Each
        // answer is capped at its batch, giving 20 + 20 + 5 = 45.
        QTest::addRow("a count beyond the batch is held to its size")
            << 45 << -1 << QByteArray("print:9223372036854775807") << QList<int>{20, 20, 5}
            << texts({"cleaning 20/45", "cleaning 40/45", "cleaning 45/45"}) << 45LL << 45LL << 3;
        // Held at zero from below, so a negative answer cannot reduce the total of deleted
        // messages.
        QTest::addRow("a negative count counts nothing deleted")
            << 25 << -1 << QByteArray("print:-3") << QList<int>{20, 5}
            << texts({"cleaning 20/25", "cleaning 25/25"}) << 25LL << 0LL << 2;
        QTest::addRow("empty list asks nothing")
            << 0 << -1 << QByteArray("count") << QList<int>{} << QStringList{} << 0LL << 0LL << 0;
    }
    void trash_runsBatchesAndHonoursStops()
    {
        QFETCH(int, idCount);
        QFETCH(int, stopAt);
        QFETCH(QByteArray, mode);
        qputenv("CLEANUP_FAKE_MODE", mode);

        ScreenModel model;
        auto run = std::make_shared<CleanRun>();
        run->total = idCount;
        // Only the value 0 sets the flag up front. The wrapper below cannot match 0 or -1, because
        // the counter is already at least 1 when it compares.
        run->stopRequested = stopAt == 0;
        model.current = run;
        int asked = 0;
        TrashShouldContinue base = continuation(run, &asked);
        // the stop button pressed while batch `stopAt` runs, i.e. right after its continuation test
        TrashShouldContinue shouldContinue = [base, run, stopAt, &asked] {
            // The order matters: base() fixes its answer and raises the counter before the flag
            // changes. Setting the flag first would turn the answer into a no and batch stopAt
            // would never start.
            QCoro::Task<bool> t = base();
            if (asked == stopAt)
                run->stopRequested = true;
            return t;
        };

        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        const TrashOutcome outcome =
            Testing::await(service.trash(QStringLiteral("Travail"), QStringLiteral("INBOX"), idRange(idCount),
                                         shouldContinue, progressReport(run, &model), {}));
        QTEST(batchSizes(batches()), "expectedBatches");
        QTEST(model.phases, "expectedPhases");
        QTEST(outcome.submitted, "expectedSubmitted");
        QTEST(outcome.deleted, "expectedDeleted");
        QTEST(asked, "expectedAsks");
        // The last reported count has to equal the final outcome. With no batch run, both stay at
        // 0.
        QCOMPARE(run->submitted, outcome.submitted);
    }

    void trash_sendsTheIdsInOrderWithTheFolder()
    {
        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        Testing::await(service.trash(QString(), QStringLiteral("-Boîte/Sous"), {42, 7, -3}, {}, {}, {}));
        // The empty account remains as an empty first field, the leading dash and the accent
        // arrive unchanged, and the ids are neither sorted nor filtered by sign. Empty hooks are
        // accepted and let the run proceed.
        QCOMPARE(batches(), QStringList{QStringLiteral("|-Boîte/Sous|42 7 -3")});
    }

    void trash_progressOfAnOldRunLeavesTheScreenAlone()
    {
        ScreenModel model;
        auto old = std::make_shared<CleanRun>();
        old->total = 25;
        model.current = std::make_shared<CleanRun>(); // a newer run took over
        int asked = 0;
        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        Testing::await(service.trash(QStringLiteral("Travail"), QStringLiteral("INBOX"), idRange(25),
                                     continuation(old, &asked), progressReport(old, &model), {}));
        // The old run still gets its own count after 20 and then 25 ids, although the screen now
        // belongs to another run.
        QCOMPARE(old->submitted, 25);
        QVERIFY(model.phases.isEmpty());
    }

    void trash_refusesTrashAndJunkSourcesBeforeAnyBatch_data()
    {
        QTest::addColumn<QString>("folder");
        // The rows cover the ways a name can differ and still be refused: a parent folder in
        // front, another letter case, an accent written as a separate combining character, and a
        // slash at the end.
        QTest::addRow("gmail trash") << QStringLiteral("[Gmail]/Corbeille");
        QTest::addRow("junk any case") << QStringLiteral("JUNK");
        QTest::addRow("decomposed accent") << QStringLiteral("Courrier inde\u0301sirable");
        QTest::addRow("trailing slash") << QStringLiteral("Compte/Trash/");
    }
    void trash_refusesTrashAndJunkSourcesBeforeAnyBatch()
    {
        QFETCH(QString, folder);
        int asked = 0;
        auto run = std::make_shared<CleanRun>();
        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        try {
            Testing::await(service.trash(QStringLiteral("Travail"), folder, idRange(3),
                                         continuation(run, &asked), {}, {}));
            QFAIL("no error thrown");
        } catch (const MailError& e) {
            QCOMPARE(e.kind(), MailError::Case::unreliableSource);
            // The error has to carry the folder as the caller wrote it, not a normalised form.
            QCOMPARE(e, MailError::unreliableSource(folder));
        }
        // Zero questions shows that the refusal comes before the first continuation test, not
        // merely before the first batch.
        QCOMPARE(asked, 0);
        QVERIFY(batches().isEmpty());
    }

    void trash_aFailingBatchEndsTheRunWithItsError()
    {
        qputenv("CLEANUP_FAKE_MODE", "fail:2");
        ScreenModel model;
        auto run = std::make_shared<CleanRun>();
        run->total = 45;
        model.current = run;
        int asked = 0;
        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        try {
            Testing::await(service.trash(QStringLiteral("Travail"), QStringLiteral("INBOX"), idRange(45),
                                         continuation(run, &asked), progressReport(run, &model), {}));
            QFAIL("no error thrown");
        } catch (const MailError& e) {
            QCOMPARE(e.kind(), MailError::Case::script);
            QVERIFY2(e.description().contains(QStringLiteral("-1712")), qPrintable(e.description()));
        }
        // The failing second batch is logged too, since the tool was started for it, but the last
        // 5 ids are never sent. Progress is reported only after a batch succeeds, so the single
        // phase is 20/45.
        QCOMPARE(batchSizes(batches()), (QList<int>{20, 20}));
        QCOMPARE(model.phases, QStringList{QStringLiteral("cleaning 20/45")});
    }

    void trash_aStoppedTokenStartsNoBatch()
    {
        std::stop_source source;
        source.request_stop();
        int asked = 0;
        auto run = std::make_shared<CleanRun>();
        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        QVERIFY_THROWS_EXCEPTION(
            Cancelled,
            Testing::await(service.trash(QStringLiteral("Travail"), QStringLiteral("INBOX"), idRange(5),
                                         continuation(run, &asked), {}, source.get_token())));
        // The token was stopped before the call, so not even the first batch may reach the tool.
        QVERIFY(batches().isEmpty());
    }

    // A run keeps its own runner: the service value that started it may go away between batches.
    void trash_serviceGoneDuringTheRun_finishesEveryBatch()
    {
        auto service =
            std::make_unique<AppleScriptCleanupService>(OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD)));
        QCoro::Task<TrashOutcome> task =
            service->trash(QStringLiteral("Travail"), QStringLiteral("INBOX"), idRange(45), {}, {}, {});
        // A QCoro task starts running as soon as it is created. This makes sure the run is still
        // suspended; if it had already finished, destroying the service next would prove nothing.
        QVERIFY(!task.isReady());
        service.reset();
        const TrashOutcome outcome = Testing::await(std::move(task));
        QCOMPARE(outcome.submitted, 45);
        QCOMPARE(batchSizes(batches()), (QList<int>{20, 20, 5}));
    }

    // The calling task is cancelled between two batches (here from the progress hook): the next batch
    // is not started and the run ends as a cancellation, after the continuation test.
    void trash_aTokenStoppedBetweenBatchesStartsNoFurtherBatch()
    {
        std::stop_source source;
        int asked = 0;
        auto run = std::make_shared<CleanRun>();
        // Stops the token after the first report but leaves the run's own stop flag alone, so the
        // continuation test keeps answering yes. The source is captured by reference and has to
        // outlive the run.
        TrashProgress stopAfterFirst = [&source](qint64) {
            source.request_stop();
            return TrashHooks::done();
        };
        AppleScriptCleanupService service{OsascriptRunner(QStringLiteral(CLEANUP_FAKE_CHILD))};
        QVERIFY_THROWS_EXCEPTION(
            Cancelled,
            Testing::await(service.trash(QStringLiteral("Travail"), QStringLiteral("INBOX"), idRange(45),
                                         continuation(run, &asked), stopAfterFirst, source.get_token())));
        QCOMPARE(batchSizes(batches()), QList<int>{20});
        // One question comes before the batch of 20 and one after it. The second is answered yes,
        // so it is the token that ends the run, before batch 2 starts.
        QCOMPARE(asked, 2);
    }
};

QTEST_GUILESS_MAIN(TestCleanupService)
#include "tst_CleanupService.moc"
