#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"
#include "Core/AI/URLSessionTransport.h"
#include "support/AwaitTask.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QFile>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Corvelle;
using namespace std::chrono_literals;

namespace {

HTTPRequest get(const QUrl& url)
{
    HTTPRequest r;
    r.url = url;
    r.headers.append({QByteArrayLiteral("x-api-key"), QByteArrayLiteral("secret-key")});
    return r;
}

enum class Ending
{
    result,
    aiError,
    cancelled
};

struct Outcome
{
    Ending ending = Ending::result;
    HTTPResult result;
    std::optional<AIError> error;
};

Outcome await(QCoro::Task<HTTPResult>& task)
{
    Outcome out;
    try {
        out.result = Testing::await(std::move(task), 20000);
    } catch (const AIError& e) {
        out.ending = Ending::aiError;
        out.error = e;
    } catch (const Cancelled&) {
        out.ending = Ending::cancelled;
    }
    return out;
}

// A peer on a thread of its own that sends an endless chunked body as fast as the connection takes
// it, whatever the reading side does: unlike the loopback server, it is not paced by the event loop
// of the process under test.
class FloodingPeer
{
public:
    // The body's chunk size.
    explicit FloodingPeer(int chunkBytes) : m_chunkBytes(chunkBytes)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("flooding peer: no listening socket");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FloodingPeer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR); // wakes a pending accept()
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/flood").arg(m_port)); }
    qint64 bytesSent() const { return m_sent; }
    bool finished() const { return m_finished; }

private:
    void run()
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd >= 0) {
            flood(fd);
            ::close(fd);
        }
        m_finished = true;
    }
    void flood(int fd)
    {
        timeval tick{0, 100'000}; // blocked sends wake up to notice the end of the test
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
        QByteArray head;
        char buffer[4096];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, n);
        }
        if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        QByteArray unit; // a megabyte of chunks per send
        for (int i = 0; i < (1024 * 1024) / m_chunkBytes; ++i)
            unit += QByteArray::number(m_chunkBytes, 16) + "\r\n" + QByteArray(m_chunkBytes, 'a') + "\r\n";
        while (sendAll(fd, unit))
            m_sent += 1024 * 1024;
    }
    bool sendAll(int fd, const QByteArray& bytes)
    {
        qsizetype offset = 0;
        while (offset < bytes.size()) {
            if (m_stop)
                return false;
            const ssize_t n =
                ::send(fd, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0)
                return false; // the reader closed the connection
            offset += n;
        }
        return true;
    }

    int m_chunkBytes;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_finished = false;
    std::atomic<qint64> m_sent = 0;
};

// The process's resident size and its peak since the last reset, in bytes (Linux).
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

bool resetPeakResidentSize()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace

class TestURLSessionTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 1, 5000);
        source.request_stop(); // the abort is deferred to the event loop
        QVERIFY(!task.isReady());
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
    }

    void stopWhileTheBodyTrickles_endsCancelled()
    {
        LoopbackHttpServer server;
        server.setRoute("/slow", LoopbackHttpServer::Route::trickle(20));
        URLSessionTransport transport;
        transport.setTimeouts(30s, 60s);
        std::stop_source source;
        auto task =
            transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("slow")))), source.get_token());
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 1, 5000); // headers are on their way
        source.request_stop();
        QVERIFY(!task.isReady());
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
    }

    // The total time-out is already due when the stop arrives: whichever abort runs first, a stopped
    // call ends as a cancellation.
    void stopRacingTheTotalTimeout_endsCancelled()
    {
        LoopbackHttpServer server;
        server.setRoute("/never", LoopbackHttpServer::Route::never());
        URLSessionTransport transport;
        transport.setTimeouts(30s, 0ms);
        std::stop_source source;
        auto task =
            transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("never")))), source.get_token());
        source.request_stop();
        QCOMPARE(int(await(task).ending), int(Ending::cancelled));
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
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, 5000);
        first.request_stop();
        QCOMPARE(int(await(stopped).ending), int(Ending::cancelled));
        const Outcome out = await(other);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.body, QByteArray("late"));
    }

    void inactivityTimeout_isANetworkErrorNotACancellation()
    {
        LoopbackHttpServer server;
        server.setRoute("/never", LoopbackHttpServer::Route::never());
        URLSessionTransport transport;
        transport.setTimeouts(300ms, 30s);
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("never")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error, AIError::network(QStringLiteral("La requête a expiré.")));
    }

    void totalTimeout_endsATransferThatKeepsTrickling()
    {
        LoopbackHttpServer server;
        server.setRoute("/slow", LoopbackHttpServer::Route::trickle(50));
        URLSessionTransport transport;
        transport.setTimeouts(5s, 400ms);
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
        URLSessionTransport transport;
        transport.setTimeouts(10s, 60s);
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("endless")))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error,
                 AIError::network(QStringLiteral(
                     "La réponse du fournisseur dépasse 32 Mo : le transfert a été interrompu.")));
        QVERIFY(server.endlessBytesSent > URLSessionTransport::maxBodyBytes);
        QVERIFY2(server.endlessBytesSent < URLSessionTransport::maxBodyBytes + 16 * 1024 * 1024,
                 qPrintable(QString::number(server.endlessBytesSent)));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 10000);
    }

    // A sender that outpaces the reader cannot make the process hold much more than the cap: the
    // exchange ends with the cap's error, the connection is closed at once, and the peak resident size
    // grew by little more than the cap itself (a buffer doubled past the cap would cost twice it).
    void floodingPeer_costsLittleMoreThanTheCap_data()
    {
        QTest::addColumn<int>("chunkBytes");
        QTest::addRow("megabyte chunks") << 1024 * 1024;
        QTest::addRow("small chunks") << 4096;
    }
    void floodingPeer_costsLittleMoreThanTheCap()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's own bookkeeping hides the resident size of the transfer");
#endif
        QFETCH(int, chunkBytes);
#if defined(__GLIBC__)
        // Large buffers from the heap, where growing one copies it, rather than wherever the allocator's
        // moving threshold happens to put them: the peak then shows what the buffering really costs.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
#endif
        if (!resetPeakResidentSize())
            QSKIP("the peak resident size cannot be reset here");
        const qint64 before = statusBytes("VmRSS");
        FloodingPeer peer(chunkBytes);
        URLSessionTransport transport;
        transport.setTimeouts(30s, 60s);
        auto task = transport.send(get(peer.url()), {});
        const Outcome out = await(task);
        const qint64 growth = statusBytes("VmHWM") - before;
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(*out.error,
                 AIError::network(QStringLiteral(
                     "La réponse du fournisseur dépasse 32 Mo : le transfert a été interrompu.")));
        QTRY_VERIFY_WITH_TIMEOUT(peer.finished(), 10000); // the reader hung up
        QVERIFY2(growth < URLSessionTransport::maxBodyBytes * 3 / 2,
                 qPrintable(QStringLiteral("peak grew by %1 MB; the peer sent %2 MB")
                                .arg(growth / (1024 * 1024))
                                .arg(peer.bytesSent() / (1024 * 1024))));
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
            QCOMPARE(out.error->kind(), AIError::Case::network);
    }

    void delayedAnswer_withinTimeouts_arrives()
    {
        LoopbackHttpServer server;
        server.setRoute("/late", {200, {}, "late", 200});
        URLSessionTransport transport;
        auto task = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("late")))), {});
        QCOMPARE(await(task).result.body, QByteArray("late"));
    }

    void redirectToAnotherOrigin_isNotFollowed()
    {
        LoopbackHttpServer thirdParty;
        thirdParty.setRoute("/steal", {200, {}, "stolen"});
        LoopbackHttpServer server;
        const QByteArray elsewhere = thirdParty.baseUrl().resolved(QUrl(QStringLiteral("steal"))).toEncoded();
        server.setRoute("/go", {302, {{"Location", elsewhere}}, {}});
        server.setRoute("/here", {307, {{"Location", "/there"}}, {}});
        server.setRoute("/there", {200, {}, "same origin"});
        URLSessionTransport transport;

        auto away = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("go")))), {});
        const Outcome out = await(away);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.response.statusCode, 302);
        QTest::qWait(50);
        QVERIFY(thirdParty.received.isEmpty());

        auto near = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("here")))), {});
        QCOMPARE(await(near).result.body, QByteArray("same origin"));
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
        QCOMPARE(out.error->kind(), AIError::Case::network);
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
        QCOMPARE(out.error->kind(), AIError::Case::network);
        QVERIFY(!out.error->text().isEmpty());
        // Nobody listened: no request reached a vendor.
        QVERIFY(!out.error->reachedProvider());
    }
};

QTEST_GUILESS_MAIN(TestURLSessionTransport)
#include "tst_URLSessionTransport.moc"
