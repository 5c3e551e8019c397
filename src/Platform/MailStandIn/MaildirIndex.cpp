#include "Platform/MailStandIn/MaildirIndex.h"

#include "Core/Support/FileSaves.h"
#include "Platform/MailStandIn/MaildirFiles.h"
#include "Platform/MailStandIn/MessageText.h"
#include "Platform/MailStandIn/StoreMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Corvelle::MailStandIn {

namespace {

const QString indexName = QStringLiteral(".corvelle-index");
// Version 1 wrote file names as they are; version 2 escapes backslash, tab, line feed and carriage return in
// them, so any name fits on its line; version 3 writes the Message-ID as the application reads it
// (MessageIdentity), where the earlier ones kept another reading of it. All are read; version 3 is
// written, and the Message-IDs of an older index are read again from the files.
const QByteArray indexHeaderV1 = "corvelle-index 1";
const QByteArray indexHeaderV2 = "corvelle-index 2";
const QByteArray indexHeader = "corvelle-index 3";

QString baseName(const QString& relativeFile)
{
    return relativeFile.mid(relativeFile.indexOf(QLatin1Char('/')) + 1);
}

QString uniqueName(const QString& relativeFile)
{
    return MaildirFiles::uniqueName(baseName(relativeFile));
}

QString sanitizeField(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QByteArray escapeName(const QByteArray& name)
{
    QByteArray out;
    out.reserve(name.size());
    for (const char c : name) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The name escapeName() wrote; nothing when the field holds an escape it never writes.
std::optional<QByteArray> unescapeName(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) != '\\') {
            out += field.at(i);
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field.at(i)) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Whether one of the folder's Maildir directories is a symbolic link: the store never reads or writes
// through one, so every message file stays inside the store.
bool hasLinkedMaildirDirectory(const QString& folderDir)
{
    for (const char* sub : {"/cur", "/new", "/tmp"}) {
        if (QFileInfo(folderDir + QLatin1String(sub)).isSymLink())
            return true;
    }
    return false;
}

} // namespace

MaildirIndex::MaildirIndex(QString folderDir) : m_dir(std::move(folderDir)) {}

void MaildirIndex::load()
{
    if (hasLinkedMaildirDirectory(m_dir))
        throw StoreError(StoreError::Kind::io, QStringLiteral("refusing a symbolic link in ") + m_dir);
    m_entries.clear();
    m_diskFiles.clear();
    m_hadIndex = false;
    m_staleMessageIds = false;
    // A link, a pipe, a device or a folder at the index's path, or an index past the bound, fails this
    // folder's listing and changes with the reason (StoreError); a missing index is built afresh.
    if (const std::optional<QByteArray> all =
            StoreMetadata::readOwnFile(m_dir + QLatin1Char('/') + indexName, StoreMetadata::indexReadLimit)) {
        const QList<QByteArray> lines = all->split('\n');
        const QByteArray header = lines.isEmpty() ? QByteArray() : lines.first();
        const bool escaped = header == indexHeader || header == indexHeaderV2;
        if (escaped || header == indexHeaderV1) {
            m_hadIndex = true;
            m_staleMessageIds = header != indexHeader;
            m_entries.reserve(lines.size());
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QList<QByteArray> f = lines.at(i).split('\t');
                if (f.size() != 5)
                    continue;
                Entry e;
                bool ok = false;
                e.id = f.at(0).toLongLong(&ok);
                // An id past any the store could have given is a damaged line: its file is indexed
                // again under a fresh id, so the counter never runs past the top and wraps, nor is
                // taken to the top by one line.
                if (!ok || e.id <= 0 || e.id > lastMessageId)
                    continue;
                if (f.at(2) != "-") {
                    const qint64 secs = f.at(2).toLongLong(&ok);
                    if (ok)
                        e.received = secs;
                }
                e.messageId = QString::fromUtf8(f.at(3));
                const std::optional<QByteArray> name = escaped ? unescapeName(f.at(4)) : f.at(4);
                if (!name)
                    continue;
                e.file = MaildirFiles::decodeName(*name);
                if (!isMessageFile(e.file))
                    continue;
                m_entries.append(e);
            }
        }
    }
    for (const char* sub : {"cur", "new"}) {
        const QString subdir = QString::fromLatin1(sub);
        for (const QString& n : MaildirFiles::listFiles(m_dir + QLatin1Char('/') + subdir))
            m_diskFiles.append(subdir + QLatin1Char('/') + n);
    }
}

bool MaildirIndex::needsReconcile() const
{
    if (!m_hadIndex || m_staleMessageIds || m_entries.size() != m_diskFiles.size())
        return true;
    // One line per file and one file per line, under distinct ids: nothing was added, removed, renamed
    // or repeated.
    QSet<QString> unmatched(m_diskFiles.cbegin(), m_diskFiles.cend());
    QSet<qint64> ids;
    ids.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        if (!unmatched.remove(e.file) || ids.contains(e.id))
            return true;
        ids.insert(e.id);
    }
    return false;
}

bool MaildirIndex::reconcile(const std::function<qint64()>& nextId)
{
    // Every file is claimed by one line at most. A line first claims the file it names; a line whose
    // file is gone then follows a rename (flags changed, moved from new/ to cur/) to a file of the same
    // unique name that no line names. Two files under one unique name (a synchroniser's copy, a hand
    // edit) are two messages, each with its own line.
    QSet<QString> unclaimed(m_diskFiles.cbegin(), m_diskFiles.cend());
    bool changed = !m_hadIndex;
    QList<Entry> entries = m_entries;
    QList<bool> alive(entries.size(), false);
    for (qsizetype i = 0; i < entries.size(); ++i)
        alive[i] = unclaimed.remove(entries.at(i).file);
    QStringList renamed(unclaimed.cbegin(), unclaimed.cend());
    std::sort(renamed.begin(), renamed.end());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (alive.at(i))
            continue;
        changed = true;
        const QString key = uniqueName(entries.at(i).file);
        const auto it = std::find_if(renamed.begin(), renamed.end(),
                                     [&key](const QString& file) { return uniqueName(file) == key; });
        if (it == renamed.end())
            continue; // vanished, or a repeated line whose file another line holds
        entries[i].file = *it;
        renamed.erase(it);
        alive[i] = true;
    }
    QList<Entry> kept;
    kept.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (alive.at(i))
            kept.append(entries.at(i));
    }
    if (m_staleMessageIds) {
        for (Entry& e : kept)
            e.messageId = readMessageId(e.file);
        m_staleMessageIds = false;
        changed = true;
    }
    QSet<qint64> usedIds;
    // An id on two lines (an index edited or merged by hand): the first keeps it, the other message
    // gets a new one, so an id never reaches two messages.
    for (qsizetype i = 0; i < kept.size();) {
        Entry& e = kept[i];
        if (usedIds.contains(e.id)) {
            e.id = nextId();
            changed = true;
            if (e.id == 0) {
                kept.removeAt(i);
                continue;
            }
        }
        usedIds.insert(e.id);
        ++i;
    }
    QList<Entry> fresh;
    for (const QString& file : std::as_const(renamed))
        fresh.append(indexNewFile(file));
    if (!fresh.isEmpty()) {
        changed = true;
        // Newest first; undated last; then by file name so the order is stable.
        std::sort(fresh.begin(), fresh.end(), [](const Entry& a, const Entry& b) {
            if (a.received.has_value() != b.received.has_value())
                return a.received.has_value();
            if (a.received && *a.received != *b.received)
                return *a.received > *b.received;
            return a.file < b.file;
        });
        for (Entry& e : fresh)
            e.id = nextId();
        fresh.removeIf([](const Entry& e) { return e.id == 0; });
        fresh.append(kept);
        kept = std::move(fresh);
    }
    m_entries = std::move(kept);
    m_hadIndex = true;
    return changed;
}

qint64 MaildirIndex::maxId() const
{
    qint64 top = 0;
    for (const Entry& e : m_entries)
        top = std::max(top, e.id);
    return top;
}

QString MaildirIndex::readMessageId(const QString& relativeFile) const
{
    QFile file;
    if (!MaildirFiles::open(file, m_dir, relativeFile))
        return {};
    return sanitizeField(MessageText::messageId(MessageText::headerBlock(file.read(256 * 1024))));
}

MaildirIndex::Entry MaildirIndex::indexNewFile(const QString& relativeFile) const
{
    Entry e;
    e.file = relativeFile;
    QByteArray headers;
    QFile file;
    if (MaildirFiles::open(file, m_dir, relativeFile)) {
        headers = MessageText::headerBlock(file.read(256 * 1024));
        e.messageId = sanitizeField(MessageText::messageId(headers));
    }
    // The date the message reached the account: the topmost Received: header, written by the last
    // server that took it in, as mail readers take it. A synchroniser delivers much later, so the file's
    // own delivery time (Maildir names begin with it in seconds, else the file's time) only stands in
    // when no such header can be read.
    if (const std::optional<QDateTime> received = MessageText::receivedDate(headers)) {
        e.received = received->toSecsSinceEpoch();
        return e;
    }
    const QString name = baseName(relativeFile);
    bool ok = false;
    const qint64 secs = name.left(name.indexOf(QLatin1Char('.'))).toLongLong(&ok);
    if (ok && secs > 0)
        e.received = secs;
    else if (const std::optional<qint64> modified = MaildirFiles::modified(m_dir, relativeFile))
        e.received = *modified;
    return e;
}

void MaildirIndex::save() const
{
    QByteArray out = indexHeader + '\n';
    out.reserve(int(m_entries.size()) * 96);
    for (const Entry& e : m_entries) {
        const bool flagged = MaildirFiles::flags(baseName(e.file)).contains(QLatin1Char('F'));
        out += QByteArray::number(e.id) + '\t' + (flagged ? "1" : "0") + '\t' +
               (e.received ? QByteArray::number(*e.received) : QByteArray("-")) + '\t' +
               sanitizeField(e.messageId).toUtf8() + '\t' + escapeName(MaildirFiles::encodeName(e.file)) +
               '\n';
    }
    StoreMetadata::writeFileAtomically(m_dir + QLatin1Char('/') + indexName, out,
                                       QStringLiteral("cannot write the folder index in ") + m_dir);
}

MessageRecord MaildirIndex::toRecord(const Entry& e, int position) const
{
    MessageRecord r;
    r.id = e.id;
    r.position = position;
    if (e.received)
        r.dateReceived = QDateTime::fromSecsSinceEpoch(*e.received, Qt::UTC);
    const QString flags = MaildirFiles::flags(baseName(e.file));
    r.flagged = flags.contains(QLatin1Char('F'));
    r.seen = flags.contains(QLatin1Char('S'));
    r.messageId = e.messageId;
    r.file = e.file;
    r.directory = m_dir;
    return r;
}

QList<MessageRecord> MaildirIndex::records() const
{
    QList<MessageRecord> out;
    out.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        out.append(toRecord(m_entries.at(i), int(i + 1)));
    return out;
}

bool MaildirIndex::contains(qint64 id) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [id](const Entry& e) { return e.id == id; });
}

std::optional<MessageRecord> MaildirIndex::take(qint64 id)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id) {
            const MessageRecord r = toRecord(m_entries.at(i), int(i + 1));
            m_entries.removeAt(i);
            return r;
        }
    }
    return std::nullopt;
}

MaildirIndex::Entry MaildirIndex::toEntry(const MessageRecord& r)
{
    Entry e;
    e.id = r.id;
    if (r.dateReceived)
        e.received = r.dateReceived->toSecsSinceEpoch();
    e.messageId = r.messageId;
    e.file = r.file;
    return e;
}

void MaildirIndex::prepend(const MessageRecord& r)
{
    m_entries.prepend(toEntry(r));
}

void MaildirIndex::restore(const MessageRecord& r)
{
    m_entries.insert(std::clamp(qsizetype(r.position) - 1, qsizetype(0), m_entries.size()), toEntry(r));
}

void MaildirIndex::append(const MessageRecord& r)
{
    m_entries.append(toEntry(r));
}

bool MaildirIndex::setFlagged(qint64 id, bool flagged)
{
    for (Entry& e : m_entries) {
        if (e.id != id)
            continue;
        const QString name = baseName(e.file);
        QString flags = MaildirFiles::flags(name);
        flags.remove(QLatin1Char('F'));
        if (flagged)
            flags.append(QLatin1Char('F'));
        const QString renamed = e.file.left(4) + MaildirFiles::withFlags(name, flags);
        if (renamed == e.file)
            return true;
        if (hasLinkedMaildirDirectory(m_dir) || !MaildirFiles::rename(m_dir, e.file, m_dir, renamed))
            throw StoreError(StoreError::Kind::io,
                             QStringLiteral("cannot change the flags of a message in ") + m_dir);
        m_diskFiles.replace(m_diskFiles.indexOf(e.file), renamed);
        e.file = renamed;
        return true;
    }
    return false;
}

MessageRecord MaildirIndex::deliver(qint64 id, const NewMessage& message)
{
    if (hasLinkedMaildirDirectory(m_dir))
        throw StoreError(StoreError::Kind::io, QStringLiteral("refusing a symbolic link in ") + m_dir);
    QDir().mkpath(m_dir + QStringLiteral("/tmp"));
    const qint64 secs =
        message.dateReceived ? message.dateReceived->toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
    const QString unique =
        QString::number(secs) + QStringLiteral(".C") + QString::number(id) + QStringLiteral(".corvelle");
    QString flags;
    if (message.flagged)
        flags += QLatin1Char('F');
    if (message.seen)
        flags += QLatin1Char('S');
    // An unread message waits in new/; one flagged there carries its info too, as Maildir readers accept.
    const QString relative = message.seen ? QStringLiteral("cur/") + MaildirFiles::withFlags(unique, flags)
                             : flags.isEmpty()
                                 ? QStringLiteral("new/") + unique
                                 : QStringLiteral("new/") + MaildirFiles::withFlags(unique, flags);
    // Every byte reaches the file, and the file the disk, before it is renamed into the folder: a message
    // cut short by a full disk never lands there, and nothing of it stays in tmp/. The name holds the
    // store-wide id, so whatever is already there is a leftover of this store (or a link put in its
    // way): it is removed, never written through.
    const QString tmpFile = QStringLiteral("tmp/") + unique;
    const QString tmp = m_dir + QLatin1Char('/') + tmpFile;
    QFile::remove(tmp);
    QString reason;
    {
        QFile file(tmp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            reason = file.errorString();
        else if (FileSaves::writeFully(file, message.raw, &reason)) {
            file.close();
            if (file.error() != QFileDevice::NoError)
                reason = file.errorString();
        }
    }
    if (!reason.isEmpty()) {
        QFile::remove(tmp);
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot write a message in ") + m_dir +
                                                   QStringLiteral(": ") + reason);
    }
    if (!MaildirFiles::rename(m_dir, tmpFile, m_dir, relative)) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmp);
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot deliver a message in ") + m_dir +
                                                   QStringLiteral(": ") + reason);
    }
    m_diskFiles.append(relative);
    MessageRecord r;
    r.id = id;
    r.dateReceived = message.dateReceived;
    r.flagged = message.flagged;
    r.seen = message.seen;
    r.messageId = sanitizeField(MessageText::messageId(MessageText::headerBlock(message.raw)));
    r.file = relative;
    r.directory = m_dir;
    return r;
}

bool MaildirIndex::isMessageFile(const QString& relativeFile)
{
    if (!(relativeFile.startsWith(QLatin1String("cur/")) || relativeFile.startsWith(QLatin1String("new/"))))
        return false;
    const QString name = relativeFile.mid(4);
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           !name.startsWith(QLatin1Char('.'));
}

bool MaildirIndex::open(QFile& file, const QString& folderDir, const QString& relativeFile)
{
    return isMessageFile(relativeFile) && MaildirFiles::open(file, folderDir, relativeFile);
}

QString MaildirIndex::transfer(const QString& fromDir, const QString& relativeFile, const QString& toDir,
                               QString* reason)
{
    const auto failed = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    if (!isMessageFile(relativeFile))
        return failed(QStringLiteral("not a message file: ") + relativeFile);
    if (hasLinkedMaildirDirectory(fromDir) || hasLinkedMaildirDirectory(toDir))
        return failed(QStringLiteral("refusing a symbolic link"));
    // A message leaving new/ has been seen by the store; its info (flags set in new/ included) is kept
    // in the standard form, never doubled.
    const QString name = baseName(relativeFile);
    const QString unique = MaildirFiles::uniqueName(name);
    const QString info = MaildirFiles::withFlags(name, MaildirFiles::flags(name)).mid(unique.size());
    QDir().mkpath(toDir + QStringLiteral("/cur"));
    // The unique names the destination uses, whatever the flags of their files: a file whose name
    // differs only in its info is still the same message to every Maildir reader.
    QSet<QString> taken;
    for (const char* sub : {"cur", "new"}) {
        for (const QString& n : MaildirFiles::listFiles(toDir + QLatin1Char('/') + QLatin1String(sub)))
            taken.insert(MaildirFiles::uniqueName(n));
    }
    QString distinct = unique;
    for (int n = 2; taken.contains(distinct); ++n) {
        // Another message already uses that unique name there: give this one a distinct name.
        distinct = unique + QStringLiteral(".") + QString::number(n);
    }
    const QString relative = QStringLiteral("cur/") + distinct + info;
    if (!MaildirFiles::rename(fromDir, relativeFile, toDir, relative))
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    return relative;
}

} // namespace Corvelle::MailStandIn
