#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"
#include "Core/AI/Libcurl.h"
#include "Core/AI/URLSessionTransport.h"
#include "HeldLookups.h"
#include "support/AwaitTask.h"
#include "support/FloodingPeer.h"
#include "support/LoopbackHttpServer.h"
#include "support/VendorFlood.h"

#include <QCoroTask>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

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

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// Sets an environment variable for the life of the guard (unset when `value` is null).
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// None of the proxy variables libcurl reads is set, for the life of the guard, but those set after it.
struct NoProxyEnvironment
{
    EnvironmentGuard guards[7]{{"http_proxy", QByteArray()},  {"https_proxy", QByteArray()},
                               {"HTTPS_PROXY", QByteArray()}, {"all_proxy", QByteArray()},
                               {"ALL_PROXY", QByteArray()},   {"no_proxy", QByteArray()},
                               {"NO_PROXY", QByteArray()}};
};

// A header block of `lines` lines of `bytes` bytes each.
Headers bulkyHeaders(int lines, int bytes)
{
    Headers headers;
    for (int i = 0; i < lines; ++i)
        headers.append({"X-Bulk-" + QByteArray::number(i), QByteArray(bytes, 'h')});
    return headers;
}

// A certificate for 127.0.0.1 that nothing trusts, and its key.
std::pair<QSslCertificate, QSslKey> untrustedCertificate()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray bytes(data, size);
        BIO_free(bio);
        return bytes;
    };
    const QByteArray certificatePem = pem([certificate](BIO* bio) { PEM_write_bio_X509(bio, certificate); });
    const QByteArray keyPem =
        pem([key](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(certificate);
    EVP_PKEY_free(key);
    return {QSslCertificate(certificatePem), QSslKey(keyPem, QSsl::Ec)};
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
        QVERIFY(Libcurl::problem().isEmpty());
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
        URLSessionTransport transport;
        transport.setTimeouts(30s, 0ms);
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
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, 5000);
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
        auto transport = std::make_unique<URLSessionTransport>();
        transport->setTimeouts(std::chrono::milliseconds(inactivityMs), std::chrono::milliseconds(totalMs));
        std::stop_source source;
        auto task = transport->send(get(QUrl(QStringLiteral("https://vendor.held.test/v1/models"))),
                                    source.get_token());
        QTRY_COMPARE_WITH_TIMEOUT(lookups.held(), 1, 5000);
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
        QTRY_COMPARE_WITH_TIMEOUT(peer.connectionsClosed(), 1, 10000); // the reader hung up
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
        QTRY_COMPARE_WITH_TIMEOUT(peer.connectionsClosed(), 1, 10000);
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

    void redirectToAnotherOrigin_isNotFollowed_data()
    {
        QTest::addColumn<bool>("samePort");
        QTest::addRow("same host, another port") << false;
        QTest::addRow("another host, same scheme and port") << true;
    }
    void redirectToAnotherOrigin_isNotFollowed()
    {
        QFETCH(bool, samePort);
        std::unique_ptr<LoopbackHttpServer> thirdParty;
        std::unique_ptr<LoopbackHttpServer> server;
        if (samePort) {
            // 127.0.0.2 is this machine too; its port, taken again on 127.0.0.1 (tried a few times,
            // in case that one is in use there).
            for (int attempt = 0; attempt < 20 && !(server && server->isListening()); ++attempt) {
                thirdParty = std::make_unique<LoopbackHttpServer>(QHostAddress(QStringLiteral("127.0.0.2")));
                server = std::make_unique<LoopbackHttpServer>(QHostAddress::LocalHost, thirdParty->port());
            }
        } else {
            thirdParty = std::make_unique<LoopbackHttpServer>();
            server = std::make_unique<LoopbackHttpServer>();
        }
        QVERIFY(thirdParty->isListening() && server->isListening());
        QCOMPARE(server->port() == thirdParty->port(), samePort);
        thirdParty->setRoute("/steal", {200, {}, "stolen"});
        const QByteArray elsewhere =
            thirdParty->baseUrl().resolved(QUrl(QStringLiteral("steal"))).toEncoded();
        server->setRoute("/go", {302, {{"Location", elsewhere}}, {}});
        server->setRoute("/here", {307, {{"Location", "/there"}}, {}});
        server->setRoute("/there", {200, {}, "same origin"});
        URLSessionTransport transport;

        auto away = transport.send(get(server->baseUrl().resolved(QUrl(QStringLiteral("go")))), {});
        const Outcome out = await(away);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.response.statusCode, 302);
        QTest::qWait(50);
        QVERIFY(thirdParty->received.isEmpty());

        auto near = transport.send(get(server->baseUrl().resolved(QUrl(QStringLiteral("here")))), {});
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

    // The request goes as it is given: its headers in their order with their case, its body, and of the
    // transport's own headers only Host and Content-Length. A cookie the vendor sets is never sent back.
    void request_goesExactlyAsGiven()
    {
        LoopbackHttpServer server;
        server.setRoute("/v1/messages", {200, {{"Set-Cookie", "session=1; Path=/"}}, "{}"});
        server.setRoute("/v1/models", {200, {}, "{}"});
        URLSessionTransport transport;
        const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());

        HTTPRequest post = get(server.baseUrl().resolved(QUrl(QStringLiteral("v1/messages"))));
        post.method = "POST";
        post.headers.append({QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01")});
        post.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        // Longer than the size above which some clients first ask the server whether to send it.
        post.body = "{\"model\":\"m\",\"input\":\"" + QByteArray(4000, 'x') + "\"}";
        auto sent = transport.send(post, {});
        QCOMPARE(int(await(sent).ending), int(Ending::result));

        auto listing = transport.send(get(server.baseUrl().resolved(QUrl(QStringLiteral("v1/models")))), {});
        QCOMPARE(int(await(listing).ending), int(Ending::result));

        QCOMPARE(server.received.size(), 2);
        const auto& first = server.received.at(0);
        QCOMPARE(first.method, QByteArray("POST"));
        QCOMPARE(first.target, QByteArray("/v1/messages"));
        QCOMPARE(first.headers, (Headers{{"Host", host},
                                         {"x-api-key", "secret-key"},
                                         {"anthropic-version", "2023-06-01"},
                                         {"Content-Type", "application/json"},
                                         {"Content-Length", QByteArray::number(post.body.size())}}));
        QCOMPARE(first.body, post.body);
        const auto& second = server.received.at(1);
        QCOMPARE(second.method, QByteArray("GET"));
        QCOMPARE(second.headers, (Headers{{"Host", host}, {"x-api-key", "secret-key"}}));
        QCOMPARE(second.body, QByteArray());
    }

    // A same-origin redirect is followed as the platform's clients do: 307 and 308 repeat the request
    // with its body, the others ask for the target with a GET; the key goes along, to the same origin.
    void sameOriginRedirect_keepsOrDropsTheBodyByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addRow("307") << 307 << QByteArray("POST") << true;
        QTest::addRow("308") << 308 << QByteArray("POST") << true;
        QTest::addRow("303") << 303 << QByteArray("GET") << false;
        QTest::addRow("302") << 302 << QByteArray("GET") << false;
        QTest::addRow("301") << 301 << QByteArray("GET") << false;
    }
    void sameOriginRedirect_keepsOrDropsTheBodyByStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        LoopbackHttpServer server;
        server.setRoute("/from", {status, {{"Location", "/to?x=1"}}, "moved"});
        server.setRoute("/to", {200, {}, "arrived"});
        URLSessionTransport transport;
        HTTPRequest request = get(server.baseUrl().resolved(QUrl(QStringLiteral("from"))));
        request.method = "POST";
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = R"({"a":1})";
        auto task = transport.send(request, {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.response.statusCode, 200);
        QCOMPARE(out.result.body, QByteArray("arrived"));
        QCOMPARE(server.received.size(), 2);
        const auto& followed = server.received.at(1);
        QCOMPARE(followed.target, QByteArray("/to?x=1"));
        QCOMPARE(followed.method, method);
        QCOMPARE(followed.header("x-api-key"), QByteArray("secret-key"));
        QCOMPARE(followed.body, withBody ? request.body : QByteArray());
        QCOMPARE(followed.header("Content-Type").isEmpty(), !withBody);
    }

    // The proxy the environment names carries the request (to a plain http address, the proxy gets
    // the whole address as the request's target).
    void proxyFromTheEnvironment_carriesTheRequest()
    {
        LoopbackHttpServer proxy;
        proxy.setRoute("http://vendor.example.invalid/v1/models", {200, {}, "through the proxy"});
        const EnvironmentGuard httpProxy("http_proxy", proxy.baseUrl().toEncoded());
        const EnvironmentGuard noProxy("no_proxy", QByteArray());
        const EnvironmentGuard noProxyUpper("NO_PROXY", QByteArray());
        URLSessionTransport transport;
        auto task = transport.send(get(QUrl(QStringLiteral("http://vendor.example.invalid/v1/models"))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.body, QByteArray("through the proxy"));
        QCOMPARE(proxy.received.size(), 1);
        QCOMPARE(proxy.received.first().target, QByteArray("http://vendor.example.invalid/v1/models"));
        QCOMPARE(proxy.received.first().header("x-api-key"), QByteArray("secret-key"));
    }

    // A request to this machine goes to it directly whatever proxy the environment names (on a plain
    // http address the proxy would get the key in clear), also when no_proxy names other hosts only.
    void addressOfThisMachine_neverGoesThroughAProxy_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<QString>("host");
        const QByteArray unset;
        QTest::addRow("http_proxy, 127.0.0.1")
            << QByteArray("http_proxy") << unset << QStringLiteral("127.0.0.1");
        QTest::addRow("all_proxy, localhost")
            << QByteArray("all_proxy") << unset << QStringLiteral("localhost");
        QTest::addRow("ALL_PROXY, ::1") << QByteArray("ALL_PROXY") << unset << QStringLiteral("::1");
        QTest::addRow("http_proxy, no_proxy naming others")
            << QByteArray("http_proxy") << QByteArray("example.com,10.0.0.1") << QStringLiteral("127.0.0.1");
    }
    void addressOfThisMachine_neverGoesThroughAProxy()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, noProxy);
        QFETCH(QString, host);
        LoopbackHttpServer proxy;
        LoopbackHttpServer server(host == u"::1" ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
        QVERIFY(server.isListening());
        server.setRoute("/v1/models", {200, {}, "direct"});
        const NoProxyEnvironment clean;
        const EnvironmentGuard proxyVariable(variable.constData(), proxy.baseUrl().toEncoded());
        const EnvironmentGuard noProxyVariable("no_proxy", noProxy);
        QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("v1/models")));
        url.setHost(host);
        URLSessionTransport transport;
        auto task = transport.send(get(url), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::result));
        QCOMPARE(out.result.body, QByteArray("direct"));
        QCOMPARE(server.received.size(), 1);
        QVERIFY(proxy.received.isEmpty());
    }

    // An https address elsewhere keeps the environment's proxy: it is asked for a tunnel, which carries
    // nothing in clear (here it refuses, and the call ends before anything reached the vendor).
    void httpsAddress_keepsTheEnvironmentsProxy()
    {
        LoopbackHttpServer proxy;
        const NoProxyEnvironment clean;
        const EnvironmentGuard httpsProxy("https_proxy", proxy.baseUrl().toEncoded());
        URLSessionTransport transport;
        auto task = transport.send(get(QUrl(QStringLiteral("https://vendor.example.invalid/v1/models"))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QVERIFY(!out.error->reachedProvider());
        QCOMPARE(proxy.received.size(), 1);
        QCOMPARE(proxy.received.first().method, QByteArray("CONNECT"));
        QCOMPARE(proxy.received.first().target, QByteArray("vendor.example.invalid:443"));
        QCOMPARE(proxy.received.first().header("x-api-key"), QByteArray());
    }

    // A request libcurl cannot take whole is not sent in part: a method past libcurl's bound on a
    // text option is refused before anything goes out, not replaced by GET.
    void requestLibcurlRefuses_isNotSent()
    {
        LoopbackHttpServer server;
        URLSessionTransport transport;
        HTTPRequest request = get(server.baseUrl().resolved(QUrl(QStringLiteral("v1/models"))));
        request.method = QByteArray(8'000'001, 'M');
        auto task = transport.send(request, {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(out.error->kind(), AIError::Case::network);
        QVERIFY(!out.error->reachedProvider());
        QTest::qWait(50);
        QVERIFY(server.received.isEmpty());
    }

    // A peer whose certificate nothing vouches for is refused during the handshake: no request, and
    // so no key, went to it.
    void untrustedCertificate_isRefusedBeforeSending()
    {
        const auto [certificate, key] = untrustedCertificate();
        QVERIFY(!certificate.isNull() && !key.isNull());
        QSslServer server;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        server.setSslConfiguration(configuration);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int requestBytes = 0;
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server, &requestBytes] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [socket, &requestBytes] { requestBytes += int(socket->readAll().size()); });
            }
        });
        URLSessionTransport transport;
        auto task = transport.send(
            get(QUrl(QStringLiteral("https://127.0.0.1:%1/v1/models").arg(server.serverPort()))), {});
        const Outcome out = await(task);
        QCOMPARE(int(out.ending), int(Ending::aiError));
        QCOMPARE(out.error->kind(), AIError::Case::network);
        QVERIFY2(out.error->text().startsWith(QStringLiteral("SSL handshake failed")),
                 qPrintable(out.error->text()));
        QVERIFY(!out.error->reachedProvider());
        QCOMPARE(requestBytes, 0);
    }
};

QTEST_GUILESS_MAIN(TestURLSessionTransport)
#include "tst_URLSessionTransport.moc"
