// One instance per user: a lock file elects the running instance, a local socket carries the URLs.
#include "App/SingleInstance.h"

#include "Core/Support/LockFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSocketNotifier>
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
#include <utility>

namespace Corvelle {

namespace {

// A request: a 32-bit big-endian count, then per URL a 32-bit big-endian length and its UTF-8 bytes.
// The answer is one byte. Bounds keep a stray client from making the instance buffer without end.
constexpr quint32 kMaxUrls = SingleInstance::maxUrls;
constexpr quint32 kMaxUrlBytes = SingleInstance::maxUrlBytes;
constexpr char kAck = 'k';
constexpr char kRefused = 'r';
constexpr int kClientTimeoutMs = int(SingleInstance::clientTimeout.count());
// After an accept found no descriptor free and no waiting client to drop, the next try.
constexpr int kAcceptRetryMs = 250;

bool withinBounds(const QStringList& urls)
{
    if (urls.size() > SingleInstance::maxUrls)
        return false;
    for (const QString& url : urls) {
        if (url.toUtf8().size() > SingleInstance::maxUrlBytes)
            return false;
    }
    return true;
}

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

// Whether `dir` is a folder (not a link) of ours that no one else can enter. A folder open to others is
// refused, never closed: its mode is not ours to change, and another user could answer in our place.
static bool isPrivateFolder(const QString& dir)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(dir).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

static QString socketPathIn(const QString& dir)
{
    return dir % QStringLiteral("/com.lumeroc.Corvelle.socket");
}

// Whether `path` fits in the address of a local socket.
static bool fitsSocketAddress(const QString& path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// `dir` when it is a private folder of ours, creating it (0700) when it is missing.
static bool takePrivateFolder(const QString& dir)
{
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(dir);
}

static QString tempRuntimeFolder()
{
    return QDir::tempPath() % QStringLiteral("/runtime-") % QString::number(::getuid());
}

static QString cacheRuntimeFolder()
{
    QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cacheHome) && QDir::isAbsolutePath(QDir::homePath()))
        cacheHome = QDir::homePath() % QStringLiteral("/.cache");
    if (!QDir::isAbsolutePath(cacheHome))
        return {};
    return cacheHome % QStringLiteral("/com.lumeroc.Corvelle/runtime");
}

static bool usableFolder(const QString& dir)
{
    return fitsSocketAddress(socketPathIn(dir));
}

// The last resort's folders of ours that exist: "<temp>/runtime-<uid>-XXXXXX", private, by name.
static QStringList lastResortFolders()
{
    const QString prefix = QFileInfo(tempRuntimeFolder()).fileName() % QLatin1Char('-');
    QStringList folders;
    const QStringList names = QDir(QDir::tempPath())
                                  .entryList({prefix % QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString dir = QDir::tempPath() % QLatin1Char('/') % name;
        if (name.size() == prefix.size() + 6 && usableFolder(dir) && isPrivateFolder(dir))
            folders.append(dir);
    }
    return folders;
}

// The first usable of: $XDG_RUNTIME_DIR, when it is a private folder of ours; "<temp>/runtime-<uid>",
// as Qt falls back for its own runtime location, when it is missing (then created) or private and ours;
// "<cache home>/com.lumeroc.Corvelle/runtime" in the user's own home, when someone else holds the
// first two; a private folder "<temp>/runtime-<uid>-XXXXXX" as the last resort, one made by an earlier
// launch or a new one. A folder whose socket name would not fit in a socket address is passed over.
// Empty when none can be had.
static QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && usableFolder(runtime) && isPrivateFolder(runtime))
        return runtime;
    const QString temp = tempRuntimeFolder();
    if (usableFolder(temp) && takePrivateFolder(temp))
        return temp;
    const QString home = cacheRuntimeFolder();
    if (!home.isEmpty() && usableFolder(home) && QDir().mkpath(QFileInfo(home).path()) &&
        takePrivateFolder(home))
        return home;
    if (const QStringList earlier = lastResortFolders(); !earlier.isEmpty())
        return earlier.first();
    QByteArray pattern = QFile::encodeName(temp % QStringLiteral("-XXXXXX"));
    if (usableFolder(QFile::decodeName(pattern)) && ::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return {};
}

// Every existing private folder of ours other than `chosen` where a launch may have listened: those
// privateRuntimeFolder() chooses when other folders are usable than now. None is created.
static QStringList otherRuntimeFolders(const QString& chosen)
{
    QStringList candidates{qEnvironmentVariable("XDG_RUNTIME_DIR"), tempRuntimeFolder(),
                           cacheRuntimeFolder()};
    candidates += lastResortFolders();
    QStringList folders;
    for (const QString& dir : std::as_const(candidates)) {
        if (dir.isEmpty() || dir == chosen || folders.contains(dir))
            continue;
        if (usableFolder(dir) && isPrivateFolder(dir))
            folders.append(dir);
    }
    return folders;
}

static QString lockPathIn(const QString& dir)
{
    return dir % QStringLiteral("/com.lumeroc.Corvelle.lock");
}

SingleInstance::Location SingleInstance::defaultLocation()
{
    const QString dir = privateRuntimeFolder();
    if (dir.isEmpty())
        return {};
    Location location{socketPathIn(dir), lockPathIn(dir), {}};
    for (const QString& other : otherRuntimeFolders(dir))
        location.elsewhere.push_back({socketPathIn(other), lockPathIn(other), {}});
    return location;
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
    m_error = nullptr;
    if (m_location.lockPath.isEmpty()) {
        m_error = [] {
            return QCoreApplication::translate("SingleInstance",
                                               "Aucun dossier privé pour le verrou de Brivane.");
        };
        return Claim::failed;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        // An instance that an earlier launch started in another folder is the running one: this launch
        // never becomes a second.
        const Location* running = runningElsewhere();
        if (!running) {
            const LockFiles::Result taken = takeLock();
            if (taken == LockFiles::Result::taken)
                return Claim::primary;
            if (taken != LockFiles::Result::held)
                return Claim::failed;
            running = &m_location;
        }
        // Another instance runs: what it cannot take, or cannot be asked, is said at once.
        if (!fitsSocketAddress(running->socketPath)) {
            m_error = [folder = QDir::toNativeSeparators(QFileInfo(running->socketPath).path())] {
                return QCoreApplication::translate(
                           "SingleInstance",
                           "Brivane est déjà ouvert, mais il ne peut pas recevoir de demande : le chemin "
                           "du dossier %1 est trop long pour une prise locale.")
                    .arg(folder);
            };
            return Claim::failed;
        }
        Delivery delivery = Delivery::refused;
        if (withinBounds(urls))
            delivery = forward(running->socketPath, urls);
        if (delivery == Delivery::acknowledged)
            return Claim::forwarded;
        if (delivery == Delivery::refused) {
            m_error = [] {
                return QCoreApplication::translate(
                           "SingleInstance",
                           "Brivane est déjà ouvert et a refusé cette demande : %1 adresses au plus, "
                           "de %2 Ko chacune au plus.")
                    .arg(maxUrls)
                    .arg(maxUrlBytes / 1024);
            };
            return Claim::failed;
        }
        if (deadline.hasExpired()) {
            m_error = [] {
                return QCoreApplication::translate(
                    "SingleInstance",
                    "Brivane est déjà ouvert mais ne répond pas. Quittez-le, puis réessayez.");
            };
            return Claim::failed;
        }
        QThread::msleep(100);
    }
}

const SingleInstance::Location* SingleInstance::runningElsewhere() const
{
    for (const Location& place : m_location.elsewhere) {
        if (place.lockPath.isEmpty() || place.lockPath == m_location.lockPath ||
            !QFileInfo::exists(place.lockPath))
            continue;
        QLockFile lock(place.lockPath);
        switch (LockFiles::tryLock(lock, std::chrono::milliseconds(0))) {
        case LockFiles::Result::taken:
            // No one runs there (a stale lock is removed on the way): given back at once.
            lock.unlock();
            break;
        case LockFiles::Result::held:
            return &place;
        case LockFiles::Result::notALockFile:
        case LockFiles::Result::failed:
            break; // no instance can hold a lock there
        }
    }
    return nullptr;
}

static bool socketAddress(const QString& socketPath, sockaddr_un& address)
{
    const QByteArray path = QFile::encodeName(socketPath);
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

SingleInstance::Delivery SingleInstance::forward(const QString& socketPath, const QStringList& urls,
                                                 std::chrono::milliseconds timeout)
{
    sockaddr_un address{};
    if (!socketAddress(socketPath, address))
        return Delivery::unreachable;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Delivery::unreachable;
    const QDeadlineTimer deadline(timeout);
    Delivery delivery = Delivery::unreachable;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        writeAll(fd, encode(urls), deadline)) {
        pollfd pfd{fd, POLLIN, 0};
        char answer = 0;
        if (::poll(&pfd, 1, int(deadline.remainingTime())) > 0 && ::recv(fd, &answer, 1, 0) == 1) {
            if (answer == kAck)
                delivery = Delivery::acknowledged;
            else if (answer == kRefused)
                delivery = Delivery::refused;
        }
    }
    ::close(fd);
    return delivery;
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
    if (m_listener >= 0)
        return true;
    sockaddr_un address{};
    if (!socketAddress(m_location.socketPath, address)) {
        m_error = [path = QDir::toNativeSeparators(m_location.socketPath)] {
            return QCoreApplication::translate(
                       "SingleInstance", "Le chemin %1 est trop long pour une prise locale : Brivane ne "
                                         "recevra pas les demandes des lancements suivants.")
                .arg(path);
        };
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Only the user may connect: the socket file takes this mode when it is bound.
    if (fd < 0 || ::fchmod(fd, 0600) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        m_error = [path = QDir::toNativeSeparators(m_location.socketPath),
                   reason = QString::fromLocal8Bit(std::strerror(errno))] {
            return QCoreApplication::translate("SingleInstance", "Impossible d'ouvrir la prise %1 : %2")
                .arg(path, reason);
        };
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::stopListening()
{
    for (QLocalSocket* socket : std::exchange(m_clients, {})) {
        socket->abort();
        socket->deleteLater();
    }
    if (m_listener < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(m_location.socketPath).constData());
}

void SingleInstance::release()
{
    stopListening();
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool SingleInstance::reclaim()
{
    if (isPrimary())
        return listen();
    m_error = nullptr;
    return takeLock() == LockFiles::Result::taken && listen();
}

LockFiles::Result SingleInstance::takeLock()
{
    auto lock = std::make_unique<QLockFile>(m_location.lockPath);
    QString offending;
    const LockFiles::Result result = LockFiles::tryLock(*lock, std::chrono::milliseconds(0), &offending);
    switch (result) {
    case LockFiles::Result::taken:
        m_lock = std::move(lock);
        // A socket file left here belongs to no live instance: the lock says so.
        ::unlink(QFile::encodeName(m_location.socketPath).constData());
        break;
    case LockFiles::Result::held:
        break;
    case LockFiles::Result::notALockFile:
        m_error = [path = QDir::toNativeSeparators(offending)] {
            return QCoreApplication::translate(
                       "SingleInstance",
                       "%1 n'est pas un fichier de verrou. Supprimez-le, puis relancez Brivane.")
                .arg(path);
        };
        break;
    case LockFiles::Result::failed:
        m_error = [path = QDir::toNativeSeparators(m_location.lockPath)] {
            return QCoreApplication::translate("SingleInstance", "Impossible de créer le verrou %1.")
                .arg(path);
        };
        break;
    }
    return result;
}

bool SingleInstance::dropOldestClient()
{
    if (m_clients.isEmpty())
        return false;
    QLocalSocket* oldest = m_clients.takeFirst();
    oldest->abort();
    oldest->deleteLater();
    return true;
}

void SingleInstance::accept()
{
    while (m_listener >= 0) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: a waiting client makes room; with none, the socket keeps
                // listening and the connection is taken a little later.
                if (dropOldestClient())
                    continue;
                m_notifier->setEnabled(false);
                QTimer::singleShot(kAcceptRetryMs, this, [this] {
                    if (m_notifier) {
                        m_notifier->setEnabled(true);
                        accept();
                    }
                });
            }
            return;
        }
        if (m_clients.size() >= maxWaitingClients)
            dropOldestClient();
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        m_clients.append(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_clients.removeOne(socket);
            socket->deleteLater();
        });
        // A client that never finishes its request is dropped.
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(QStringLiteral("clientDeadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
        deadline->start(kClientTimeoutMs);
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
        // Said, so that the later launch can tell its user why nothing opened.
        socket->setProperty("request", QVariant());
        socket->write(&kRefused, 1);
        socket->flush();
        socket->disconnectFromServer();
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
