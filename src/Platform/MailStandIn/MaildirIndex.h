#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The store's metadata for one Maildir folder: the file ".corvelle-index" beside cur/new/tmp, one
// line per message in position order:
//
//   corvelle-index 1
//   <id> TAB <flagged 0|1> TAB <received: seconds since epoch, or "-"> TAB <Message-ID> TAB <file>
//
// A message is matched to its file by the Maildir unique name (the file name up to ":"), so a
// synchroniser that renames a file to change its flags keeps the message's id. Internal to the store;
// callers use MailStore.
namespace Corvelle::MailStandIn {

class MaildirIndex
{
public:
    explicit MaildirIndex(QString folderDir);

    // Reads the index file and lists cur/ and new/. Symbolic links are never followed: linked message
    // files are not listed, and a folder whose cur/, new/ or tmp/ is a link throws StoreError.
    void load();
    // Whether the listing differs from the index (files added, removed or renamed, or no index yet).
    bool needsReconcile() const;
    // Brings the index in line with the listing: vanished files are dropped, renamed ones followed,
    // new ones indexed (Message-ID and date read from their headers once) and put on top, newest first.
    // Returns whether anything changed.
    bool reconcile(const std::function<qint64()>& nextId);
    void save() const;

    // Records with positions filled in.
    QList<MessageRecord> records() const;
    std::optional<MessageRecord> take(qint64 id);
    void prepend(const MessageRecord& record);
    void append(const MessageRecord& record);
    bool setFlagged(qint64 id, bool flagged);

    // Writes the message through tmp/ into cur/ (or new/ when unseen); returns its record. Throws
    // StoreError when one of those directories is a symbolic link.
    MessageRecord deliver(qint64 id, const NewMessage& message);

    // The full path of an index entry's file; empty when the entry does not name a file of cur/ or new/.
    static QString filePath(const QString& folderDir, const QString& relativeFile);
    // Renames a message file into another folder's cur/; returns its new relative name, empty on failure
    // (also when either folder's Maildir directories are symbolic links).
    static QString transfer(const QString& fromDir, const QString& relativeFile, const QString& toDir);

private:
    struct Entry
    {
        qint64 id = 0;
        bool flagged = false;
        std::optional<qint64> received;
        QString messageId;
        QString file;
    };
    MessageRecord toRecord(const Entry& e, int position) const;
    static Entry toEntry(const MessageRecord& r);
    Entry indexNewFile(const QString& relativeFile) const;

    QString m_dir;
    QList<Entry> m_entries;
    bool m_hadIndex = false;
    // Relative files ("cur/…", "new/…") as listed on disk.
    QStringList m_diskFiles;
    // Unique name -> relative file, built when reconciling.
    QHash<QString, QString> m_onDisk;
};

} // namespace Corvelle::MailStandIn
