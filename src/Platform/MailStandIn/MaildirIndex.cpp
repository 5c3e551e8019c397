#include "Platform/MailStandIn/MaildirIndex.h"

#include "Platform/MailStandIn/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace Corvelle::MailStandIn {

namespace {

const QString indexName = QStringLiteral(".corvelle-index");
const QByteArray indexHeader = "corvelle-index 1";

QString uniqueName(const QString& fileName)
{
    const qsizetype colon = fileName.indexOf(QLatin1Char(':'));
    return colon < 0 ? fileName : fileName.left(colon);
}

QString baseName(const QString& relativeFile)
{
    return relativeFile.mid(relativeFile.indexOf(QLatin1Char('/')) + 1);
}

QString sanitizeField(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Maildir flags from the ":2," info of a file name.
QString infoFlags(const QString& fileName)
{
    const qsizetype at = fileName.indexOf(QLatin1String(":2,"));
    return at < 0 ? QString() : fileName.mid(at + 3);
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
    m_onDisk.clear();
    m_diskFiles.clear();
    m_hadIndex = false;
    QFile file(m_dir + QLatin1Char('/') + indexName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray all = file.readAll();
        const QList<QByteArray> lines = all.split('\n');
        if (!lines.isEmpty() && lines.first() == indexHeader) {
            m_hadIndex = true;
            m_entries.reserve(lines.size());
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QList<QByteArray> f = lines.at(i).split('\t');
                if (f.size() != 5)
                    continue;
                Entry e;
                bool ok = false;
                e.id = f.at(0).toLongLong(&ok);
                if (!ok || e.id <= 0)
                    continue;
                e.flagged = f.at(1) == "1";
                if (f.at(2) != "-") {
                    const qint64 secs = f.at(2).toLongLong(&ok);
                    if (ok)
                        e.received = secs;
                }
                e.messageId = QString::fromUtf8(f.at(3));
                e.file = QString::fromUtf8(f.at(4));
                if (filePath(m_dir, e.file).isEmpty())
                    continue;
                m_entries.append(e);
            }
        }
    }
    for (const char* sub : {"cur", "new"}) {
        const QString subdir = QString::fromLatin1(sub);
        const QStringList names =
            QDir(m_dir + QLatin1Char('/') + subdir)
                .entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
        for (const QString& n : names) {
            if (n.startsWith(QLatin1Char('.')) || n.contains(QLatin1Char('\t')) ||
                n.contains(QLatin1Char('\n')))
                continue;
            m_diskFiles.append(subdir + QLatin1Char('/') + n);
        }
    }
}

bool MaildirIndex::needsReconcile() const
{
    if (!m_hadIndex || m_entries.size() != m_diskFiles.size())
        return true;
    // Same count and every indexed file present: nothing was added, removed or renamed.
    const QSet<QString> onDisk(m_diskFiles.cbegin(), m_diskFiles.cend());
    if (onDisk.size() != m_entries.size())
        return true;
    for (const Entry& e : m_entries) {
        if (!onDisk.contains(e.file))
            return true;
    }
    return false;
}

bool MaildirIndex::reconcile(const std::function<qint64()>& nextId)
{
    m_onDisk.clear();
    m_onDisk.reserve(m_diskFiles.size());
    for (const QString& file : std::as_const(m_diskFiles))
        m_onDisk.insert(uniqueName(baseName(file)), file);
    bool changed = !m_hadIndex;
    QSet<QString> known;
    QList<Entry> kept;
    kept.reserve(m_entries.size());
    for (Entry e : m_entries) {
        const QString key = uniqueName(baseName(e.file));
        const auto it = m_onDisk.constFind(key);
        if (it == m_onDisk.constEnd() || known.contains(key)) {
            changed = true;
            continue;
        }
        if (*it != e.file) {
            e.file = *it;
            changed = true;
        }
        known.insert(key);
        kept.append(e);
    }
    QList<Entry> fresh;
    for (auto it = m_onDisk.constBegin(); it != m_onDisk.constEnd(); ++it) {
        if (!known.contains(it.key()))
            fresh.append(indexNewFile(it.value()));
    }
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
        fresh.append(kept);
        kept = std::move(fresh);
    }
    m_entries = std::move(kept);
    m_hadIndex = true;
    return changed;
}

MaildirIndex::Entry MaildirIndex::indexNewFile(const QString& relativeFile) const
{
    Entry e;
    e.file = relativeFile;
    const QString path = m_dir + QLatin1Char('/') + relativeFile;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        e.messageId = sanitizeField(MessageText::messageId(MessageText::headerBlock(file.read(256 * 1024))));
    e.flagged = infoFlags(baseName(relativeFile)).contains(QLatin1Char('F'));
    // Maildir names begin with the delivery time in seconds; otherwise the file's time stands in.
    const QString name = baseName(relativeFile);
    bool ok = false;
    const qint64 secs = name.left(name.indexOf(QLatin1Char('.'))).toLongLong(&ok);
    if (ok && secs > 0)
        e.received = secs;
    else
        e.received = QFileInfo(path).lastModified().toSecsSinceEpoch();
    return e;
}

void MaildirIndex::save() const
{
    QByteArray out = indexHeader + '\n';
    out.reserve(int(m_entries.size()) * 96);
    for (const Entry& e : m_entries) {
        out += QByteArray::number(e.id) + '\t' + (e.flagged ? "1" : "0") + '\t' +
               (e.received ? QByteArray::number(*e.received) : QByteArray("-")) + '\t' +
               sanitizeField(e.messageId).toUtf8() + '\t' + e.file.toUtf8() + '\n';
    }
    QSaveFile file(m_dir + QLatin1Char('/') + indexName);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot write the folder index in ") + m_dir);
}

MessageRecord MaildirIndex::toRecord(const Entry& e, int position) const
{
    MessageRecord r;
    r.id = e.id;
    r.position = position;
    if (e.received)
        r.dateReceived = QDateTime::fromSecsSinceEpoch(*e.received, Qt::UTC);
    r.flagged = e.flagged;
    r.messageId = e.messageId;
    r.file = e.file;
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
    e.flagged = r.flagged;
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

void MaildirIndex::append(const MessageRecord& r)
{
    m_entries.append(toEntry(r));
}

bool MaildirIndex::setFlagged(qint64 id, bool flagged)
{
    for (Entry& e : m_entries) {
        if (e.id == id) {
            e.flagged = flagged;
            return true;
        }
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
    const QString relative = message.seen
                                 ? QString(QStringLiteral("cur/") + unique + QStringLiteral(":2,") + flags)
                                 : QString(QStringLiteral("new/") + unique);
    const QString tmp = m_dir + QStringLiteral("/tmp/") + unique;
    {
        QFile file(tmp);
        if (!file.open(QIODevice::WriteOnly) || file.write(message.raw) != message.raw.size())
            throw StoreError(StoreError::Kind::io, QStringLiteral("cannot write a message in ") + m_dir);
    }
    if (!QFile::rename(tmp, m_dir + QLatin1Char('/') + relative)) {
        QFile::remove(tmp);
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot deliver a message in ") + m_dir);
    }
    m_diskFiles.append(relative);
    MessageRecord r;
    r.id = id;
    r.dateReceived = message.dateReceived;
    r.flagged = message.flagged;
    r.messageId = sanitizeField(MessageText::messageId(MessageText::headerBlock(message.raw)));
    r.file = relative;
    return r;
}

QString MaildirIndex::filePath(const QString& folderDir, const QString& relativeFile)
{
    if (!(relativeFile.startsWith(QLatin1String("cur/")) || relativeFile.startsWith(QLatin1String("new/"))))
        return {};
    const QString name = relativeFile.mid(4);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)) ||
        name.startsWith(QLatin1Char('.')))
        return {};
    return folderDir + QLatin1Char('/') + relativeFile;
}

QString MaildirIndex::transfer(const QString& fromDir, const QString& relativeFile, const QString& toDir)
{
    const QString from = filePath(fromDir, relativeFile);
    if (from.isEmpty() || hasLinkedMaildirDirectory(fromDir) || hasLinkedMaildirDirectory(toDir))
        return {};
    QString name = baseName(relativeFile);
    if (relativeFile.startsWith(QLatin1String("new/")))
        name += QStringLiteral(":2,");
    QDir().mkpath(toDir + QStringLiteral("/cur"));
    QString relative = QStringLiteral("cur/") + name;
    for (int n = 2; QFileInfo::exists(toDir + QLatin1Char('/') + relative); ++n) {
        // Another message already uses that unique name there: give this one a distinct name.
        const QString unique = uniqueName(name) + QStringLiteral(".") + QString::number(n);
        relative = QStringLiteral("cur/") + unique + name.mid(uniqueName(name).size());
    }
    if (!QFile::rename(from, toDir + QLatin1Char('/') + relative))
        return {};
    return relative;
}

} // namespace Corvelle::MailStandIn
