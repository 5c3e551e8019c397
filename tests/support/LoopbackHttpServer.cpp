/*
 * Serves scripted HTTP answers to the peers of a test, all driven by the signals of the event
 * loop. Bytes gather in a buffer per socket until a whole request is there; it is then parsed,
 * recorded in `received` and matched by path, first against the raw routes and then against the
 * scripted ones. The route decides whether the answer goes out at once, after a delay or not at
 * all, and whether it ends. A socket's buffer entry lives until that socket disconnects.
 */
#include "support/LoopbackHttpServer.h"

#include <QTimer>

// Names match whatever their case; the first of several equal headers wins, and an absent one
// gives an empty value.
QByteArray LoopbackHttpServer::Received::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress& address, quint16 port)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    m_server.listen(address, port);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

void LoopbackHttpServer::setRoute(const QByteArray& path, Route route)
{
    m_routes.insert(path, std::move(route));
}

void LoopbackHttpServer::setRawRoute(const QByteArray& path, QByteArray bytes)
{
    m_rawRoutes.insert(path, std::move(bytes));
}

QUrl LoopbackHttpServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_server.serverAddress().toString());
    url.setPort(m_server.serverPort());
    url.setPath(QStringLiteral("/"));
    return url;
}

int LoopbackHttpServer::openConnections() const
{
    int open = 0;
    // A socket that is closing keeps its entry until it has disconnected, so the state is checked
    // rather than counting entries.
    for (auto it = m_buffers.cbegin(); it != m_buffers.cend(); ++it) {
        if (it.key()->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request may come in several reads: without the blank line yet, the bytes stay buffered for
    // the next call.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Received request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // Waits for the whole body, 4 being the blank line's bytes: with headerEnd at 35 and a length
    // of 5, 44 bytes are needed.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    // Recorded before any route is looked up, so requests left unanswered or answered 404 count
    // too.
    received.append(request);

    QByteArray path = request.target;
    if (const qsizetype q = path.indexOf('?'); q >= 0)
        path.truncate(q);
    if (const auto raw = m_rawRoutes.constFind(path); raw != m_rawRoutes.constEnd()) {
        socket->write(*raw);
        socket->disconnectFromHost();
        return;
    }
    Route route;
    if (const auto it = m_routes.constFind(path); it != m_routes.constEnd())
        route = *it;
    else
        route.status = 404;

    if (route.neverAnswer)
        return;
    if (route.delayMs > 0) {
        // The peer may hang up during the delay, which deletes the socket; the guard is then null
        // and nothing is sent.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(route.delayMs, this, [this, guard, route] {
            if (guard)
                answer(guard, route);
        });
        return;
    }
    answer(socket, route);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Route& route)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(route.status) + " Scripted\r\n";
    for (const auto& [name, value] : route.headers)
        out += name + ": " + value + "\r\n";
    // Endless wins over trickle, and neither sends the route's body.
    if (route.endless) {
        out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        socket->write(out);
        // Keeps a few chunks queued, topped up as the peer reads them.
        const QByteArray chunk =
            QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'a') + "\r\n";
        auto topUp = [this, socket, chunk] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 4 * chunk.size()) {
                socket->write(chunk);
                // Counts the payload only, without the chunk's size line and line ends.
                endlessBytesSent += 64 * 1024;
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        topUp();
        return;
    }
    if (route.trickleMs > 0) {
        out += "Content-Length: 1000000\r\nConnection: close\r\n\r\n";
        socket->write(out);
        // Owned by the socket, so the ticking stops when the socket is deleted.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        timer->start(route.trickleMs);
        return;
    }
    out += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += route.body;
    socket->write(out);
    // Closes only once the queued bytes are written, so the answer is not cut short.
    socket->disconnectFromHost();
}
