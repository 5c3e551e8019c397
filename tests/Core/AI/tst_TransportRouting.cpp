#include "Core/AI/URLSessionTransport.h"
#include "TransportTesting.h"
#include "support/LoopbackHttpServer.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace Corvelle;
using namespace TransportTesting;

// Where a request goes: exactly as given, through a proxy or never, after which redirects, and to
// which peers at all.
namespace {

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

class TestTransportRouting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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

    // A same-origin redirect is followed, the key going along to the same origin: 307 and 308 repeat
    // the request with its body; 301, 302 and 303 ask for the target with a GET, without the body and
    // its Content-Type.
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
        QCOMPARE(*out.error, AIError::unreachable(out.error->text()));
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
        QCOMPARE(*out.error, AIError::unreachable(out.error->text()));
        QVERIFY2(out.error->text().startsWith(QStringLiteral("SSL handshake failed")),
                 qPrintable(out.error->text()));
        QVERIFY(!out.error->reachedProvider());
        QCOMPARE(requestBytes, 0);
    }
};

QTEST_GUILESS_MAIN(TestTransportRouting)
#include "tst_TransportRouting.moc"
