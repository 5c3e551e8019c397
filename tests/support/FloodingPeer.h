#pragma once

#include <QByteArray>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A hostile HTTP peer on 127.0.0.1, on a thread of its own: it reads each request's head and body,
// then answers 200 with an endless chunked body sent as fast as the connection takes it, whatever the
// reading side does (unlike the loopback server, it is not paced by the event loop of the process under
// test). `headers` answers an endless header block instead. Serves the connections one after another.
class FloodingPeer
{
public:
    enum class Flood
    {
        body,
        headers
    };

    explicit FloodingPeer(int chunkBytes = 1024 * 1024, Flood flood = Flood::body)
        : m_chunkBytes(chunkBytes), m_flood(flood)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 8) != 0 ||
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
    FloodingPeer(const FloodingPeer&) = delete;
    FloodingPeer& operator=(const FloodingPeer&) = delete;

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }
    qint64 bytesSent() const { return m_sent; }
    // When the peer had handed the connection more than `bytes` of its flood (steady clock), if it has.
    std::optional<std::chrono::steady_clock::time_point> sentPast(qint64 bytes) const
    {
        if (m_sent <= bytes || m_markBytes != bytes)
            return std::nullopt;
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_markTime.load()));
    }
    // Notes the time the flood passes `bytes` (one mark per peer).
    void markAt(qint64 bytes) { m_markBytes = bytes; }
    // Connections whose reader hung up.
    int connectionsClosed() const { return m_closed; }

private:
    void run()
    {
        while (!m_stop) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            flood(fd);
            ::close(fd);
            ++m_closed;
        }
    }
    void flood(int fd)
    {
        timeval tick{0, 100'000}; // blocked sends wake up to notice the end of the test
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
        if (!readRequest(fd))
            return;
        QByteArray unit; // a megabyte of frames per send
        if (m_flood == Flood::body) {
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
                return;
            for (int i = 0; i < (1024 * 1024) / m_chunkBytes; ++i)
                unit +=
                    QByteArray::number(m_chunkBytes, 16) + "\r\n" + QByteArray(m_chunkBytes, 'a') + "\r\n";
        } else {
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\n"))
                return;
            while (unit.size() < 1024 * 1024)
                unit += "X-Flood: " + QByteArray(64, 'h') + "\r\n";
        }
        while (sendAll(fd, unit)) {
            const qint64 before = m_sent.fetch_add(unit.size());
            if (before <= m_markBytes && before + unit.size() > m_markBytes)
                m_markTime = std::chrono::steady_clock::now().time_since_epoch().count();
        }
    }
    // The head, then as many body bytes as Content-Length says.
    bool readRequest(int fd)
    {
        QByteArray request;
        char buffer[16 * 1024];
        qsizetype end = -1;
        while ((end = request.indexOf("\r\n\r\n")) < 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, n);
        }
        qint64 length = 0;
        for (const QByteArray& line : request.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        qint64 have = request.size() - (end + 4);
        while (have < length) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            have += n;
        }
        return true;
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
    Flood m_flood;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_closed = 0;
    std::atomic<qint64> m_sent = 0;
    std::atomic<qint64> m_markBytes = -1;
    std::atomic<std::chrono::steady_clock::rep> m_markTime = 0;
};
