// Reading the 50 newest messages of a 10,000-message folder end to end: the reading service, the
// runner and three corvelle-osascript children over a stand-in mail store.
// Target: 300 ms or less of wall time.
//
// The tool is looked up beside the build's src/ folder; set CORVELLE_OSASCRIPT to point elsewhere.

#include "BenchSupport.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Platform/MailStandIn/MailStore.h"
#include "support/AwaitTask.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Corvelle;

namespace {

const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");

// Message i gets 10 to 89 body lines, since bounded(80) yields 0 to 79. Senders repeat every 97
// messages (i = 100 gives "Expéditeur 3"), while the Message-ID uses i itself and stays unique.
QByteArray rawMessage(int i, QRandomGenerator& random)
{
    QByteArray body;
    const int lines = 10 + int(random.bounded(80));
    for (int l = 0; l < lines; ++l)
        body += "Ligne " + QByteArray::number(l) + " du message " + QByteArray::number(i) +
                ", texte de remplissage.\r\n";
    return "From: Expéditeur " + QByteArray::number(i % 97) + " <s" + QByteArray::number(i % 97) +
           "@example.org>\r\nMessage-ID: <m" + QByteArray::number(i) + "@example.org>\r\nSubject: Message " +
           QByteArray::number(i) + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

struct Folder
{
    // Must stay declared before store, whose initializer reads dir.path(); destruction runs in
    // reverse, so the store goes before its directory is removed.
    QTemporaryDir dir;
    MailStandIn::MailStore store{dir.path() + QStringLiteral("/store")};

    Folder()
    {
        MailStandIn::AccountRecord record;
        record.name = account;
        store.create({record});
        store.createFolder(account, inbox);
        // The fixed seed repeats the same body lengths and age offsets on each run; the dates
        // themselves still follow the current time.
        QRandomGenerator random(7);
        QList<MailStandIn::NewMessage> batch;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 10000; ++i) {
            MailStandIn::NewMessage m;
            m.raw = rawMessage(i, random);
            // Ages run from 60 to 3,000,059 seconds, so no message is dated in the future. They
            // are drawn independently of i, which scatters the newest 50 through the batch.
            m.dateReceived = now.addSecs(-qint64(random.bounded(3'000'000)) - 60);
            batch.append(m);
        }
        store.addMessages(account, inbox, batch, false);
        // Child processes inherit this environment by default, so the folder has to be built
        // before the first read starts one.
        qputenv("CORVELLE_MAIL_STORE", store.root().toUtf8());
    }
};

// Takes the reader by value so that the coroutine frame holds its own copy across suspensions.
QCoro::Task<QList<ReadMessage>> readNewest(AppleScriptReadingService reader)
{
    co_return co_await reader.recentMessages(account, inbox, 50, 8000, {}, {});
}

void BM_readFiftyNewest(benchmark::State& state)
{
    static Folder folder; // built once: 10,000 messages
    const AppleScriptReadingService reader{OsascriptRunner(Bench::standInTool())};
    if (!QFileInfo(Bench::standInTool()).isExecutable()) {
        state.SkipWithError("corvelle-osascript not found; set CORVELLE_OSASCRIPT");
        return;
    }
    qsizetype count = 0;
    // Keeps the last iteration's size only, reported below as "messages".
    for (auto _ : state)
        count = Testing::await(readNewest(reader), 60000).size();
    state.counters["messages"] = double(count);
    state.counters["peak_rss_MB"] = Bench::peakMegabytes();
    state.counters["child_peak_rss_MB"] = Bench::childPeakMegabytes();
}
// Wall time is what counts here: the children's processor time is not part of this process's own.
BENCHMARK(BM_readFiftyNewest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
