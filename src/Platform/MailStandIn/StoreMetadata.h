#pragma once

#include "Platform/MailStandIn/MaildirIndex.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLockFile>
#include <QString>
#include <optional>

// The store's own metadata beside its folders: the lock every change holds, the JSON files, and the
// store-wide message ids. Used by MailStore only.
namespace Corvelle::MailStandIn::StoreMetadata {

extern const QString storeFile;
extern const QString selectionFile;

// How much of the store's own files is ever read. An index line takes about a hundred bytes, so an
// index of 256 MiB lists over two million messages, far past any folder of real mail; the counter, the
// selection and the store's description hold a few kilobytes, a selection of every message of a large
// store a few megabytes.
inline constexpr qint64 indexReadLimit = qint64(256) << 20;
inline constexpr qint64 metadataReadLimit = qint64(16) << 20;

// The bytes of one of the store's own files (a folder index, the counter, the JSON files): read only
// when the path itself holds a regular file of at most `limit` bytes (FileSaves::readRegular: a link is
// never followed, a pipe never waited on, a device or a folder never read). Nothing when the path holds
// nothing, as for a store that never wrote that file. Throws StoreError (io) otherwise, before anything
// is read: "<path> is not a regular file; remove it", "<path> is too large to be read (over <n> MiB)",
// or "cannot read <path>: <the system's text>".
std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit);
// The JSON object the file holds; empty when the file is missing or is not a JSON object. Throws
// StoreError like readOwnFile().
QJsonObject readJsonObject(const QString& path);
// Replaces one of the store's own files (a folder index, the counter, the JSON files) in one step,
// through FileSaves::save: every byte reaches the new file before it replaces the old one, and a path
// that holds a link, a pipe, a device or a folder is never written through. On failure the old file
// stays as it was and StoreError (io) says why: "<path> is not a regular file; remove it", or
// `failure` (by default "cannot write <path>") followed by the system's own text ("cannot write
// /s/.corvelle/ids: No space left on device").
void writeFileAtomically(const QString& path, const QByteArray& bytes, const QString& failure = {});

// Holds the store's lock file for the life of the object. Throws StoreError: timedOut when another
// holder keeps it past MailStore::lockWaitMs(), io when it cannot be created or its path holds no lock
// file.
class StoreLock
{
public:
    explicit StoreLock(const QString& metadataDir);

private:
    QLockFile m_lock;
};

// Hands out store-wide ids; the counter is written back before any index that uses them, so an
// interrupted change can skip ids but never reuse one. Every new id is above every id in use: above the
// indexes the change has loaded (raiseAbove), above every id a listing has met (counterReaches), and,
// when the counter is missing or damaged, above every index of the store, gathered when the first id is
// asked for. An index that readOwnFile() refuses then (a link, a pipe, a file past the bound, one the
// system refuses) may hold ids the counter would give again: next() and nextOrZero() throw its
// StoreError, which names it, and no id is given until it is removed or readable; a missing index holds
// none. A counter that readOwnFile() refuses is not rebuilt either: the constructor throws its
// StoreError, and no id is given until it is removed.
class IdAllocator
{
public:
    IdAllocator(const QString& root, const QString& metadataDir);
    // Throws StoreError (io) when every id up to lastMessageId is taken.
    qint64 next();
    // 0 when no id is left.
    qint64 nextOrZero();
    void raiseAbove(qint64 id);
    // Writes the counter when an id was given or raised; a missing counter that gave none stays missing.
    void commit();

private:
    void rebuildWhenMissing();

    QString m_root;
    QString m_metadataDir;
    QString m_path;
    qint64 m_next = 1;
    bool m_dirty = false;
    // The counter was missing or damaged and is not rebuilt yet.
    bool m_rebuild = false;
};

// Whether the store's counter has not passed `id`, an id in use, so that it could give it again: an index
// the store's changes never read (a folder restored from a backup, or merged by hand) may hold ids the
// counter has not reached. False for a missing or damaged counter, which is rebuilt above every id in
// use before it gives one, and for a counter readOwnFile() refuses, which gives none.
bool counterReaches(const QString& metadataDir, qint64 id);

// Loads a folder's index under the store's lock and brings it up to date, ids from `ids`. With no id
// left, the files that would need one stay out of the index and the others are listed.
bool loadAndReconcile(MaildirIndex& index, IdAllocator& ids);

} // namespace Corvelle::MailStandIn::StoreMetadata
