#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The store's metadata for one Maildir folder: the file ".corvelle-index" beside cur/new/tmp, one
// line per message in position order:
//
//   corvelle-index 3
//   <id> TAB <flagged 0|1> TAB <received: seconds since epoch, or "-"> TAB <Message-ID> TAB <file>
//
// <file> is the name's bytes with "\" written "\\", tab "\t", line feed "\n" and carriage return "\r",
// so a file name holding any of them is kept like any other (an index of version 1, whose names are
// written as they are, is still read). The Message-ID is MessageText::messageId() of the file, as the
// application reads it; an index of version 1 or 2 has its Message-IDs read again from the files.
//
// A message is matched to its file by the file's name in the folder ("cur/…" or "new/…"); a line whose
// file is gone follows it to a file of the same Maildir unique name (the file name up to ":") that no
// line names, so a synchroniser that renames a file to change its flags keeps the message's id, while two
// files under one unique name stay two messages. The flagged and read
// states are never taken from the index: they are the flags of the file name as it is now ("F" and
// "S" of the ":2," info), so a flag another mail client sets is seen at the next listing; the flagged
// column only mirrors the name for readers of the file. The index is trusted only when its lines and
// the folder's files match one to one under distinct ids. Internal to the store; callers use MailStore.
namespace Corvelle::MailStandIn {

// The top of the store's ids: ids travel through the scripts as 32-bit integers. The counter, the next id
// to give, stops there once every id is given, so the last id the store gives is the one below it. An
// index line with an id the counter could not go past, the top or higher, is damaged and dropped by
// load(), its file indexed again like a new one: a line written with the largest 32-bit integer would
// otherwise spend every id of the store at once.
inline constexpr qint64 maxMessageId = 2147483647;
inline constexpr qint64 lastMessageId = maxMessageId - 1;

class MaildirIndex
{
public:
    explicit MaildirIndex(QString folderDir);

    // Reads the index file and lists cur/ and new/. Symbolic links are never followed: linked message
    // files are not listed, and a folder whose cur/, new/ or tmp/ is a link throws StoreError. The index
    // is read only from a regular file of at most StoreMetadata::indexReadLimit bytes: anything else at
    // its path throws StoreError (StoreMetadata::readOwnFile), a missing index lists no line.
    void load();
    // Whether the listing differs from the index (files added, removed or renamed, a line repeated, an
    // id used twice, or no index yet).
    bool needsReconcile() const;
    // Brings the index in line with the listing: vanished files and repeated lines are dropped, renamed
    // files followed, a second line with an id already used gets a new id, new files are indexed
    // (Message-ID and date received read from their headers once) and put on top, newest first.
    // `nextId` answering 0 means no id is left: a file that needs one stays out of the index (listed
    // once an id can be given). Returns whether anything changed.
    bool reconcile(const std::function<qint64()>& nextId);
    // The highest id the loaded index uses (0 when none).
    qint64 maxId() const;
    // Replaces the index file (StoreMetadata::writeFileAtomically); throws StoreError when it cannot,
    // the old file left as it was.
    void save() const;

    // Records with positions filled in.
    QList<MessageRecord> records() const;
    bool contains(qint64 id) const;
    std::optional<MessageRecord> take(qint64 id);
    // Puts a record that take() gave back at its position.
    void restore(const MessageRecord& record);
    void prepend(const MessageRecord& record);
    void append(const MessageRecord& record);
    // Sets or clears "F" in the message file's name; false when the id is not indexed. Throws StoreError
    // when the file cannot be renamed.
    bool setFlagged(qint64 id, bool flagged);

    // Writes the message through tmp/ into cur/ (or new/ when unseen) with its flags in the name;
    // returns its record. Every byte is written and synced before the file enters the folder. Throws
    // StoreError when one of those directories is a symbolic link, or when the file cannot be written
    // or renamed (the system's text ending the message); nothing of it is left in the folder then.
    MessageRecord deliver(qint64 id, const NewMessage& message);

    // Whether an index entry names a file of cur/ or new/ (nothing else is ever opened).
    static bool isMessageFile(const QString& relativeFile);
    // Opens an index entry's file read-only; false when it names no message file or cannot be opened.
    static bool open(QFile& file, const QString& folderDir, const QString& relativeFile);
    // Renames a message file into another folder's cur/, its flags kept in the standard "2," info;
    // returns its new relative name, empty on failure (also when either folder's Maildir directories
    // are symbolic links), with `*reason` (when given) saying why: the system's text when the rename fails.
    static QString transfer(const QString& fromDir, const QString& relativeFile, const QString& toDir,
                            QString* reason = nullptr);

private:
    struct Entry
    {
        qint64 id = 0;
        std::optional<qint64> received;
        QString messageId;
        QString file;
    };
    MessageRecord toRecord(const Entry& e, int position) const;
    static Entry toEntry(const MessageRecord& r);
    Entry indexNewFile(const QString& relativeFile) const;
    QString readMessageId(const QString& relativeFile) const;

    QString m_dir;
    QList<Entry> m_entries;
    bool m_hadIndex = false;
    // An index of an earlier version: its Message-IDs are read again from the files when reconciled.
    bool m_staleMessageIds = false;
    // Relative files ("cur/…", "new/…") as listed on disk.
    QStringList m_diskFiles;
};

} // namespace Corvelle::MailStandIn
