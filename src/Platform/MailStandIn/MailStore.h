#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The local mail store that stands in for Mail on this platform.
//
// Layout on disk (root = CORVELLE_MAIL_STORE, or <generic data location>/com.lumeroc.Corvelle/MailStandIn):
//
//   <root>/.corvelle/store.json      accounts in order (name, type, enabled, addresses, trash, drafts,
//                                    directory) and the next store-wide message id
//   <root>/.corvelle/selection.json  the application selection and the per-viewer selections (ids)
//   <root>/.corvelle/faults.json     fault control, read only when CORVELLE_STANDIN_FAULTS=1
//   <root>/.corvelle/lock            lock file held while the store changes or an index is rebuilt; a
//                                    caller waits for it at most MailStore::lockWaitMs(), then fails
//                                    with StoreError (timedOut). Held while its holder keeps the
//                                    file's native lock; taken over when none does and it names a
//                                    process that is gone or it has not changed for 5 seconds. A path
//                                    that holds no lock file is refused at once (LockFiles)
//   <root>/<account dir>/<folder>/<subfolder>/{cur,new,tmp}/<RFC 822 files>
//   <root>/<account dir>/<folder>/.corvelle-index   one line per message, in position order
//
// Each folder is a Maildir; a directory without cur/new/tmp is a container-only node (like "[Gmail]").
// Folders nest as plain directories (the "verbatim" layout of mail synchronisers). A plain Maildir tree
// without .corvelle/store.json opens as a store: every top-level directory is an account named like it
// (type "imap", enabled, no addresses), there are no local folders, and each folder's index is built on
// first listing without any message file being renamed or rewritten. Names beginning with "." and the
// cur/new/tmp directories are never folders.
//
// An account directory of such a plain tree that is itself a Maildir is read in the Maildir++ layout
// (Dovecot, Courier, offlineimap with "." as separator) instead:
//
//   <root>/<account dir>/{cur,new,tmp}                    the folder "INBOX"
//   <root>/<account dir>/.Archives.2024/{cur,new,tmp}     the folder "Archives/2024"
//   <root>/<account dir>/.R&AOk-sum&AOk-s/{cur,new,tmp}   the folder "Résumés" (IMAP modified UTF-7)
//
// A missing parent ("Archives" above) is a container-only node; other directories and the server's own
// files (maildirfolder, dovecot*, subscriptions) are ignored. Names are decoded for display and matched
// against that listing like any other; folders the store creates there follow the same layout (an empty
// maildirfolder file, parents left implicit), and the account's trash and drafts are "Trash" and
// "Drafts". Stores with .corvelle/store.json always use the nested layout.
//
// Names (account names, folder paths) are always resolved against the store's own listing, never joined
// into paths: a folder path is split at "/" and each component must match an existing directory entry
// (canonically equivalent, so NFC and NFD spellings match). "", ".", ".." and components containing NUL
// are refused with StoreError.
//
// Message metadata lives in the folder's index: a stable numeric id (store-wide, never reused, kept
// across restarts), the position (1 = first line = newest arrival), the date received (may be missing),
// the flagged state and the Message-ID (without angle brackets, empty when the message has none). Files
// that appear in a folder behind the store's back (a synchroniser delivering) get fresh ids and go to the
// top on the next listing; files that vanished are dropped from the index.
//
// The store's own files (.corvelle/store.json, .corvelle/selection.json, .corvelle/ids and each folder's
// .corvelle-index) are read only from a regular file at their path, of bounded size, and replaced only
// through a save that checks every byte (StoreMetadata). A link, a pipe, a device or a folder at such a
// path is never read, waited on or written through: what needs the file fails at once with StoreError
// "<path> is not a regular file; remove it" (a folder index fails that folder alone), and a missing file
// is what it always was (a plain tree, an index built afresh, a counter rebuilt above every id in use).
// Nothing is read, saved or locked through a link that appears at such a path, or at its folder's, after
// a look (the saves and reads go by descriptor), and .corvelle itself that is a link, or anything but a
// folder, fails every call that would use it with StoreError (io) "refusing a symbolic link: <path>" or
// "<path> is not a folder; remove it".
//
// Threading: a MailStore is a cheap handle holding only the root path; use one per thread. Every call
// reads the files again, so several processes (the application and corvelle-osascript children) can share
// one store; changes are made under the store's lock file and index files are replaced atomically.
namespace Corvelle::MailStandIn {

// A store operation that cannot be done: an unknown account or folder, a refused name, an I/O failure.
class StoreError : public std::runtime_error
{
public:
    enum class Kind
    {
        noStore,
        accountNotFound,
        folderNotFound,
        messageNotFound,
        invalidName,
        io,
        // The store's lock stayed held past the wait bound (a store tool stopped, a hung file system).
        timedOut
    };
    StoreError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

// What Mail answers when one of its Apple events times out: how the stand-in answers for a store whose
// lock a stuck holder keeps (StoreError::Kind::timedOut).
inline constexpr int appleEventTimedOutNumber = -1712;
inline QString appleEventTimedOutMessage()
{
    return QStringLiteral("Mail got an error: AppleEvent timed out.");
}

struct AccountRecord
{
    // Display name; free text, never used as a path. Empty for the local folders ("Sur mon Mac").
    QString name;
    // Account type as Mail reports it ("imap", "pop", "iCloud", "local", ...).
    QString type = QStringLiteral("imap");
    bool enabled = true;
    // The account's own addresses (used for reply-to-all and as the From of reply drafts).
    QStringList addresses;
    // Folder paths inside the account as recorded in the store; empty when none is recorded (always so
    // in a plain Maildir tree): MailStore::trashFolder() and draftsFolder() then find or create one.
    QString trashFolder;
    QString draftsFolder;
    // On-disk directory under the root; chosen by the store when an account is created.
    QString directory;

    bool isLocal() const { return name.isEmpty(); }
    bool operator==(const AccountRecord&) const = default;
};

struct FolderRecord
{
    // Full path inside the account, components joined with "/".
    QString path;
    QStringList components;
    // A node that only holds other folders (no cur/new/tmp of its own).
    bool isContainer = false;
    bool operator==(const FolderRecord&) const = default;
};

struct MessageRecord
{
    qint64 id = 0;
    // 1-based position in the folder's message list.
    int position = 0;
    std::optional<QDateTime> dateReceived; // UTC, whole seconds
    // "F" and "S" of the file name's Maildir info, as the file is named when the folder is listed.
    bool flagged = false;
    bool seen = false;
    QString messageId; // without angle brackets; empty when the header is missing
    // File relative to `directory` ("cur/…" or "new/…").
    QString file;
    // The Maildir directory holding the file: the folder's own (folderDirectory()), or another
    // directory spelling the same Maildir++ path, whose messages the folder lists too.
    QString directory;
    bool operator==(const MessageRecord&) const = default;
};

// Where a message lives.
struct MessageLocation
{
    QString account; // account name
    QString folder;  // folder path
    MessageRecord record;
};

// The application selection and the per-viewer selections, as message ids. A viewer whose selection
// is std::nullopt answers "missing value" (no selection at all), unlike an empty list.
struct Selection
{
    QList<qint64> application;
    QList<std::optional<QList<qint64>>> viewers;
    bool operator==(const Selection&) const = default;
};

// A message to deliver into a folder.
struct NewMessage
{
    QByteArray raw; // RFC 822 bytes, CRLF or LF line ends
    std::optional<QDateTime> dateReceived;
    bool flagged = false;
    bool seen = true;
};

class MailStore
{
public:
    // CORVELLE_MAIL_STORE when set and not empty, otherwise the default under the user's data folder.
    static QString defaultRoot();

    // A handle on the store at `root`. Nothing is read or created yet.
    explicit MailStore(QString root);
    // The store at defaultRoot().
    MailStore();

    const QString& root() const { return m_root; }
    // "Mail is running": the store directory exists.
    bool exists() const;

    // Creates the root and .corvelle/store.json with these accounts (directories chosen here from the
    // names, made safe and unique). Fails when a store already exists there.
    void create(const QList<AccountRecord>& accounts);
    // Adds an account at the end of the order (its directory chosen here); returns the stored record.
    AccountRecord addAccount(const AccountRecord& account);

    // Accounts in order; the local folders (empty name) are listed wherever they were created.
    QList<AccountRecord> accounts() const;
    std::optional<AccountRecord> account(const QString& name) const;

    // Every folder of the account, parents before children, siblings in Finder order.
    QList<FolderRecord> folders(const QString& account) const;
    // Whether `path` is a folder (or container) of the account.
    bool hasFolder(const QString& account, const QString& path) const;
    // Creates the folder (and missing parents as containers) as a Maildir; does nothing when it exists.
    void createFolder(const QString& account, const QString& path);

    // The Maildir directory of a folder, where messages arrive; throws StoreError (folderNotFound for a
    // container-only node).
    QString folderDirectory(const QString& account, const QString& folder) const;
    // The folder's messages in position order. Brings the index up to date first (see above); a file
    // that needs an id when none is left (see maxMessageId) is not listed, the others are. An id the
    // store's counter has not passed (a folder restored from a backup) raises the counter past it. A
    // Maildir++ folder spelled two ways on disk (".Caf&AOk-" and ".Café") lists the messages of its own
    // directory, then those of the other spellings, each directory keeping its own index. Files a writer
    // left in tmp/ and nobody touched for 36 hours are removed (MaildirFiles::removeStaleTemporaries).
    QList<MessageRecord> messages(const QString& account, const QString& folder) const;
    // The raw RFC 822 bytes of one message of the folder (throws messageNotFound when it is gone).
    QByteArray rawMessage(const QString& account, const QString& folder, const MessageRecord& message) const;
    QByteArray rawMessage(const QString& account, const QString& folder, qint64 id) const;
    // Looks the id up in every folder of every account.
    std::optional<MessageLocation> locate(qint64 id) const;

    // Delivers messages at the top of the folder, in the given order (the first ends at position 1 when
    // `atTop`, otherwise they are appended at the end). Returns their new ids. Each file takes every
    // byte before it enters the folder. A message that cannot be written (a full disk) stops the batch
    // with StoreError (io): those before it stay and are indexed, and the error's message begins with
    // how many they are ("3 of 5 messages added to INBOX; …"). When the index cannot be written after
    // the files arrived, the message says so too ("5 messages added to INBOX, but …"): the files stay,
    // the index on disk stays as it was, and the next listing gives them ids as to any new file.
    QList<qint64> addMessages(const QString& account, const QString& folder,
                              const QList<NewMessage>& messages, bool atTop = true);
    qint64 addMessage(const QString& account, const QString& folder, const NewMessage& message);

    // Moves messages of a folder to another folder (any account); each gets a new id, as in Mail, and
    // goes to the top of the destination with its flags. Ids not in the source folder are skipped.
    // Returns, for each id asked, its new id or 0 when it was skipped; a message already in that folder
    // stays as it is and answers its own id. A message that cannot be moved, or that no id is left for,
    // stays where it was and throws StoreError (io) after the ones moved before it are recorded; when
    // any moved, the error's message begins with how many ("3 messages moved to Corbeille; …"). When the
    // destination's index cannot be written, the moved files stay moved and the message says so; the
    // next listings give them their ids. A source index that cannot be written is left for its next
    // listing to mend: the move is done and answers its ids.
    QList<qint64> moveMessages(const QString& account, const QString& folder, const QList<qint64>& ids,
                               const QString& toAccount, const QString& toFolder);
    qint64 moveMessage(const QString& account, const QString& folder, qint64 id, const QString& toAccount,
                       const QString& toFolder);
    // Moves the messages to the trash folder of their account. Messages of the trash itself are refused
    // (StoreError invalidName): nothing is ever erased for good.
    QList<qint64> deleteMessages(const QString& account, const QString& folder, const QList<qint64>& ids);
    // Writes a draft into the account's drafts folder; returns its id.
    qint64 writeDraft(const QString& account, const QByteArray& raw);
    // Sets or clears the flag: the "F" of the message file's name, where every Maildir reader sees it.
    void setFlagged(const QString& account, const QString& folder, qint64 id, bool flagged);

    // The account's trash, as Mail keeps one for every account: the recorded folder when its name is a
    // trash name the clean-up's guard refuses; otherwise the shallowest folder with a usual trash name
    // ("Trash", "Deleted Messages", "Deleted Items", "Corbeille", "Éléments supprimés", in any case,
    // at any depth: "[Gmail]/Trash", a Maildir++ ".Trash"); otherwise "Trash", created here. The folder
    // is created when missing.
    QString trashFolder(const QString& account);
    // The account's drafts: the recorded folder, else the shallowest with a usual drafts name ("Drafts",
    // "Brouillons"), else "Drafts", created here.
    QString draftsFolder(const QString& account);

    Selection selection() const;
    void setSelection(const Selection& selection);

    // .corvelle/ under the root: metadata and control files.
    QString metadataDir() const;

    // How long a change waits for the store's lock before it gives up with StoreError (timedOut),
    // process-wide; 20 seconds unless a test sets another.
    static int lockWaitMs();
    static void setLockWaitMs(int ms);

private:
    QString m_root;
};

} // namespace Corvelle::MailStandIn
