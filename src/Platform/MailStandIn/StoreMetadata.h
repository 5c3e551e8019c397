#pragma once

#include "Platform/MailStandIn/MaildirIndex.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLockFile>
#include <QString>

// The store's own metadata beside its folders: the lock every change holds, the JSON files, and the
// store-wide message ids. Used by MailStore only.
namespace Corvelle::MailStandIn::StoreMetadata {

extern const QString storeFile;
extern const QString selectionFile;

// The JSON object a file holds; empty when it cannot be read.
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
// when the counter is missing or unreadable, above every index of the store.
class IdAllocator
{
public:
    IdAllocator(const QString& root, const QString& metadataDir);
    // Throws StoreError (io) when every id up to maxMessageId is taken.
    qint64 next();
    // 0 when no id is left.
    qint64 nextOrZero();
    void raiseAbove(qint64 id);
    void commit();

private:
    QString m_path;
    qint64 m_next = 1;
    bool m_dirty = false;
};

// Whether the store's counter has not passed `id`, an id in use, so that it could give it again: an index
// the store's changes never read (a folder restored from a backup, or merged by hand) may hold ids the
// counter has not reached. False for a missing or damaged counter, which is rebuilt above every id in
// use before it gives one.
bool counterReaches(const QString& metadataDir, qint64 id);

// Loads a folder's index under the store's lock and brings it up to date, ids from `ids`. With no id
// left, the files that would need one stay out of the index and the others are listed.
bool loadAndReconcile(MaildirIndex& index, IdAllocator& ids);

} // namespace Corvelle::MailStandIn::StoreMetadata
