#pragma once

#include "Core/AI/FlowAnalysis.h"
#include "Core/Security/SecretStore.h"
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
// The file is read only when it is (or links to) a regular file of at most maxFileBytes; anything else
// (a pipe, a device, a file too large) counts as a failed read.
//
// Threading: GUI thread only, synchronous (file read, encryption and atomic write included) except for
// the secret store: a store that may block (the desktop keyring) is reached only through ready(), on
// the key-store worker's thread within its time limit, and the synchronous calls use what it fetched.
// Nothing throws: at worst the cache behaves as an empty one.
//
// Losing the cache costs the user money, so a keyring or file read that *fails* (as opposed to finding
// nothing) never leads to a new key or a rewritten file: the cache then keeps what this process stores
// in memory only and leaves the key and the file as they are until the next launch.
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
    // worker; the second form makes one of its own for `secrets` (a store in memory, in tests).
    AnalysisCache(QString directory, std::shared_ptr<SecretWorker> keys);
    AnalysisCache(QString directory, std::shared_ptr<SecretStore> secrets);

    AnalysisCache(const AnalysisCache&) = delete;
    AnalysisCache& operator=(const AnalysisCache&) = delete;

    // The application's cache: under tests a fresh temporary folder "brivane-tests-<UUID>" with an
    // in-memory key; otherwise the user's data folder with the key in the keyring that `keys` reaches.
    // Touches nothing.
    static std::unique_ptr<AnalysisCache> makeDefault(std::shared_ptr<SecretWorker> keys);

    // Fetches the cache key from a store that may block, once, off the window's thread; with
    // `forWriting`, also creates and saves a key when none is stored (the first write needs it).
    // Callers await it before the calls below: until it has answered, lookups and counts start it
    // and find the cache empty, and a store keeps its entry in memory only (nothing is replaced).
    // Finished at once with a store that never blocks, which the calls below read in place. The
    // task holds nothing of the cache, which may go meanwhile.
    QCoro::Task<void> ready(bool forWriting = false);
    // Whether the key is at hand: fetched by ready(), or in a store that never blocks.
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
    KeyLookup symmetricKey(bool create);
    QByteArray encodeEntries() const;
    bool decodeEntries(const QByteArray& plaintext);
    void evictOldest();

    // An entry with its member of the file's JSON object ("key":{...}), kept encoded so that the
    // rewrite after every store only encodes the new entry.
    struct Slot
    {
        Entry entry;
        QByteArray member;
    };

    // What ready() fetched from a store that may block; shared with its task.
    struct Fetched
    {
        std::optional<KeyLookup> lookup;
    };
    static QCoro::Task<void> fetch(std::shared_ptr<Fetched> fetched, std::shared_ptr<SecretWorker> worker,
                                   bool create);

    QString m_filePath;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<SecretWorker> m_worker;
    std::shared_ptr<Fetched> m_fetched = std::make_shared<Fetched>();
    QHash<QString, Slot> m_entries;
    bool m_loaded = false;
    bool m_writingSuspended = false;
};

} // namespace Corvelle
