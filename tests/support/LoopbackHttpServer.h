#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 (or another address of this machine) with an OS-chosen port
// (or a given one), answering scripted routes.
// Each route answers with a status, headers and body, optionally after a delay, or never.
// Requests are recorded in arrival order. Unknown paths answer 404 with an empty body.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Route
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;          // answer after this delay
        bool neverAnswer = false; // keep the connection open and say nothing
        int trickleMs = 0;        // send the headers, then one body byte every trickleMs (never ends)
        bool endless = false;     // a chunked body sent as fast as the peer reads it, never ending

        static Route never()
        {
            Route r;
            r.neverAnswer = true;
            return r;
        }
        static Route endlessChunks()
        {
            Route r;
            r.endless = true;
            return r;
        }
        static Route trickle(int everyMs)
        {
            Route r;
            r.trickleMs = everyMs;
            return r;
        }
    };
    struct Received
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    ~LoopbackHttpServer() override;

    // Routes match the request path without the query.
    void setRoute(const QByteArray& path, Route route);
    // Answers `path` with these bytes as they are (no HTTP framing), then closes the connection.
    void setRawRoute(const QByteArray& path, QByteArray bytes);
    // Whether it listens (a given port may be taken).
    bool isListening() const { return m_server.isListening(); }
    QUrl baseUrl() const; // "http://127.0.0.1:<port>/", or the address it listens on
    quint16 port() const { return m_server.serverPort(); }

    QList<Received> received;
    qint64 endlessBytesSent = 0; // body bytes of endless answers handed to the sockets so far
    int openConnections() const;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Route& route);

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, QByteArray> m_rawRoutes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
