#pragma once

#include "Core/Support/LockFiles.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QLocalSocket;
class QSocketNotifier;

namespace Corvelle {

// One running Corvelle per user. The first instance holds a lock file and listens on a local socket,
// both in the user's runtime folder (private to the user); a later `corvelle <url>` hands the raw text of
// its URL arguments to that instance and exits 0, and a later `corvelle` without URL asks it to come to
// the front. The lock is the running instance's while it keeps the file's native lock; one that no
// process keeps is taken over, together with its socket file, once it names a process that is gone or
// has not changed for 5 seconds (LockFiles). A lock path that holds no lock file is refused at once:
// claim() fails and names the path to remove.
//
// `claim()` runs before the application object exists (it blocks, with a deadline); `listen()` needs
// the event loop. Main thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    struct Location
    {
        QString socketPath;
        QString lockPath;
        // Where an earlier launch may have become the running instance instead (the folder chosen
        // depends on what is usable at each launch): claim() looks there first.
        std::vector<Location> elsewhere = {};
    };
    // "<runtime folder>/com.lumeroc.Corvelle.socket" and ".lock": $XDG_RUNTIME_DIR when it is a private
    // folder of ours, else (unset, missing, not ours, open to others, too long a path for a socket) a
    // 0700 folder of ours under the temporary folder, or in the user's cache folder when another user
    // holds that one, or a private folder "runtime-<uid>-…" under the temporary folder as the last
    // resort (an existing one of ours before a new one). Every other such folder of ours that exists
    // now is in `elsewhere`. No folder's mode is ever changed. Empty paths when none can be had (claim()
    // then fails).
    static Location defaultLocation();

    enum class Claim
    {
        primary,   // this process is the running instance; call listen() once the event loop exists
        forwarded, // the running instance took the request: exit 0
        failed     // no instance could be reached or become: see errorString()
    };

    enum class Delivery
    {
        acknowledged, // the running instance took the request
        refused,      // it answered that it will not take this request (too many or too long URLs)
        unreachable   // nothing answered at the socket, or its path cannot name a socket
    };

    // Bounds of a request that the running instance takes.
    static constexpr int maxUrls = 64;
    static constexpr int maxUrlBytes = 64 * 1024;
    // Connections that may wait for their request at one time; a further one drops the oldest.
    static constexpr int maxWaitingClients = 32;
    // A connection that has not finished its request by then is dropped.
    static constexpr std::chrono::milliseconds clientTimeout = std::chrono::seconds(5);

    explicit SingleInstance(Location location, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or hands `urls` (raw texts; empty: come to the front) to it: the
    // running instance is the live holder of a lock in `elsewhere`, or else of this location's. While
    // the lock is held by a live process whose socket does not answer yet (it is starting, or quitting
    // for a relaunch), tries again until `patience` has passed.
    Claim claim(const QStringList& urls, std::chrono::milliseconds patience = std::chrono::seconds(10));
    // Put in words when asked, in the interface language in force then: a launch refused before its
    // application object exists says it again in a window, in the language the user chose.
    QString errorString() const { return m_error ? m_error() : QString(); }
    bool isPrimary() const;

    // Accepts the requests of later instances (primary only). False with errorString() when the socket
    // cannot be opened.
    bool listen();
    // Stops listening and gives up the lock, so that a new instance can take over (relaunch).
    void release();
    // Takes the lock and listens again after release() (a relaunch whose new instance did not start);
    // false, the lock left alone, when another holder has it meanwhile.
    bool reclaim();

    // Sends `urls` to the instance listening at `socketPath` and waits for its answer. Blocking; needs
    // no application object.
    static Delivery forward(const QString& socketPath, const QStringList& urls,
                            std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // Launch arguments that are URLs ("scheme:…"), as written: options and their values are left out.
    static QStringList urlArguments(const QStringList& arguments);

Q_SIGNALS:
    // The raw text of one URL that a later instance was started with, in order.
    void urlReceived(const QString& raw);
    // A later instance was started without URL.
    void activationRequested();

private:
    void accept();
    void read(QLocalSocket* socket);
    bool dropOldestClient();
    // Tries once to take this location's lock and keeps it when taken; a path that holds no lock file,
    // or a lock file that cannot be created, is said in errorString().
    LockFiles::Result takeLock();
    // The first place of `elsewhere` whose lock a live process holds.
    const Location* runningElsewhere() const;
    void stopListening();

    Location m_location;
    std::unique_ptr<QLockFile> m_lock;
    // The listening socket, watched here rather than by QLocalServer, which closes and removes it for
    // good when one accept fails (out of descriptors): this one keeps listening.
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    QList<QLocalSocket*> m_clients;
    std::function<QString()> m_error;
};

} // namespace Corvelle
