#pragma once

#include "Core/AI/FlowAnalysis.h"
#include "Core/Security/SecretWorker.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace Corvelle {

// Every triage analysis kept across launches, by the content hash of the analysed message, so that an
// unchanged message is never sent to a model twice.
//
// The file "analyses.brivane" in the given folder is one AES-256-GCM sealed box (12-byte nonce,
// ciphertext, 16-byte tag) over a JSON object of entries; the 256-bit key lives in the secret store
// as Base64 under "cache.analyses.key". At most 5000 entries, no expiry; the file is rewritten whole
// at every store.
//
// The file is read only when it is a regular file of at most maxFileBytes; anything else (a link, a
// pipe, a device, a file too large) counts as a failed read, and is never replaced.
//
// Threading: GUI thread only, synchronous (file read, encryption and atomic write included) except for
// the key: the secret store may block (the desktop keyring), so it is reached only through ready(), on
// the key-store worker's thread within its time limit, and the synchronous calls use what it fetched.
// Nothing throws: at worst the cache behaves as an empty one.
//
// Losing the cache costs the user money, so a keyring or file read that *fails* (as opposed to finding
// nothing) never leads to a new key or a rewritten file: the cache then keeps what this process stores
// in memory only and leaves the key and the file as they are. A file that cannot be read stays so for
// the process. A key read that failed (a locked keyring, a prompt dismissed) is asked again at the next
// use only once the keyring has shown itself open since: a stored secret read, or a save, succeeded
// (the user unlocked it to save or test a key). A read that found nothing shows nothing (a locked
// keyring answers it too), so a prompt the user dismissed is not followed by another one nothing of
// theirs asked for. Once the key comes the file is read and what this process stored meanwhile joins
// it.
class AnalysisCache
{
public:
    struct Entry
    {
        FlowAnalysis analysis;
        QDateTime storedAt;

        bool operator==(const Entry&) const = default;
    };

    static constexpr int maxEntries = 5000;
    // A file larger than this is not read (nor replaced): 5000 entries fit in far less.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    static QString fileName();   // "analyses.brivane"
    static QString keyAccount(); // "cache.analyses.key"

    // Nothing is read until the first lookup, store or count. `keys` is the application's key-store
    // worker.
    AnalysisCache(QString directory, std::shared_ptr<SecretWorker> keys);

    AnalysisCache(const AnalysisCache&) = delete;
    AnalysisCache& operator=(const AnalysisCache&) = delete;

    // The application's cache, its key in the store that `keys` reaches: under tests in a fresh
    // temporary folder "brivane-tests-<UUID>", otherwise in the user's data folder. Touches nothing.
    static std::unique_ptr<AnalysisCache> makeDefault(std::shared_ptr<SecretWorker> keys);

    // Fetches the cache key off the window's thread, once (again after a failed read, once the store
    // has shown itself open since); with `forWriting`, also creates and saves a key when none is
    // stored (the first write needs it). Callers await it before the calls below: until it has
    // answered, lookups and counts start it and find the cache empty, and a store keeps its entry in
    // memory only (nothing is replaced). The task holds nothing of the cache, which may go meanwhile.
    QCoro::Task<void> ready(bool forWriting = false);
    // Whether the key's answer is at hand and stands: fetched by ready(), and not a failed read that
    // is due to be asked again.
    bool isReady() const;

    // The stored analysis for the content hash, whatever its age; nothing for an empty hash.
    std::optional<FlowAnalysis> analysis(const QString& contentHash);
    // Stores (or replaces) the analysis, evicts the oldest entries above the limit, writes the file.
    // An empty hash does nothing at all.
    void store(const FlowAnalysis& analysis, const QString& contentHash, const QDateTime& now);
    // Empties the cache and deletes its file; the old file is not read again in this process.
    void removeAll();
    // The number of analyses held (loads first; a failed load counts 0).
    int count();

    QString filePath() const { return m_filePath; }

private:
    enum class KeyStatus
    {
        found,
        absent,
        readFailed
    };
    struct KeyLookup
    {
        KeyStatus status = KeyStatus::absent;
        QByteArray key;
    };

    void load();
    void save();
    bool sealEntries(QByteArray& box, const QByteArray& key) const;
    bool decodeEntries(const QByteArray& plaintext);
    void evictOldest();

    // An entry with its member of the file's JSON object ("key":{...}), kept encoded so that the
    // rewrite after every store only encodes the new entry.
    struct Slot
    {
        Entry entry;
        QByteArray member;
    };

    // What ready() fetched; shared with its task.
    struct Fetched
    {
        std::optional<KeyLookup> lookup;
        // The store's answers showing it open when the read failed: it is asked again once they grew.
        quint64 openAnswersAtFailure = 0;
        bool retryDue(const SecretWorker& worker) const;
    };
    static QCoro::Task<void> fetch(std::shared_ptr<Fetched> fetched, std::shared_ptr<SecretWorker> worker,
                                   bool create);

    QString m_filePath;
    std::shared_ptr<SecretWorker> m_worker;
    std::shared_ptr<Fetched> m_fetched = std::make_shared<Fetched>();
    QHash<QString, Slot> m_entries;
    // The sealed file as last written; its memory serves the next save (a full cache is megabytes,
    // taken afresh from the system at every store otherwise).
    QByteArray m_sealed;
    bool m_loaded = false;
    // The file could not be read as the cache's own: neither read again nor replaced in this process.
    bool m_fileUnreadable = false;
    // Loaded while the key read had failed: the file is read once the key comes.
    bool m_keyFailed = false;
};

} // namespace Corvelle
