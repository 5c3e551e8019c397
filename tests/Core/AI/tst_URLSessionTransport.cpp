#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"
#include "Core/AI/Libcurl.h"
#include "Core/AI/URLSessionTransport.h"
#include "HeldLookups.h"
#include "TransportTesting.h"
#include "support/AwaitTask.h"
#include "support/FloodingPeer.h"
#include "support/HangBound.h"
#include "support/LoopbackHttpServer.h"
#include "support/VendorFlood.h"

#include <QCoroTask>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>

using namespace Corvelle;
using namespace std::chrono_literals;
using namespace TransportTesting;

namespace {

// A header block of `lines` lines of `bytes` bytes each.
Headers bulkyHeaders(int lines, int bytes)
{
    Headers headers;
    for (int i = 0; i < lines; ++i)
        headers.append({"X-Bulk-" + QByteArray::number(i), QByteArray(bytes, 'h')});
    return headers;
}

} // namespace

class TestURLSessionTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // libcurl, and the libraries it brings, are loaded at the first call, not with the program: a
    // transport that made none leaves them out of the process. First here, before any call loads it.
    void transportWithoutACall_leavesLibcurlUnloaded()
    {
        {
            URLSessionTransport transport;
        }
        void* loaded = ::dlopen(Libcurl::libraryName, RTLD_NOW | RTLD_NOLOAD);
        if (loaded)
            ::dlclose(loaded);
        QVERIFY(!loaded);
        QVERIFY(Libcurl::get());
    }

    // Why a library cannot serve as libcurl is told, and nothing of it stays loaded.
    void libraryThatCannotServe_isRefusedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<QString>("reason");
        QTest::addRow("absent") << QByteArray("libcorvelle-absent.so.4") << QStringLiteral("cannot open");
        QTest::addRow("not libcurl") << QByteArray("libz.so.1") << QStringLiteral("has no curl_global_init");
    }
    void libraryThatCannotServe_isRefusedWithItsReason()
    {
        QFETCH(QByteArray, fileName);
        QFETCH(QString, reason);
        const auto loaded = Libcurl::load(fileName.constData());
        QVERIFY(std::holds_alternative<QString>(loaded));
        QVERIFY2(std::get<QString>(loaded).contains(reason), qPrintable(std::get<QString>(loaded)));
    }

    void success_passesStatusHeadersAndBody()
    {
        LoopbackHttpServer server;
        server.setRoute("/v1/ok", {201, {{"X-Thing", "1"}}, "hello"});
        URLSessionTransport transport;
        HTTPRequest request = get(server.baseUrl().resolved(QUrl(QStringLiteral("v1/ok?limit=1"))));
        request.method = "POST";
        request.body = R"({"a":1})";
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        auto task = transport.send(request, {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.response.statusCode, 201);
        QCOMPARE(out.result.body, QByteArray("hello"));
        QCOMPARE(out.result.response.header("x-thing"), QByteArray("1"));
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().method, QByteArray("POST"));
        QCOMPARE(server.received.first().target, QByteArray("/v1/ok?limit=1"));
        QCOMPARE(server.received.first().body, QByteArray(R"({"a":1})"));
        QCOMPARE(server.received.first().header("x-api-key"), QByteArray("secret-key"));
    }

    void errorStatus_bodyAndRetryAfterReachValidate()
    {
        LoopbackHttpServer server;
        server.setRoute("/busy", {429, {{"Retry-After", "12"}}, R"({"error":{"type":"rate_limit_error"}})"});
        server.setRoute("/bad", {400, {}, R"({"error":{"message":"too long"}})"});
        URLSessionTransport transport;

        auto busy = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("busy")))), {});
        Outcome out = await(busy);
        QCOMPARE(out.result.response.statusCode, 429);
        QVERIFY_THROWS_EXCEPTION(AIError,
                                 AIHTTP::validate(out.result.body, out.result.response, std::nullopt));
        try {
            AIHTTP::validate(out.result.body, out.result.response, std::nullopt);
        } catch (const AIError& e) {
            QCOMPARE(e, AIError::rateLimited(12));
        }

        auto bad = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("bad")))), {});
        out = await(bad);
        try {
            AIHTTP::validate(out.result.body, out.result.response, std::nullopt);
            QFAIL("400 must fail");
        } catch (const AIError& e) {
            QCOMPARE(e, AIError::badRequest(QStringLiteral("too long")));
        }
    }

    void stoppedBeforeStart_sendsNothing()
    {
        LoopbackHttpServer server;
        std::stop_source source;
        source.request_stop();
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl()), source.get_token());
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
        QTest::qWait(50);
        QVERIFY(server.received.isEmpty());
    }

    void stopWhileWaiting_endsCancelledAndAbortsTheRequest()
    {
        LoopbackHttpServer server;
        server.setRoute("/never", LoopbackHttpServer::Route::never());
        URLSessionTransport transport;
        std::stop_source source;
        auto task =
            transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("never")))), source.get_token());
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 1, Testing::hangBoundMs);
        source.request_stop(); // the abort is deferred to the event loop
        QVERIFY(!task.isReady());
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Testing::hangBoundMs);
    }

    void stopWhileTheBodyTrickles_endsCancelled()
    {
        LoopbackHttpServer server;
        server.setRoute("/slow", LoopbackHttpServer::Route::trickle(20));
        URLSessionTransport transport({30s, 60s});
        std::stop_source source;
        auto task =
            transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("slow")))), source.get_token());
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 1,
                                  Testing::hangBoundMs); // headers are on their way
        source.request_stop();
        QVERIFY(!task.isReady());
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Testing::hangBoundMs);
    }

    // The total time-out is due when the stop arrives: whichever abort runs first, a stopped call ends
    // as a cancellation, even when the time-out has already ended the exchange and the stop comes
    // before that end reaches the caller.
    void stopRacingTheTotalTimeout_endsCancelled_data()
    {
        QTest::addColumn<bool>("timeOutFirst");
        QTest::addRow("stop first") << false;
        QTest::addRow("time-out first") << true;
    }
    void stopRacingTheTotalTimeout_endsCancelled()
    {
        QFETCH(bool, timeOutFirst);
        LoopbackHttpServer server;
        server.setRoute("/never", LoopbackHttpServer::Route::never());
        URLSessionTransport transport({30s, 0ms});
        std::stop_source source;
        auto task =
            transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("never")))), source.get_token());
        // A zero timer started after the exchange's own fires right after it, in the same pass.
        QTimer stopper;
        stopper.setSingleShot(true);
        QObject::connect(&stopper, &QTimer::timeout, &stopper, [&source] { source.request_stop(); });
        if (timeOutFirst)
            stopper.start(0);
        else
            source.request_stop();
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
        QVERIFY(source.stop_requested());
    }

    // Only the stopped exchange is aborted; another one on the same transport goes on.
    void stoppingOneExchange_leavesTheOtherRunning()
    {
        LoopbackHttpServer server;
        server.setRoute("/never", LoopbackHttpServer::Route::never());
        server.setRoute("/late", {200, {}, "late", 100});
        URLSessionTransport transport;
        std::stop_source first;
        auto stopped =
            transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("never")))), first.get_token());
        auto other = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("late")))), {});
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, Testing::hangBoundMs);
        first.request_stop();
        QCOMPARE(int(await(stopped).ending), int(Ending::cancelled));
        const Outcome out = await(other);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.body, QByteArray("late"));
    }

    // Under a name server that never answers, a call still ends at once when it is stopped or a time-out
    // passes, and its transport goes at once after it: neither waits for the resolver's thread, which
    // is left to finish on its own, harmlessly, when the lookup answers at last.
    void heldLookup_neitherTheCallsEndNorTheTransportsWaitsForIt_data()
    {
        QTest::addColumn<bool>("stops");
        QTest::addColumn<int>("inactivityMs");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<int>("ending");
        QTest::addRow("stopped") << true << 30000 << 60000 << int(Ending::cancelled);
        QTest::addRow("inactivity time-out") << false << 200 << 60000 << int(Ending::aiError);
        QTest::addRow("total time-out") << false << 30000 << 200 << int(Ending::aiError);
    }

    void heldLookup_neitherTheCallsEndNorTheTransportsWaitsForIt()
    {
        QFETCH(bool, stops);
        QFETCH(int, inactivityMs);
        QFETCH(int, totalMs);
        QFETCH(int, ending);
        Testing::HeldLookups lookups;
        auto transport = std::make_unique<URLSessionTransport>(URLSessionTransport::Timeouts{
            std::chrono::milliseconds(inactivityMs), std::chrono::milliseconds(totalMs)});
        std::stop_source source;
        auto task = transport->send(get(QUrl(QStringLiteral("https://vendor.held.test/v1/models"))),
                                    source.get_token());
        QTRY_COMPARE_WITH_TIMEOUT(lookups.held(), 1, Testing::hangBoundMs);
        if (stops)
            source.request_stop();
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), ending);
        if (out.error)
            QCOMPARE(*out.error, AIError::network(QStringLiteral("La requête a expiré.")));
        // Still unanswered, and never answered by its own patience: nothing waited for it.
        QCOMPARE(lookups.held(), 1);
        transport.reset();
        QCOMPARE(lookups.held(), 1);
        QCOMPARE(lookups.answeredByPatience(), 0);
        lookups.releaseAll();
    }

    void inactivityTimeout_isANetworkErrorNotACancellation()
    {
        LoopbackHttpServer server;
        server.setRoute("/never", LoopbackHttpServer::Route::never());
        URLSessionTransport transport({300ms, 30s});
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("never")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error, AIError::network(QStringLiteral("La requête a expiré.")));
    }

    void totalTimeout_endsATransferThatKeepsTrickling()
    {
        LoopbackHttpServer server;
        server.setRoute("/slow", LoopbackHttpServer::Route::trickle(50));
        URLSessionTransport transport({5s, 400ms});
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("slow")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error, AIError::network(QStringLiteral("La requête a expiré.")));
    }

    // A peer that never stops sending: the exchange ends at the cap, with a network error, and the
    // transfer stops there (the server has not been drained much beyond it).
    void endlessBody_isCutAtTheCapAsANetworkError()
    {
        LoopbackHttpServer server;
        server.setRoute("/endless", LoopbackHttpServer::Route::endlessChunks());
        URLSessionTransport transport({10s, 60s});
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("endless")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error,
                 AIError::network(QStringLiteral(
                     "La réponse du fournisseur dépasse 32 Mo : le transfert a été interrompu.")));
        QVERIFY(server.endlessBytesSent > URLSessionTransport::maxBodyBytes);
        QVERIFY2(server.endlessBytesSent < URLSessionTransport::maxBodyBytes + 16 * 1024 * 1024,
                 qPrintable(QString::number(server.endlessBytesSent)));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Testing::hangBoundMs);
    }

    // A sender that outpaces the reader cannot make a call cost much more than the cap, whatever the
    // method and the framing: the call ends with the cap's error, the connection is closed at once, and
    // the peak resident size grew by little more than the cap itself (a buffer doubled past the cap
    // would cost twice it). Each call runs in a child process of its own, which holds nothing else, so
    // the figure is the call's alone however loaded the machine is.
    void floodingPeer_costsLittleMoreThanTheCap_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("chunkBytes");
        QTest::addRow("POST, megabyte chunks") << QStringLiteral("post") << 1024 * 1024;
        QTest::addRow("POST, small chunks") << QStringLiteral("post") << 4096;
        QTest::addRow("GET, megabyte chunks") << QStringLiteral("get") << 1024 * 1024;
        for (const QString& call : {QStringLiteral("openai-list"), QStringLiteral("openai-complete"),
                                    QStringLiteral("anthropic-list"), QStringLiteral("anthropic-complete")})
            QTest::addRow("%s", qPrintable(call)) << call << 1024 * 1024;
    }
    void floodingPeer_costsLittleMoreThanTheCap()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's own bookkeeping hides the resident size of the transfer");
#endif
        QFETCH(QString, call);
        QFETCH(int, chunkBytes);
        FloodingPeer peer(chunkBytes);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TRANSPORT_FLOOD), {call, peer.url().toString()});
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() == 77)
            QSKIP("the peak resident size cannot be reset here");
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        QVERIFY(lines.size() >= 2);
        const qint64 growth = lines.at(0).toLongLong();
        QCOMPARE(
            QString::fromUtf8(lines.at(1)),
            AIError::network(
                QStringLiteral("La réponse du fournisseur dépasse 32 Mo : le transfert a été interrompu."))
                .description());
        QTRY_COMPARE_WITH_TIMEOUT(peer.connectionsClosed(), 1, Testing::hangBoundMs); // the reader hung up
        QVERIFY2(growth > 0 && growth < URLSessionTransport::maxBodyBytes * 3 / 2,
                 qPrintable(QStringLiteral("peak grew by %1 MB; the peer sent %2 MB")
                                .arg(growth / (1024 * 1024))
                                .arg(peer.bytesSent() / (1024 * 1024))));
    }

    // An endless header block is refused as an unexpected answer once it passes its bound.
    void endlessHeaders_areRefused()
    {
        FloodingPeer peer(1024 * 1024, FloodingPeer::Flood::headers);
        URLSessionTransport transport;
        auto task = transport.send(get(peer.url()), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error, AIError::invalidResponse());
        QTRY_COMPARE_WITH_TIMEOUT(peer.connectionsClosed(), 1, Testing::hangBoundMs);
    }

    // libcurl refuses a header line past its own bound (100 KB) after the request went out: that is
    // the answer's fault, as an endless header block is, not the network's.
    void longHeaderLine_pastLibcurlsBound_isAnUnexpectedAnswer_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("100,000 bytes") << 100000 << true;
        QTest::addRow("110,000 bytes") << 110000 << false;
    }
    void longHeaderLine_pastLibcurlsBound_isAnUnexpectedAnswer()
    {
        QFETCH(int, bytes);
        QFETCH(bool, accepted);
        LoopbackHttpServer server;
        server.setRoute("/long", {200, {{"X-Long", QByteArray(bytes, 'h')}}, "body"});
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("long")))), {});
        const Outcome out = await(task);
        if (accepted) {
            QCOMPARE(int(out.ending), int(Ending::result));
            QCOMPARE(out.result.response.header("X-Long")->size(), qsizetype(bytes));
        } else {
            QCOMPARE(int(out.ending), int(Ending::aiError));
            QCOMPARE(*out.error, AIError::invalidResponse());
        }
    }

    // The header block's bound holds for each leg of a redirected call, not for their sum.
    void redirectLegs_eachHaveTheirOwnHeaderBound()
    {
        LoopbackHttpServer server;
        const Headers bulky = bulkyHeaders(3, 60000); // 180 KB a leg, 540 KB in all
        Headers first = bulky;
        first.append({QByteArray("Location"), QByteArray("/second")});
        Headers second = bulky;
        second.append({QByteArray("Location"), QByteArray("/last")});
        server.setRoute("/first", {307, first, {}});
        server.setRoute("/second", {307, second, {}});
        server.setRoute("/last", {200, bulky, "arrived"});
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("first")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.body, QByteArray("arrived"));
        QCOMPARE(server.received.size(), 3);
    }

    void bodyAtTheCap_arrivesWhole_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("exactly the cap") << URLSessionTransport::maxBodyBytes << true;
        QTest::addRow("one byte more") << URLSessionTransport::maxBodyBytes + 1 << false;
    }

    void bodyAtTheCap_arrivesWhole()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        LoopbackHttpServer server;
        server.setRoute("/big", {200, {}, QByteArray(size, 'b')});
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("big")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(accepted ? Ending::result : Ending::aiError));
        if (accepted)
            QCOMPARE(out.result.body.size(), size);
        else
            QCOMPARE(*out.error,
                     AIError::network(QStringLiteral(
                         "La réponse du fournisseur dépasse 32 Mo : le transfert a été interrompu.")));
    }

    void delayedAnswer_withinTimeouts_arrives()
    {
        LoopbackHttpServer server;
        server.setRoute("/late", {200, {}, "late", 200});
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("late")))), {});
        QCOMPARE(await(task).result.body, QByteArray("late"));
    }

    void malformedOrCutAnswer_isANetworkError_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addRow("not http") << QByteArray("garbage\r\n\r\n");
        QTest::addRow("status not a number") << QByteArray("HTTP/1.1 abc Nope\r\n\r\n");
        QTest::addRow("closed without a word") << QByteArray();
        QTest::addRow("body shorter than announced")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
    }
    void malformedOrCutAnswer_isANetworkError()
    {
        QFETCH(QByteArray, raw);
        LoopbackHttpServer server;
        server.setRawRoute("/raw", raw);
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("raw")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error, AIError::network(out.error->text()));
        // The request went out: the vendor may have received it.
        QVERIFY(out.error->reachedProvider());
    }

    void connectionRefused_isANetworkError()
    {
        quint16 port = 0;
        {
            LoopbackHttpServer closed;
            port = closed.port();
        }
        URLSessionTransport transport;
        auto task = transport.send(get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error, AIError::unreachable(out.error->text()));
        QVERIFY(!out.error->text().isEmpty());
        // Nobody listened: no request reached a vendor.
        QVERIFY(!out.error->reachedProvider());
    }
};

QTEST_GUILESS_MAIN(TestURLSessionTransport)
#include "tst_URLSessionTransport.moc"
