// Scanning a 20,000-message folder end to end: the service runs the scan program in a child process of
// the stand-in tool over a generated store and decodes its output.
// Target: 2 s or less of wall time for the whole scan.

#include "BenchSupport.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Platform/MailStandIn/MailStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;

namespace {

constexpr int folderSize = 20'000;
const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");

// Sender and subject turn at different speeds, so 25 messages pass before a pair returns: message
// 7 takes sender 7 % 5 = 2 and subject (7 / 5) % 5 = 1. The number in the subject and the
// Message-ID keeps messages distinct, and some headers are encoded words that need decoding.
QByteArray generatedMessage(int i)
{
    static const QByteArray senders[] = {
        "Jean Dupont <jean.dupont@ami.fr>",
        "=?utf-8?q?Boutique_=C3=89l=C3=A9gance?= <newsletter@email.elegance-shop.fr>",
        "GitHub <notifications@github.com>",
        "Banque <no-reply@alerts.banque.fr>",
        "\"Martin, Claire\" <claire.martin@bureau.example>",
    };
    static const QByteArray subjects[] = {
        "Re: =?utf-8?q?R=C3=A9union_de_jeudi?=", "Soldes d'hiver : -50 % sur tout le site",
        "[corvelle/core] Pull request merged",   "=?utf-8?b?QWxlcnRlIDogbm91dmVhdSBkw6liaXQ=?=",
        "Compte rendu du comite de pilotage",
    };
    // Lengths run from 200 to 3199 bytes: message 100 gets 200 + 3700 % 3000 = 900.
    const QByteArray body(200 + (i * 37) % 3000, 'x');
    return QByteArray("Return-Path: <bounce@exemple.fr>\r\nReceived: from mx.exemple.fr by mail.exemple.fr; "
                      "Mon, 1 Jan 2024 10:00:00 +0000\r\nFrom: ") +
           senders[i % 5] + "\r\nTo: moi@exemple.fr\r\nSubject: " + subjects[(i / 5) % 5] + " " +
           QByteArray::number(i) + "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\nMessage-ID: <bench" +
           QByteArray::number(i) +
           "@exemple.fr>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\n" +
           body + "\r\n";
}

// The temporary directory goes away with this object, so it has to outlive every scan of the store
// inside it.
struct Fixture
{
    QTemporaryDir dir;
    QString root;

    Fixture()
    {
        root = dir.path() + QStringLiteral("/store");
        MailStore store(root);
        AccountRecord a;
        a.name = account;
        a.trashFolder = QStringLiteral("Corbeille");
        store.create({a});
        store.createFolder(account, inbox);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<NewMessage> messages;
        messages.reserve(folderSize);
        // Each message is 3607 seconds older than the one before, which spreads the folder over
        // about 835 days.
        for (int i = 0; i < folderSize; ++i)
            messages.append(
                NewMessage{generatedMessage(i), now.addSecs(-qint64(i) * 3607), i % 41 == 0, true});
        store.addMessages(account, inbox, messages, false);
        store.messages(account, inbox); // index settled before timing
        // The scan call carries no store path, so the variable has to be set before the first
        // scan.
        qputenv("CORVELLE_MAIL_STORE", root.toUtf8());
    }
};

// Turns the asynchronous scan into a blocking call by running the event loop until the coroutine
// reports its end.
QList<MailboxMessage> runScan(const AppleScriptCleanupService& service)
{
    QList<MailboxMessage> result;
    bool done = false;
    QString failure;
    // The lambda captures nothing because the closure dies at the end of this statement while the
    // coroutine may still be suspended. Parameters live in the coroutine's own frame, and the
    // locals they point to stay valid because the loop below does not leave before the flag is
    // set.
    auto task = [](const AppleScriptCleanupService* s, QList<MailboxMessage>* out, bool* finished,
                   QString* error) -> QCoro::Task<void> {
        // An Error becomes text here so that the flag is set after a failure too; otherwise the
        // loop below would keep waiting.
        try {
            *out = co_await const_cast<AppleScriptCleanupService*>(s)->scan(account, inbox, {}, {});
        } catch (const Error& e) {
            *error = e.description();
        }
        *finished = true;
    }(&service, &result, &done, &failure);
    // Sleeps between events instead of spinning. A scan that finished without suspending has
    // already set the flag, and the loop is skipped.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!failure.isEmpty())
        qFatal("scan failed: %s", qPrintable(failure));
    return result;
}

void BM_ScanLargeFolderEndToEnd(benchmark::State& state)
{
    // Static, and built ahead of the timed loop: a repeated run reuses the store, and generating
    // it is not measured.
    static Fixture fixture;
    const AppleScriptCleanupService service{OsascriptRunner(Bench::standInTool())};
    qsizetype count = 0;
    for (auto _ : state) {
        count = runScan(service).size();
        benchmark::DoNotOptimize(count);
    }
    if (count != folderSize)
        state.SkipWithError("the scan did not return every message");
    state.counters["messages"] = double(count);
    // Covers this process only, not the memory of the child processes.
    state.counters["app_peak_MB"] = Bench::peakMegabytes();
}
// Wall time is needed because this process mostly waits for its child, which its own CPU time
// would not show.
BENCHMARK(BM_ScanLargeFolderEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
