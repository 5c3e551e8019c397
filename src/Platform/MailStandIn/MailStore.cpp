#include "Platform/MailStandIn/MailStore.h"

#include "Core/Mail/MailSafety.h"
#include "Core/Persistence/DataFolder.h"
#include "Platform/MailStandIn/MaildirFiles.h"
#include "Platform/MailStandIn/MaildirIndex.h"
#include "Platform/MailStandIn/StoreMetadata.h"
#include "Platform/MailStandIn/StorePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace Corvelle::MailStandIn {

using namespace StoreMetadata;

namespace {
std::atomic<int> lockWait{20000};
} // namespace

int MailStore::lockWaitMs()
{
    return lockWait.load();
}

void MailStore::setLockWaitMs(int ms)
{
    lockWait.store(ms);
}

StoreError::StoreError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind)
{
}

namespace {

QJsonObject accountToJson(const AccountRecord& a)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), a.name);
    o.insert(QStringLiteral("type"), a.type);
    o.insert(QStringLiteral("enabled"), a.enabled);
    o.insert(QStringLiteral("addresses"), QJsonArray::fromStringList(a.addresses));
    o.insert(QStringLiteral("trash"), a.trashFolder);
    o.insert(QStringLiteral("drafts"), a.draftsFolder);
    o.insert(QStringLiteral("directory"), a.directory);
    return o;
}

AccountRecord accountFromJson(const QJsonObject& o)
{
    AccountRecord a;
    a.name = o.value(QStringLiteral("name")).toString();
    a.type = o.value(QStringLiteral("type"))
                 .toString(a.name.isEmpty() ? QStringLiteral("local") : QStringLiteral("imap"));
    a.enabled = o.value(QStringLiteral("enabled")).toBool(true);
    for (const QJsonValue& v : o.value(QStringLiteral("addresses")).toArray())
        a.addresses.append(v.toString());
    a.trashFolder = o.value(QStringLiteral("trash")).toString();
    a.draftsFolder = o.value(QStringLiteral("drafts")).toString();
    a.directory = o.value(QStringLiteral("directory")).toString();
    return a;
}

QString safeDirectoryName(const QString& name)
{
    QString out;
    for (const QChar c : name)
        out.append(c == QLatin1Char('/') || c.unicode() == 0 || c.unicode() < 0x20 ? QLatin1Char('_') : c);
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("Local") : out;
}

// The store's own folder, where its description, counter, selection and lock are, once it is known not
// to lead elsewhere: a link there, or anything but a folder, is refused before anything is read, written
// or locked in it, as an account or a folder that is a link is never gone into. A missing one is what a
// plain Maildir tree has, and what its first change makes.
QString ownFolder(const MailStore& store)
{
    const QString dir = store.metadataDir();
    struct stat info = {};
    if (::lstat(QFile::encodeName(dir).constData(), &info) != 0)
        return dir;
    if (S_ISLNK(info.st_mode))
        throw StoreError(StoreError::Kind::io,
                         QStringLiteral("refusing a symbolic link: ") + QDir::toNativeSeparators(dir));
    if (!S_ISDIR(info.st_mode))
        throw StoreError(StoreError::Kind::io,
                         QDir::toNativeSeparators(dir) + QStringLiteral(" is not a folder; remove it"));
    return dir;
}

} // namespace

QString MailStore::defaultRoot()
{
    const QString env = qEnvironmentVariable("CORVELLE_MAIL_STORE");
    if (!env.isEmpty())
        return env;
    return DataFolder::path() + QStringLiteral("/MailStandIn");
}

MailStore::MailStore(QString root) : m_root(std::move(root)) {}

MailStore::MailStore() : MailStore(defaultRoot()) {}

bool MailStore::exists() const
{
    return !m_root.isEmpty() && QFileInfo(m_root).isDir();
}

QString MailStore::metadataDir() const
{
    return m_root + QStringLiteral("/.corvelle");
}

void MailStore::create(const QList<AccountRecord>& accounts)
{
    const QString meta = ownFolder(*this);
    if (QFileInfo::exists(meta + QStringLiteral("/") + storeFile))
        throw StoreError(StoreError::Kind::io, QStringLiteral("a mail store already exists at ") + m_root);
    // The default store sits in the application's data folder beside the analysis cache: that folder
    // is owner-only whoever creates it first.
    if (QFileInfo(m_root).absolutePath() == QFileInfo(DataFolder::path()).absoluteFilePath() &&
        !DataFolder::makeOwnerOnly(DataFolder::path()))
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot create ") + DataFolder::path());
    if (!QDir().mkpath(meta))
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot create ") + m_root);
    writeFileAtomically(meta + QStringLiteral("/") + storeFile,
                        QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray()}}).toJson());
    for (const AccountRecord& a : accounts)
        addAccount(a);
}

AccountRecord MailStore::addAccount(const AccountRecord& account)
{
    StoreLock lock(ownFolder(*this));
    const QString path = metadataDir() + QStringLiteral("/") + storeFile;
    QJsonObject doc = readJsonObject(path);
    QJsonArray list = doc.value(QStringLiteral("accounts")).toArray();
    QStringList used;
    for (const QJsonValue& v : list) {
        const AccountRecord existing = accountFromJson(v.toObject());
        if (existing.name == account.name)
            throw StoreError(StoreError::Kind::invalidName,
                             QStringLiteral("account exists: ") + account.name);
        used.append(existing.directory.toLower());
    }
    AccountRecord stored = account;
    const QString base = safeDirectoryName(account.name);
    stored.directory = base;
    for (int n = 2; used.contains(stored.directory.toLower()) || stored.directory == QLatin1String("cur") ||
                    stored.directory == QLatin1String("new") || stored.directory == QLatin1String("tmp");
         ++n)
        stored.directory = base + QLatin1Char(' ') + QString::number(n);
    if (!QDir().mkpath(m_root + QLatin1Char('/') + stored.directory))
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot create account directory"));
    list.append(accountToJson(stored));
    doc.insert(QStringLiteral("accounts"), list);
    writeFileAtomically(path, QJsonDocument(doc).toJson());
    return stored;
}

QList<AccountRecord> MailStore::accounts() const
{
    if (!exists())
        throw StoreError(StoreError::Kind::noStore, QStringLiteral("no mail store at ") + m_root);
    QList<AccountRecord> out;
    const QString path = ownFolder(*this) + QStringLiteral("/") + storeFile;
    // A dangling link there is refused by the read, never taken for a plain Maildir tree.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        for (const QJsonValue& v : readJsonObject(path).value(QStringLiteral("accounts")).toArray()) {
            AccountRecord a = accountFromJson(v.toObject());
            // A directory that is not a plain child of the root is ignored rather than followed.
            if (StorePaths::isValidComponent(a.directory))
                out.append(a);
        }
        return out;
    }
    // A plain Maildir tree: each top-level directory is an account named like it.
    for (const QString& dir : StorePaths::childDirectories(m_root)) {
        // Its trash and drafts are found among its folders when first needed (trashFolder()).
        AccountRecord a;
        a.name = dir;
        a.directory = dir;
        out.append(a);
    }
    return out;
}

std::optional<AccountRecord> MailStore::account(const QString& name) const
{
    const QList<AccountRecord> all = accounts();
    for (const AccountRecord& a : all) {
        if (a.name == name)
            return a;
    }
    for (const AccountRecord& a : all) {
        if (StorePaths::sameName(a.name, name))
            return a;
    }
    return std::nullopt;
}

namespace {

QString accountDirectory(const MailStore& store, const QString& name)
{
    const std::optional<AccountRecord> a = store.account(name);
    if (!a)
        throw StoreError(StoreError::Kind::accountNotFound, QStringLiteral("no account named ") + name);
    const QString dir = StorePaths::resolveChild(store.root(), a->directory);
    if (dir.isEmpty())
        throw StoreError(StoreError::Kind::accountNotFound,
                         QStringLiteral("account folder missing: ") + name);
    return dir;
}

// Why `dir` cannot be made (QDir only says that it cannot): the system's text for the first folder of
// the path that a second try cannot make.
QString whyNoDirectory(const QString& dir)
{
    const QStringList parts = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()).split(QLatin1Char('/'));
    QString at;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        at += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(at).constData(), 0777) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    return QStringLiteral("cannot be created");
}

// A Maildir++ folder is one directory beside the others, marked by an empty "maildirfolder" file as
// Maildir++ delivery agents expect; its parents need no directory of their own. Nothing is created
// through a symbolic link.
void createMaildirPlusPlusFolder(const QString& dir, const QString& path)
{
    auto refuse = [&path](const QString& reason) {
        throw StoreError(StoreError::Kind::io,
                         QStringLiteral("cannot create folder ") + path + QStringLiteral(": ") + reason);
    };
    const QString linked = QStringLiteral("refusing a symbolic link");
    if (StorePaths::isMaildir(dir) && !QFileInfo(dir).isSymLink())
        return;
    const QFileInfo target(dir);
    if (target.isSymLink())
        refuse(linked);
    if (!target.isDir() && !QDir().mkdir(dir))
        refuse(whyNoDirectory(dir));
    for (const char* sub : {"cur", "new", "tmp"}) {
        const QString subDir = dir + QLatin1Char('/') + QLatin1String(sub);
        const QFileInfo info(subDir);
        if (info.isSymLink())
            refuse(linked);
        if (!info.isDir() && !QDir().mkdir(subDir))
            refuse(whyNoDirectory(subDir));
    }
    const QString marker = dir + QStringLiteral("/maildirfolder");
    if (!QFileInfo(marker).isSymLink() && !QFileInfo::exists(marker)) {
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly))
            refuse(file.errorString());
    }
}

} // namespace

QList<FolderRecord> MailStore::folders(const QString& account) const
{
    QList<FolderRecord> out;
    const QString dir = accountDirectory(*this, account);
    if (StorePaths::isMaildirPlusPlusAccount(dir)) {
        for (const StorePaths::MaildirPlusPlusFolder& m : StorePaths::maildirPlusPlusFolders(dir)) {
            FolderRecord f;
            f.components = m.components;
            f.path = m.components.join(QLatin1Char('/'));
            f.isContainer = m.isContainer;
            out.append(f);
        }
        return out;
    }
    std::function<void(const QString&, const QStringList&)> walk = [&](const QString& at,
                                                                       const QStringList& parents) {
        for (const QString& name : StorePaths::childDirectories(at)) {
            const QString child = at + QLatin1Char('/') + name;
            FolderRecord f;
            f.components = parents;
            f.components.append(name);
            f.path = f.components.join(QLatin1Char('/'));
            f.isContainer = !StorePaths::isMaildir(child);
            out.append(f);
            walk(child, f.components);
        }
    };
    walk(dir, {});
    return out;
}

bool MailStore::hasFolder(const QString& account, const QString& path) const
{
    try {
        return !StorePaths::resolveFolder(accountDirectory(*this, account), path).isEmpty();
    } catch (const StoreError&) {
        return false;
    }
}

void MailStore::createFolder(const QString& account, const QString& path)
{
    QString at = accountDirectory(*this, account);
    if (StorePaths::isMaildirPlusPlusAccount(at)) {
        createMaildirPlusPlusFolder(StorePaths::maildirPlusPlusDirectoryFor(at, path), path);
        return;
    }
    const QStringList components = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& c = components.at(i);
        if (!StorePaths::isValidComponent(c))
            throw StoreError(StoreError::Kind::invalidName, QStringLiteral("invalid folder name: ") + path);
        QString next = StorePaths::resolveChild(at, c);
        if (next.isEmpty()) {
            next = at + QLatin1Char('/') + c;
            // A symbolic link is never listed as a folder; creating "through" it would write elsewhere.
            if (QFileInfo(next).isSymLink())
                throw StoreError(StoreError::Kind::io, QStringLiteral("cannot create folder ") + path);
            if (!QDir().mkpath(next))
                throw StoreError(StoreError::Kind::io, QStringLiteral("cannot create folder ") + path +
                                                           QStringLiteral(": ") + whyNoDirectory(next));
        }
        at = next;
    }
    for (const char* sub : {"cur", "new", "tmp"}) {
        const QString subDir = at + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir().mkpath(subDir))
            throw StoreError(StoreError::Kind::io, QStringLiteral("cannot create folder ") + path +
                                                       QStringLiteral(": ") + whyNoDirectory(subDir));
    }
}

namespace {

// `dir`, the directory that `folder` resolved to, when it is a Maildir; otherwise folderNotFound.
QString existingMaildir(QString dir, const QString& folder)
{
    if (dir.isEmpty() || !StorePaths::isMaildir(dir))
        throw StoreError(StoreError::Kind::folderNotFound, QStringLiteral("no folder ") + folder);
    return dir;
}

} // namespace

QString MailStore::folderDirectory(const QString& account, const QString& folder) const
{
    return existingMaildir(StorePaths::resolveFolder(accountDirectory(*this, account), folder), folder);
}

namespace {

// Every Maildir directory of a folder, its own first (see MailStore::messages()), from one resolution
// of the account and the folder. Another spelling whose Maildir directories are links is left out, as a
// linked folder is.
QStringList folderDirectories(const MailStore& store, const QString& account, const QString& folder)
{
    const QStringList found = StorePaths::resolveFolderDirectories(accountDirectory(store, account), folder);
    const QString own = existingMaildir(found.value(0), folder);
    QStringList out{own};
    const auto hasLink = [](const QString& dir) {
        for (const char* sub : {"/cur", "/new", "/tmp"}) {
            if (QFileInfo(dir + QLatin1String(sub)).isSymLink())
                return true;
        }
        return false;
    };
    for (const QString& dir : found) {
        if (dir != own && StorePaths::isMaildir(dir) && !hasLink(dir))
            out.append(dir);
    }
    return out;
}

} // namespace

QList<MessageRecord> MailStore::messages(const QString& account, const QString& folder) const
{
    QList<MessageRecord> out;
    for (const QString& dir : folderDirectories(*this, account, folder)) {
        // What a writer killed while it wrote a message left in tmp/ goes once nobody touched it for
        // a day and a half.
        MaildirFiles::removeStaleTemporaries(dir);
        MaildirIndex index(dir);
        index.load();
        // An index holding an id the counter has not passed (a folder restored from a backup, which no
        // change has read since) raises the counter here, before any change could give that id again.
        if (index.needsReconcile() || counterReaches(metadataDir(), index.maxId())) {
            StoreLock lock(ownFolder(*this));
            IdAllocator ids(m_root, metadataDir());
            const bool changed = loadAndReconcile(index, ids);
            ids.commit();
            if (changed)
                index.save();
        }
        out += index.records();
    }
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i].position = int(i + 1);
    return out;
}

QByteArray MailStore::rawMessage(const QString& account, const QString& folder,
                                 const MessageRecord& message) const
{
    // Only a directory of this folder is opened, whatever the record says.
    const QStringList dirs = folderDirectories(*this, account, folder);
    const QString dir = message.directory.isEmpty() ? dirs.first() : message.directory;
    QFile file;
    if (!dirs.contains(dir) || !MaildirIndex::open(file, dir, message.file)) {
        // The file may have been renamed by a flag change; look it up again by id.
        return rawMessage(account, folder, message.id);
    }
    return file.readAll();
}

QByteArray MailStore::rawMessage(const QString& account, const QString& folder, qint64 id) const
{
    for (const MessageRecord& r : messages(account, folder)) {
        if (r.id == id) {
            QFile file;
            if (MaildirIndex::open(file, r.directory, r.file))
                return file.readAll();
            break;
        }
    }
    throw StoreError(StoreError::Kind::messageNotFound,
                     QStringLiteral("no message with id ") + QString::number(id));
}

std::optional<MessageLocation> MailStore::locate(qint64 id) const
{
    for (const AccountRecord& a : accounts()) {
        for (const FolderRecord& f : folders(a.name)) {
            if (f.isContainer)
                continue;
            QList<MessageRecord> records;
            try {
                records = messages(a.name, f.path);
            } catch (const StoreError&) {
                continue; // a folder that cannot be opened (a linked Maildir) holds nothing to find
            }
            for (const MessageRecord& r : records) {
                if (r.id == id)
                    return MessageLocation{a.name, f.path, r};
            }
        }
    }
    return std::nullopt;
}

namespace {

// "1 message", "12 messages".
QString messageCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 message") : QStringLiteral("%1 messages").arg(count);
}

// What a change that stopped half way did, then why it stopped: its message starts with what was done
// ("3 of 5 messages added to INBOX"), so that nothing done is reported as failed. `indexFailure` is why
// the folder's index could not be written after the messages arrived: their files are in the folder and
// its next listing gives them their ids; the index on disk is the one before the change, so every
// message listed before keeps its id. `failure` is why the rest stayed where they were.
[[noreturn]] void throwPartly(const QString& done, const QString& indexFailure, const QString& failure)
{
    QString text = done;
    if (!indexFailure.isEmpty())
        text += QStringLiteral(", but ") + indexFailure +
                QStringLiteral("; they get their ids at the next listing");
    if (!failure.isEmpty())
        text += QStringLiteral("; the others were not: ") + failure;
    throw StoreError(StoreError::Kind::io, text);
}

} // namespace

QList<qint64> MailStore::addMessages(const QString& account, const QString& folder,
                                     const QList<NewMessage>& messages, bool atTop)
{
    const QString dir = folderDirectory(account, folder);
    StoreLock lock(ownFolder(*this));
    IdAllocator ids(m_root, metadataDir());
    MaildirIndex index(dir);
    loadAndReconcile(index, ids);
    // Every id before any file is written: a store with no id left writes nothing.
    QList<qint64> out;
    for (qsizetype i = 0; i < messages.size(); ++i)
        out.append(ids.next());
    // A message that cannot be written (a full disk) stops the batch; those written before it stay and
    // are indexed, and the failure says how many they are.
    QList<MessageRecord> added;
    QString failure;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        try {
            added.append(index.deliver(out.at(i), messages.at(i)));
        } catch (const StoreError& e) {
            if (added.isEmpty())
                throw;
            failure = e.message();
            break;
        }
    }
    const QString done = added.size() == messages.size()
                             ? messageCount(added.size()) + QStringLiteral(" added to ") + folder
                             : QStringLiteral("%1 of %2 added to %3")
                                   .arg(QString::number(added.size()), messageCount(messages.size()), folder);
    try {
        // The counter before the index: an index never holds an id the counter could give again.
        ids.commit();
        if (atTop) {
            // The first message given ends on top.
            for (qsizetype i = added.size() - 1; i >= 0; --i)
                index.prepend(added.at(i));
        } else {
            for (const MessageRecord& r : added)
                index.append(r);
        }
        index.save();
    } catch (const StoreError& e) {
        throwPartly(done, e.message(), failure);
    }
    if (!failure.isEmpty())
        throwPartly(done, {}, failure);
    return out;
}

qint64 MailStore::addMessage(const QString& account, const QString& folder, const NewMessage& message)
{
    return addMessages(account, folder, {message}).value(0);
}

QList<qint64> MailStore::moveMessages(const QString& account, const QString& folder, const QList<qint64>& ids,
                                      const QString& toAccount, const QString& toFolder)
{
    const QStringList fromDirs = folderDirectories(*this, account, folder);
    const QString to = folderDirectory(toAccount, toFolder);
    QList<qint64> out;
    StoreLock lock(ownFolder(*this));
    IdAllocator allocator(m_root, metadataDir());
    // One index per directory of the source folder (two when a Maildir++ folder is spelled two ways).
    std::vector<MaildirIndex> sources;
    QList<bool> sourceChanged;
    for (const QString& dir : fromDirs) {
        sources.emplace_back(dir);
        sourceChanged.append(loadAndReconcile(sources.back(), allocator));
    }
    const auto saveSources = [&] {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (sourceChanged.at(qsizetype(i)))
                sources[i].save();
        }
    };
    if (QFileInfo(fromDirs.first()).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) {
        // Already there: each message stays as it is, under its id.
        QSet<qint64> present;
        for (const MaildirIndex& source : sources) {
            for (const MessageRecord& r : source.records())
                present.insert(r.id);
        }
        for (const qint64 id : ids)
            out.append(present.contains(id) ? id : 0);
        allocator.commit();
        saveSources();
        return out;
    }
    MaildirIndex destination(to);
    loadAndReconcile(destination, allocator);
    QList<MessageRecord> arrived;
    QString failure;
    for (const qint64 id : ids) {
        size_t from = 0;
        while (from < sources.size() && !sources[from].contains(id))
            ++from;
        if (from == sources.size()) {
            out.append(0);
            continue;
        }
        // The new id before the file moves: a store with no id left leaves the message where it is. An
        // id whose move then fails is skipped, never given again.
        qint64 newId = 0;
        try {
            newId = allocator.next();
        } catch (const StoreError& e) {
            failure = e.message();
            break;
        }
        const MessageRecord record = *sources[from].take(id);
        sourceChanged[qsizetype(from)] = true;
        MessageRecord moved = record;
        moved.id = newId;
        QString reason;
        moved.file = MaildirIndex::transfer(fromDirs.at(qsizetype(from)), record.file, to, &reason);
        moved.directory = to;
        if (moved.file.isEmpty()) {
            sources[from].restore(record);
            failure = QStringLiteral("cannot move message ") + QString::number(id) + QStringLiteral(" to ") +
                      toFolder + QStringLiteral(": ") + reason;
            break;
        }
        arrived.append(moved);
        out.append(moved.id);
    }
    // Nothing moved: the failure is the whole answer.
    if (arrived.isEmpty() && !failure.isEmpty())
        throw StoreError(StoreError::Kind::io, failure);
    const QString done = messageCount(arrived.size()) + QStringLiteral(" moved to ") + toFolder;
    try {
        allocator.commit();
        for (const MessageRecord& r : arrived)
            destination.prepend(r);
        // The destination first: after an interruption a message is at worst indexed twice, and the next
        // listing of the source drops the entry whose file is gone.
        destination.save();
    } catch (const StoreError& e) {
        // The files moved and stay moved (moving them back could fail the same way): the old indexes
        // stay on disk, the source's next listing drops the lines whose files left, the destination's
        // gives the arrivals fresh ids, and every other message keeps its own.
        throwPartly(done, e.message(), failure);
    }
    try {
        saveSources();
    } catch (const StoreError&) {
        // The move is done and recorded where the messages are: a source index that still names their
        // files loses those lines at its next listing, like lines of files a synchroniser took away.
    }
    // What moved before a failure stays moved and indexed; the failure itself is never a skip.
    if (!failure.isEmpty())
        throwPartly(done, {}, failure);
    return out;
}

qint64 MailStore::moveMessage(const QString& account, const QString& folder, qint64 id,
                              const QString& toAccount, const QString& toFolder)
{
    return moveMessages(account, folder, {id}, toAccount, toFolder).value(0);
}

QList<qint64> MailStore::deleteMessages(const QString& account, const QString& folder,
                                        const QList<qint64>& ids)
{
    const QString trash = trashFolder(account);
    const QString name = this->account(account)->name;
    // A message already in the trash has nowhere further to go: it is never erased for good here.
    if (QFileInfo(folderDirectory(name, folder)).canonicalFilePath() ==
        QFileInfo(folderDirectory(name, trash)).canonicalFilePath())
        throw StoreError(StoreError::Kind::invalidName,
                         QStringLiteral("messages of the trash are not deleted: ") + folder);
    return moveMessages(name, folder, ids, name, trash);
}

qint64 MailStore::writeDraft(const QString& account, const QByteArray& raw)
{
    const QString drafts = draftsFolder(account);
    NewMessage m;
    m.raw = raw;
    m.dateReceived = QDateTime::currentDateTimeUtc();
    m.seen = true;
    return addMessage(this->account(account)->name, drafts, m);
}

namespace {

// Where an account's trash and drafts usually live, most likely first. Names are matched against the
// last component of a folder path, ignoring case, so "[Gmail]/Trash", "INBOX/Trash" and a Maildir++
// ".Trash" (listed as "Trash") are found too.
const QStringList& usualTrashNames()
{
    static const QStringList names = {QStringLiteral("Trash"), QStringLiteral("Deleted Messages"),
                                      QStringLiteral("Deleted Items"), QStringLiteral("Corbeille"),
                                      QStringLiteral("Éléments supprimés")};
    return names;
}

const QStringList& usualDraftsNames()
{
    static const QStringList names = {QStringLiteral("Drafts"), QStringLiteral("Brouillons")};
    return names;
}

// The shallowest folder (then the likeliest name, then the listing order) whose last component is one
// of `names`; empty when there is none. `accept` filters the candidates.
QString findFolder(const QList<FolderRecord>& folders, const QStringList& names,
                   const std::function<bool(const QString&)>& accept)
{
    const FolderRecord* best = nullptr;
    qsizetype bestRank = 0;
    for (const FolderRecord& f : folders) {
        if (f.isContainer || !accept(f.path))
            continue;
        const QString leaf = f.components.last().normalized(QString::NormalizationForm_C);
        for (qsizetype rank = 0; rank < names.size(); ++rank) {
            if (leaf.compare(names.at(rank), Qt::CaseInsensitive) != 0)
                continue;
            if (!best || f.components.size() < best->components.size() ||
                (f.components.size() == best->components.size() && rank < bestRank)) {
                best = &f;
                bestRank = rank;
            }
            break;
        }
    }
    return best ? best->path : QString();
}

} // namespace

QString MailStore::trashFolder(const QString& account)
{
    const std::optional<AccountRecord> a = this->account(account);
    if (!a)
        throw StoreError(StoreError::Kind::accountNotFound, QStringLiteral("no account named ") + account);
    // The clean-up's guard refuses to work in a folder with a trash name; the trash always has one, so
    // nothing there can be deleted for good through it.
    const auto guarded = [](const QString& path) { return MailSafety::isForbidden(path); };
    if (!a->trashFolder.isEmpty() && guarded(a->trashFolder)) {
        if (!hasFolder(a->name, a->trashFolder))
            createFolder(a->name, a->trashFolder);
        return a->trashFolder;
    }
    const QString found = findFolder(folders(a->name), usualTrashNames(), guarded);
    if (!found.isEmpty())
        return found;
    createFolder(a->name, QStringLiteral("Trash"));
    return QStringLiteral("Trash");
}

QString MailStore::draftsFolder(const QString& account)
{
    const std::optional<AccountRecord> a = this->account(account);
    if (!a)
        throw StoreError(StoreError::Kind::accountNotFound, QStringLiteral("no account named ") + account);
    if (!a->draftsFolder.isEmpty()) {
        if (!hasFolder(a->name, a->draftsFolder))
            createFolder(a->name, a->draftsFolder);
        return a->draftsFolder;
    }
    const QString found =
        findFolder(folders(a->name), usualDraftsNames(), [](const QString&) { return true; });
    if (!found.isEmpty())
        return found;
    createFolder(a->name, QStringLiteral("Drafts"));
    return QStringLiteral("Drafts");
}

void MailStore::setFlagged(const QString& account, const QString& folder, qint64 id, bool flagged)
{
    const QStringList dirs = folderDirectories(*this, account, folder);
    StoreLock lock(ownFolder(*this));
    IdAllocator ids(m_root, metadataDir());
    for (const QString& dir : dirs) {
        MaildirIndex index(dir);
        const bool changed = loadAndReconcile(index, ids);
        ids.commit();
        if (index.setFlagged(id, flagged)) {
            index.save();
            return;
        }
        if (changed)
            index.save();
    }
    throw StoreError(StoreError::Kind::messageNotFound,
                     QStringLiteral("no message with id ") + QString::number(id));
}

Selection MailStore::selection() const
{
    Selection s;
    const QJsonObject o = readJsonObject(ownFolder(*this) + QStringLiteral("/") + selectionFile);
    for (const QJsonValue& v : o.value(QStringLiteral("application")).toArray())
        s.application.append(v.toInteger());
    for (const QJsonValue& viewer : o.value(QStringLiteral("viewers")).toArray()) {
        if (!viewer.isArray()) {
            s.viewers.append(std::nullopt);
            continue;
        }
        QList<qint64> ids;
        for (const QJsonValue& v : viewer.toArray())
            ids.append(v.toInteger());
        s.viewers.append(ids);
    }
    return s;
}

void MailStore::setSelection(const Selection& selection)
{
    auto toArray = [](const QList<qint64>& ids) {
        QJsonArray a;
        for (const qint64 id : ids)
            a.append(id);
        return a;
    };
    QJsonArray viewers;
    for (const auto& v : selection.viewers)
        viewers.append(v ? QJsonValue(toArray(*v)) : QJsonValue());
    const QJsonObject o{{QStringLiteral("application"), toArray(selection.application)},
                        {QStringLiteral("viewers"), viewers}};
    StoreLock lock(ownFolder(*this));
    writeFileAtomically(metadataDir() + QStringLiteral("/") + selectionFile, QJsonDocument(o).toJson());
}

} // namespace Corvelle::MailStandIn
