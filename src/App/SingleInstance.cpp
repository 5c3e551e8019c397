// One instance per user: a lock file elects the running instance, a local socket carries the URLs.
#include "App/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Corvelle {

namespace {

// A request: a 32-bit big-endian count, then per URL a 32-bit big-endian length and its UTF-8 bytes.
// The answer is one byte. Bounds keep a stray client from making the instance buffer without end.
constexpr quint32 kMaxUrls = 64;
constexpr quint32 kMaxUrlBytes = 64 * 1024;
constexpr char kAck = 'k';
constexpr int kClientTimeoutMs = 5000;

QByteArray encode(const QStringList& urls)
{
    QByteArray out;
    const auto append32 = [&out](quint32 value) {
        const quint32 big = qToBigEndian(value);
        out.append(reinterpret_cast<const char*>(&big), sizeof big);
    };
    append32(static_cast<quint32>(urls.size()));
    for (const QString& url : urls) {
        const QByteArray bytes = url.toUtf8();
        append32(static_cast<quint32>(bytes.size()));
        out.append(bytes);
    }
    return out;
}

enum class Parse
{
    incomplete,
    complete,
    invalid
};

Parse decode(const QByteArray& data, QStringList& urls)
{
    qsizetype at = 0;
    const auto read32 = [&](quint32& value) {
        if (data.size() - at < 4)
            return false;
        value = qFromBigEndian<quint32>(data.constData() + at);
        at += 4;
        return true;
    };
    quint32 count = 0;
    if (!read32(count))
        return Parse::incomplete;
    if (count > kMaxUrls)
        return Parse::invalid;
    QStringList result;
    for (quint32 i = 0; i < count; ++i) {
        quint32 size = 0;
        if (!read32(size))
            return Parse::incomplete;
        if (size > kMaxUrlBytes)
            return Parse::invalid;
        if (data.size() - at < qsizetype(size))
            return Parse::incomplete;
        result.append(QString::fromUtf8(data.constData() + at, size));
        at += size;
    }
    if (at != data.size())
        return Parse::invalid;
    urls = result;
    return Parse::complete;
}

bool writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, int(deadline.remainingTime())) <= 0)
            return false;
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

// Whether `dir` is a folder (not a link) of ours that no one else can enter; a folder of ours that is
// open to others is closed first. Another user could answer in our place in any other folder.
static bool isPrivateFolder(const QString& dir)
{
    const QByteArray path = QFile::encodeName(dir);
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// $XDG_RUNTIME_DIR when it is a private folder of ours. When it is not set, or names a folder that is
// missing (a session that set it up badly, a `su` that kept the other user's), or one we cannot use,
// "<temp>/runtime-<uid>", created 0700, as Qt falls back for its own runtime location. Empty when
// neither is ours.
static QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString fallback = QDir::tempPath() % QStringLiteral("/runtime-") % QString::number(::getuid());
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return isPrivateFolder(fallback) ? fallback : QString();
}

SingleInstance::Location SingleInstance::defaultLocation()
{
    const QString dir = privateRuntimeFolder();
    if (dir.isEmpty())
        return {};
    const QString base = dir % QStringLiteral("/com.lumeroc.Corvelle");
    return {base % QStringLiteral(".socket"), base % QStringLiteral(".lock")};
}

SingleInstance::SingleInstance(Location location, QObject* parent)
    : QObject(parent), m_location(std::move(location))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::isPrimary() const
{
    return m_lock && m_lock->isLocked();
}

SingleInstance::Claim SingleInstance::claim(const QStringList& urls, std::chrono::milliseconds patience)
{
    m_error.clear();
    if (m_location.lockPath.isEmpty()) {
        m_error =
            QCoreApplication::translate("SingleInstance", "Aucun dossier privé pour le verrou de Brivane.");
        return Claim::failed;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        auto lock = std::make_unique<QLockFile>(m_location.lockPath);
        // Only a lock whose process is gone is stale, however old it is.
        lock->setStaleLockTime(std::chrono::milliseconds(0));
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            // A socket file left here belongs to no live instance: the lock says so.
            QLocalServer::removeServer(m_location.socketPath);
            return Claim::primary;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            m_error = QCoreApplication::translate("SingleInstance", "Impossible de créer le verrou %1.")
                          .arg(QDir::toNativeSeparators(m_location.lockPath));
            return Claim::failed;
        }
        if (forward(m_location.socketPath, urls))
            return Claim::forwarded;
        if (deadline.hasExpired()) {
            m_error = QCoreApplication::translate(
                "SingleInstance", "Brivane est déjà ouvert mais ne répond pas. Quittez-le, puis réessayez.");
            return Claim::failed;
        }
        QThread::msleep(100);
    }
}

bool SingleInstance::forward(const QString& socketPath, const QStringList& urls,
                             std::chrono::milliseconds timeout)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(timeout);
    bool acknowledged = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        writeAll(fd, encode(urls), deadline)) {
        pollfd pfd{fd, POLLIN, 0};
        char answer = 0;
        if (::poll(&pfd, 1, int(deadline.remainingTime())) > 0 && ::recv(fd, &answer, 1, 0) == 1)
            acknowledged = answer == kAck;
    }
    ::close(fd);
    return acknowledged;
}

QStringList SingleInstance::urlArguments(const QStringList& arguments)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    QStringList urls;
    for (const QString& argument : arguments) {
        if (scheme.match(argument).hasMatch())
            urls.append(argument);
    }
    return urls;
}

bool SingleInstance::listen()
{
    if (!isPrimary())
        return false;
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_location.socketPath)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool SingleInstance::reclaim()
{
    if (isPrimary())
        return listen();
    auto lock = std::make_unique<QLockFile>(m_location.lockPath);
    lock->setStaleLockTime(std::chrono::milliseconds(0));
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    QLocalServer::removeServer(m_location.socketPath);
    return listen();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its request is dropped.
        QTimer::singleShot(kClientTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    QStringList urls;
    switch (decode(buffer, urls)) {
    case Parse::incomplete:
        socket->setProperty("request", buffer);
        return;
    case Parse::invalid:
        socket->abort();
        return;
    case Parse::complete:
        break;
    }
    socket->setProperty("request", QVariant());
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (urls.isEmpty())
        Q_EMIT activationRequested();
    for (const QString& url : urls)
        Q_EMIT urlReceived(url);
}

} // namespace Corvelle
