#include "Platform/MailStandIn/StoreMetadata.h"

#include "Core/Support/FileSaves.h"
#include "Core/Support/LockFiles.h"
#include "Platform/MailStandIn/MailStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace Corvelle::MailStandIn::StoreMetadata {

const QString storeFile = QStringLiteral("store.json");
const QString selectionFile = QStringLiteral("selection.json");

namespace {

const QString idsFile = QStringLiteral("ids");

// The next id the counter gives: past lastMessageId once the last one was given (every id stays spent),
// maxMessageId, or maxMessageId + 1 as earlier versions wrote it; nothing when the counter is missing or
// damaged (below 1, or past those, like an index line past the top, see maxMessageId). Throws StoreError
// for a counter readOwnFile() refuses.
std::optional<qint64> readCounter(const QString& path)
{
    const std::optional<QByteArray> text = readOwnFile(path, metadataReadLimit);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 next = text->trimmed().toLongLong(&ok);
    if (!ok || next < 1 || next > maxMessageId + 1)
        return std::nullopt;
    return next;
}

} // namespace

namespace {

// What the store says of one of its own files that is a link, a pipe, a device or a folder, read or
// written alike.
StoreError notRegular(const QString& path)
{
    return StoreError(StoreError::Kind::io,
                      QDir::toNativeSeparators(path) + QStringLiteral(" is not a regular file; remove it"));
}

} // namespace

std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit)
{
    FileSaves::ReadResult read = FileSaves::readRegular(path, limit, FileSaves::Links::refuse);
    switch (read.status) {
    case FileSaves::ReadResult::Status::ok:
        return std::move(read.bytes);
    case FileSaves::ReadResult::Status::missing:
        return std::nullopt;
    case FileSaves::ReadResult::Status::failed:
        break;
    }
    const QString shown = QDir::toNativeSeparators(path);
    switch (read.failure.kind) {
    case FileSaves::Failure::Kind::notRegular:
        throw notRegular(path);
    case FileSaves::Failure::Kind::tooLarge:
        throw StoreError(StoreError::Kind::io,
                         shown + QStringLiteral(" is too large to be read (over %1 MiB)").arg(limit >> 20));
    case FileSaves::Failure::Kind::system:
        break;
    }
    throw StoreError(StoreError::Kind::io,
                     QStringLiteral("cannot read ") + shown + QStringLiteral(": ") + read.failure.reason);
}

QJsonObject readJsonObject(const QString& path)
{
    const std::optional<QByteArray> text = readOwnFile(path, metadataReadLimit);
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject();
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, const QString& failure)
{
    const std::optional<FileSaves::Failure> failed =
        FileSaves::save(path, bytes, {FileSaves::Links::refuse, std::nullopt});
    if (!failed)
        return;
    if (failed->kind == FileSaves::Failure::Kind::notRegular)
        throw notRegular(path);
    throw StoreError(StoreError::Kind::io,
                     (failure.isEmpty() ? QStringLiteral("cannot write ") + path : failure) +
                         QStringLiteral(": ") + failed->reason);
}

namespace {

// The highest message id any folder index of the store uses, and any id of the selection: the
// directories are walked (never through a symbolic link, never into cur/, new/ or tmp/), which only
// happens when the store's id counter is missing and an id is needed. An id past lastMessageId counts
// for nothing: a line holding one is damaged and never listed (MaildirIndex::load()), and a selection
// holding one names no message the store gave.
qint64 highestIdInUse(const QString& root, const QString& metadataDir)
{
    qint64 top = 0;
    const auto consider = [&top](qint64 id) {
        if (id <= lastMessageId)
            top = std::max(top, id);
    };
    std::function<void(const QString&, int)> walk = [&](const QString& dir, int depth) {
        // An index that cannot be read here (a link, a pipe, a file past the bound, one the system
        // refuses) may hold ids the counter would then give again, once it is readable: readOwnFile()
        // throws its StoreError, naming it, and no id is given until it is removed or readable. A
        // folder without an index has no id in use.
        const std::optional<QByteArray> index =
            readOwnFile(dir + QStringLiteral("/.corvelle-index"), indexReadLimit);
        const QByteArray lines = index.value_or(QByteArray());
        for (qsizetype at = 0; at < lines.size();) {
            qsizetype end = lines.indexOf('\n', at);
            if (end < 0)
                end = lines.size();
            const qsizetype tab = lines.indexOf('\t', at);
            bool ok = false;
            const qint64 id =
                lines.mid(at, (tab >= 0 && tab < end ? tab : end) - at).trimmed().toLongLong(&ok);
            if (ok)
                consider(id);
            at = end + 1;
        }
        if (depth > 64)
            return;
        const QStringList children =
            QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString& child : children) {
            const QString path = dir + QLatin1Char('/') + child;
            if (child == QLatin1String("cur") || child == QLatin1String("new") ||
                child == QLatin1String("tmp") || path == metadataDir)
                continue;
            walk(path, depth + 1);
        }
    };
    walk(root, 0);
    const QJsonObject selection = readJsonObject(metadataDir + QStringLiteral("/") + selectionFile);
    QJsonArray all = selection.value(QStringLiteral("application")).toArray();
    for (const QJsonValue& viewer : selection.value(QStringLiteral("viewers")).toArray()) {
        for (const QJsonValue& v : viewer.toArray())
            all.append(v);
    }
    for (const QJsonValue& v : all)
        consider(v.toInteger());
    return top;
}

} // namespace

StoreLock::StoreLock(const QString& metadataDir) : m_lock(metadataDir + QStringLiteral("/lock"))
{
    // The lock's folder is made by the first change of a plain Maildir tree; when it cannot be, the
    // system says why (a read-only tree, a full disk) at a second try.
    if (!QDir().mkpath(metadataDir) && ::mkdir(QFile::encodeName(metadataDir).constData(), 0777) != 0 &&
        errno != EEXIST)
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot lock the mail store: %1: %2")
                                                   .arg(QDir::toNativeSeparators(metadataDir),
                                                        QString::fromLocal8Bit(std::strerror(errno))));
    // A holder keeps the lock for as long as it runs, however long it is stopped or slow: it keeps the
    // file's native lock (LockFiles). Such a holder, or one on a hung file system, may never let go, and
    // waiting for it without end would hang every other store call. Giving up before anything is written
    // leaves nothing half done.
    QString offending;
    QString reason;
    switch (
        LockFiles::tryLock(m_lock, std::chrono::milliseconds(MailStore::lockWaitMs()), &offending, &reason)) {
    case LockFiles::Result::taken:
        return;
    case LockFiles::Result::held:
        throw StoreError(StoreError::Kind::timedOut,
                         QStringLiteral("the mail store is held by another program"));
    case LockFiles::Result::notALockFile:
        throw StoreError(StoreError::Kind::io,
                         QStringLiteral("the mail store cannot be locked: %1 is not a lock file; remove it")
                             .arg(QDir::toNativeSeparators(offending)));
    case LockFiles::Result::failed:
        break;
    }
    // Why, as the system tells it: a read-only or full disk makes every change fail here.
    throw StoreError(StoreError::Kind::io, reason.isEmpty()
                                               ? QStringLiteral("cannot lock the mail store")
                                               : QStringLiteral("cannot lock the mail store: ") + reason);
}

IdAllocator::IdAllocator(const QString& root, const QString& metadataDir)
    : m_root(root), m_metadataDir(metadataDir), m_path(metadataDir + QStringLiteral("/") + idsFile)
{
    if (const std::optional<qint64> next = readCounter(m_path))
        m_next = *next;
    else
        m_rebuild = true;
}

void IdAllocator::rebuildWhenMissing()
{
    if (!m_rebuild)
        return;
    m_next = std::max(m_next, highestIdInUse(m_root, m_metadataDir) + 1);
    m_rebuild = false;
    m_dirty = true;
}

qint64 IdAllocator::next()
{
    rebuildWhenMissing();
    // Every id up to the last is taken: refuse rather than give one that wraps or is in use.
    if (m_next > lastMessageId)
        throw StoreError(StoreError::Kind::io, QStringLiteral("the mail store has no message id left"));
    m_dirty = true;
    return m_next++;
}

qint64 IdAllocator::nextOrZero()
{
    rebuildWhenMissing();
    return m_next > lastMessageId ? 0 : next();
}

void IdAllocator::raiseAbove(qint64 id)
{
    if (id >= m_next) {
        m_next = id + 1;
        m_dirty = true;
    }
}

void IdAllocator::commit()
{
    // A counter still to be rebuilt gave no id: it stays missing, and the next change that needs one
    // rebuilds it. What raiseAbove() saw alone is no counter: other indexes may hold higher ids.
    if (m_dirty && !m_rebuild)
        writeFileAtomically(m_path, QByteArray::number(m_next) + '\n');
    m_dirty = false;
}

bool counterReaches(const QString& metadataDir, qint64 id)
{
    std::optional<qint64> next;
    try {
        next = readCounter(metadataDir + QStringLiteral("/") + idsFile);
    } catch (const StoreError&) {
        // Refused: every change that would give an id fails on it first, with its reason.
        return false;
    }
    return next && id >= *next;
}

// Loads a folder's index under the store's lock and brings it up to date, ids from `ids`.
bool loadAndReconcile(MaildirIndex& index, IdAllocator& ids)
{
    index.load();
    ids.raiseAbove(index.maxId());
    return index.reconcile([&ids] { return ids.nextOrZero(); });
}

} // namespace Corvelle::MailStandIn::StoreMetadata
