#include "Core/AI/CurlExchange.h"

#include "Core/AI/VendorConstants.h"

#include <QPointer>
#include <algorithm>

namespace Corvelle {

namespace {

constexpr long readBufferBytes = 64 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

bool hasHeader(const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    return std::any_of(headers.cbegin(), headers.cend(), [&name](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

CurlExchange::CurlExchange(std::shared_ptr<CurlSession> session, HTTPRequest request, Limits limits)
    : m_session(std::move(session)), m_limits(limits), m_url(std::move(request.url)),
      m_method(std::move(request.method)), m_requestHeaders(std::move(request.headers)),
      m_requestBody(std::move(request.body))
{
    m_total.setSingleShot(true);
    QObject::connect(&m_total, &QTimer::timeout, this, [this] { abort(Ending::timedOut); });
    m_idle.setSingleShot(true);
    QObject::connect(&m_idle, &QTimer::timeout, this, [this] {
        // The timer is not restarted for every piece received: it checks, when due, how long the
        // transfer has really been still.
        const auto still = std::chrono::steady_clock::now() - m_lastActivity;
        if (still < m_limits.inactivity)
            m_idle.start(std::chrono::ceil<std::chrono::milliseconds>(m_limits.inactivity - still));
        else
            abort(Ending::timedOut);
    });
}

CurlExchange::~CurlExchange()
{
    if (m_easy) {
        m_session->stop(m_easy);
        releaseHandle();
    }
}

void CurlExchange::start()
{
    m_total.start(m_limits.total);
    startLeg();
}

void CurlExchange::cancel()
{
    abort(Ending::cancelled);
}

void CurlExchange::startLeg()
{
    m_headerBytes = 0;
    m_interimAnswer = false;
    m_headersEnded = false;
    m_progress = -1;
    m_overflow = Ending::running;
    m_status = 0;
    m_headers.clear();
    m_body = QByteArray();
    m_errorBuffer[0] = '\0';

    if (!m_curl) {
        m_curl = Libcurl::get();
        if (!m_curl) {
            finish(Ending::noLibrary);
            return;
        }
    }
    m_easy = m_curl->easyInit();
    if (!m_easy) {
        failLeg(CURLE_OUT_OF_MEMORY, QString());
        return;
    }
    // A handle libcurl did not take whole would send another request than this one.
    if (const CURLcode code = setUpLeg(m_easy); code != CURLE_OK) {
        failLeg(code, QString());
        return;
    }
    touch();
    if (m_limits.inactivity.count() > 0)
        m_idle.start(m_limits.inactivity);
    if (QString failure = m_session->start(*m_curl, m_easy); !failure.isEmpty())
        failLeg(CURLE_FAILED_INIT, std::move(failure));
}

CURLcode CurlExchange::setUpLeg(CURL* e)
{
    CURLcode code = CURLE_OK;
    auto set = [this, e, &code](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = m_curl->easySetopt(e, option, value);
    };
    const QByteArray url = m_url.toEncoded(QUrl::RemoveFragment);
    set(CURLOPT_URL, url.constData()); // copied by libcurl
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // The environment's proxies (http_proxy, all_proxy, ...) serve only requests that leave the machine.
    if (Vendor::isThisMachine(m_url.host()))
        set(CURLOPT_PROXY, "");
    set(CURLOPT_NOSIGNAL, 1L);
    // A call stopped while its name is being resolved leaves the resolver's thread to end by itself
    // rather than waiting for it: stopping never blocks the event loop.
    set(CURLOPT_QUICK_EXIT, 1L);
    // One request per connection at a time: what the peer sends waits in the socket until read.
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_BUFFERSIZE, readBufferBytes);
    set(CURLOPT_ERRORBUFFER, static_cast<char*>(m_errorBuffer));
    set(CURLOPT_PRIVATE, static_cast<void*>(static_cast<CurlTransfer*>(this)));
    set(CURLOPT_WRITEFUNCTION, &CurlExchange::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_HEADERFUNCTION, &CurlExchange::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &CurlExchange::onProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    // Redirects are this exchange's business (same origin only); libcurl keeps no cookie unless told.

    bool sendsBody = false;
    if (m_method == "GET" && m_requestBody.isEmpty()) {
        set(CURLOPT_HTTPGET, 1L);
    } else if (m_method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (!m_requestBody.isEmpty() || m_method == "POST" || m_method == "PUT" || m_method == "PATCH") {
        sendsBody = true;
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_requestBody.size()));
        set(CURLOPT_POSTFIELDS, m_requestBody.constData()); // lives as long as the leg
        if (m_method != "POST")
            set(CURLOPT_CUSTOMREQUEST, m_method.constData());
    } else {
        set(CURLOPT_CUSTOMREQUEST, m_method.constData());
    }

    // The request's own headers, in their order, and none of libcurl's own but Host and Content-Length.
    auto append = [this, &code](const QByteArray& line) {
        if (code != CURLE_OK)
            return;
        // On failure libcurl leaves the list as it was, without the line.
        if (curl_slist* longer = m_curl->slistAppend(m_headerList, line.constData()))
            m_headerList = longer;
        else
            code = CURLE_OUT_OF_MEMORY;
    };
    for (const auto& [name, value] : m_requestHeaders) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        append(value.isEmpty() ? QByteArray(name + ';') : QByteArray(name + ": " + value));
    }
    // "Name:" keeps libcurl from adding its own header of that name.
    auto suppress = [this, &append](const QByteArray& name) {
        if (!hasHeader(m_requestHeaders, name))
            append(name + ':');
    };
    suppress("Accept");
    if (sendsBody) {
        suppress("Expect");
        suppress("Content-Type");
    }
    set(CURLOPT_HTTPHEADER, m_headerList);
    return code;
}

// The leg ends before its transfer began: nothing of it was sent.
void CurlExchange::failLeg(CURLcode code, QString detail)
{
    m_code = code;
    m_detail = detail.isEmpty() ? QString::fromLocal8Bit(m_curl->easyStrerror(code)) : std::move(detail);
    m_legNeverStarted = true;
    releaseHandle();
    finish(Ending::failed);
}

void CurlExchange::transferEnded(CURL* easy, CURLcode code, const QString& sessionFailure)
{
    Q_ASSERT(easy == m_easy);
    long proxyStatus = 0;
    m_curl->easyGetinfo(easy, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
    m_proxyStatus = std::max(m_proxyStatus, proxyStatus);
    if (m_overflow != Ending::running) {
        releaseHandle();
        finish(m_overflow);
        return;
    }
    if (!sessionFailure.isEmpty()) {
        m_code = code;
        m_detail = sessionFailure;
        releaseHandle();
        finish(Ending::failed);
        return;
    }
    if (code == CURLE_OUT_OF_MEMORY && !m_headersEnded) {
        // libcurl refuses a header line longer than its own bound (100 KB) as if it had run out of
        // memory: once the request went out, that is the answer's fault, like a header block too long.
        long requestBytes = 0;
        m_curl->easyGetinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
        if (requestBytes > 0) {
            releaseHandle();
            finish(Ending::headersTooLarge);
            return;
        }
    }
    if (code != CURLE_OK) {
        m_code = code;
        m_detail = QString::fromLocal8Bit(m_errorBuffer);
        if (m_detail.isEmpty())
            m_detail = QString::fromLocal8Bit(m_curl->easyStrerror(code));
        releaseHandle();
        finish(Ending::failed);
        return;
    }
    long status = 0;
    m_curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    m_anyLegAnswered = true;
    if (followRedirect(easy))
        return;
    releaseHandle();
    finish(Ending::answered);
}

bool CurlExchange::followRedirect(CURL* easy)
{
    if (!isRedirect(m_status))
        return false;
    char* location = nullptr;
    m_curl->easyGetinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (!location)
        return false;
    const QUrl target = QUrl::fromEncoded(QByteArray(location));
    // Elsewhere, the request's key headers would go with it: the answer comes back as it is.
    if (!target.isValid() || !sameOrigin(m_url, target))
        return false;
    releaseHandle();
    if (++m_redirects > maxRedirects) {
        m_code = CURLE_TOO_MANY_REDIRECTS;
        finish(Ending::failed);
        return true;
    }
    // 307 and 308 repeat the request as it was; the others ask for the target with a GET.
    if (m_status != 307 && m_status != 308 && m_method != "HEAD") {
        m_method = "GET";
        m_requestBody = QByteArray();
        m_requestHeaders.removeIf([](const auto& header) {
            return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0 ||
                   header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    m_url = target;
    startLeg();
    return true;
}

void CurlExchange::abort(Ending why)
{
    if (m_ending != Ending::running)
        return;
    if (m_easy) {
        m_session->stop(m_easy);
        releaseHandle();
    }
    finish(why);
}

void CurlExchange::finish(Ending why)
{
    m_ending = why;
    m_total.stop();
    m_idle.stop();
    if (why != Ending::answered) {
        m_body = QByteArray();
        m_headers.clear();
    }
    // Reported from the event loop, so that the awaiting coroutine never resumes inside the call that
    // ended the exchange (a cancellation, libcurl's processing of a socket).
    QPointer<CurlExchange> guard(this);
    QTimer::singleShot(0, m_session.get(), [guard] {
        if (!guard)
            return;
        guard->m_reported = true;
        if (const auto waiter = std::exchange(guard->m_waiter, {}))
            waiter.resume(); // may end the coroutine that owns this exchange: nothing follows
    });
}

void CurlExchange::touch()
{
    m_lastActivity = std::chrono::steady_clock::now();
}

void CurlExchange::releaseHandle()
{
    if (m_easy)
        m_curl->easyCleanup(m_easy);
    m_easy = nullptr;
    if (m_headerList)
        m_curl->slistFreeAll(m_headerList);
    m_headerList = nullptr;
}

size_t CurlExchange::onBody(char* data, size_t size, size_t count, void* exchange)
{
    auto* self = static_cast<CurlExchange*>(exchange);
    const qint64 bytes = qint64(size * count);
    self->touch();
    const qint64 held = self->m_body.size();
    const qint64 cap = self->m_limits.maxBodyBytes;
    if (held + bytes > cap) {
        // Refused where it is received: libcurl ends the transfer and closes the connection.
        self->m_overflow = Ending::bodyTooLarge;
        self->m_body = QByteArray();
        return CURL_WRITEFUNC_ERROR;
    }
    // The buffer grows by doubling but never beyond the cap, so a body near the cap costs its own size.
    if (held + bytes > self->m_body.capacity())
        self->m_body.reserve(
            qsizetype(std::min(std::max(held + bytes, 2 * qint64(self->m_body.capacity())), cap)));
    self->m_body.append(data, qsizetype(bytes));
    return size_t(bytes);
}

size_t CurlExchange::onHeader(char* data, size_t size, size_t count, void* exchange)
{
    auto* self = static_cast<CurlExchange*>(exchange);
    const size_t bytes = size * count;
    self->touch();
    self->m_headerBytes += qint64(bytes);
    if (self->m_headerBytes > maxHeaderBytes) {
        self->m_overflow = Ending::headersTooLarge;
        self->m_headers.clear();
        return 0;
    }
    const QByteArray line = QByteArray(data, qsizetype(bytes));
    if (line.startsWith("HTTP/")) {
        self->m_headers.clear(); // an interim answer's headers are not the answer's
        self->m_interimAnswer = line.mid(line.indexOf(' ') + 1).startsWith('1');
        return bytes;
    }
    if (line == "\r\n" || line == "\n") {
        if (!self->m_interimAnswer)
            self->m_headersEnded = true;
        return bytes;
    }
    if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
        // A folded line continues the previous header's value.
        if (!self->m_headers.isEmpty() && !line.trimmed().isEmpty())
            self->m_headers.last().second += ' ' + line.trimmed();
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        self->m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return bytes;
}

int CurlExchange::onProgress(void* exchange, curl_off_t, curl_off_t downloaded, curl_off_t,
                             curl_off_t uploaded)
{
    auto* self = static_cast<CurlExchange*>(exchange);
    // Sending a request body is activity too.
    if (downloaded + uploaded != self->m_progress) {
        self->m_progress = downloaded + uploaded;
        self->touch();
    }
    return 0;
}

} // namespace Corvelle
