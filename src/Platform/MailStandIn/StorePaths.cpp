/*
 * Maps the names of accounts and folders to directories of the mail store, for two layouts. In a
 * store with its own description file, folders are nested directories matched one level at a time;
 * an account directory that is itself a Maildir, with no such file beside it, keeps its folders
 * flat, as dot-joined names in modified UTF-7. For the flat layout the directory is read anew on
 * each call, decoded into a tree and flattened into a list, and lookups search that list. Nothing
 * here creates or changes a directory: a missing folder gives an empty result, an unusable name
 * throws StoreError.
 */
#include "Platform/MailStandIn/StorePaths.h"

#include "Core/Mail/MailScriptSupport.h"
#include "Platform/MailStandIn/MailStore.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace Corvelle::MailStandIn::StorePaths {

// Refuses what would change the level a joined path points to: "a//b" splits into an empty middle
// component and "../x" starts with "..", so both fail here before they reach the disk.
bool isValidComponent(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Composed and decomposed spellings count as one name: U+00E9 equals "e" followed by U+0301. Case
// still matters.
bool sameName(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Symbolic links are left out, so a lookup cannot leave the store through one; cur, new and tmp
// hold a folder's messages, not subfolders.
QStringList childDirectories(const QString& dir)
{
    QStringList out;
    const QStringList entries =
        QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& e : entries) {
        if (e.startsWith(QLatin1Char('.')) || e == QLatin1String("cur") || e == QLatin1String("new") ||
            e == QLatin1String("tmp"))
            continue;
        out.append(e);
    }
    MailScripts::sortLikeFinder(out);
    return out;
}

// Returns the path in the spelling found on disk, which may differ from `name`, or an empty string
// when no child matches.
QString resolveChild(const QString& dir, const QString& name)
{
    if (!isValidComponent(name))
        throw StoreError(StoreError::Kind::invalidName, QStringLiteral("invalid name: ") + name);
    const QStringList children = childDirectories(dir);
    // Two passes, so that when both spellings of a name exist side by side the exact one wins,
    // whatever the order of the listing.
    for (const QString& c : children) {
        if (c == name)
            return dir + QLatin1Char('/') + c;
    }
    for (const QString& c : children) {
        if (sameName(c, name))
            return dir + QLatin1Char('/') + c;
    }
    return {};
}

namespace {

const QString storeFilePath = QStringLiteral("/.corvelle/store.json");
const QLatin1Char separator('.');

bool isPrintableAscii(char16_t u)
{
    return u >= 0x20 && u <= 0x7e;
}

// The alphabet of modified UTF-7, where "," stands for 63 because "/" separates path levels.
// Padding "=" and "/" give -1, which makes the whole name undecodable.
int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u',')
        return 63;
    return -1;
}

QStringList splitAndCheck(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'));
    for (const QString& c : components) {
        if (!isValidComponent(c))
            throw StoreError(StoreError::Kind::invalidName, QStringLiteral("invalid name: ") + path);
    }
    return components;
}

// The listed node at `components`, matched level by level like resolveChild (exact spelling first,
// then a canonically equivalent one); nullptr when a level is missing. `depth` components are matched.
const MaildirPlusPlusFolder* findNode(const QList<MaildirPlusPlusFolder>& all, const QStringList& components,
                                      qsizetype depth)
{
    // Points into `all`, so the result holds just as long as the caller's list. It stays nullptr
    // for a depth of 0.
    const MaildirPlusPlusFolder* at = nullptr;
    QStringList matched;
    for (qsizetype k = 0; k < depth; ++k) {
        const QString& wanted = components.at(k);
        const MaildirPlusPlusFolder* found = nullptr;
        for (const bool exact : {true, false}) {
            for (const MaildirPlusPlusFolder& f : all) {
                // The size is compared first: first(k) needs at least k components. `matched`
                // carries the listed spelling of the levels above, not the wanted one, so this
                // comparison can be exact.
                if (f.components.size() != k + 1 || f.components.first(k) != matched)
                    continue;
                if (exact ? f.components.last() == wanted : sameName(f.components.last(), wanted)) {
                    found = &f;
                    break;
                }
            }
            if (found)
                break;
        }
        if (!found)
            return nullptr;
        at = found;
        matched = found->components;
    }
    return at;
}

} // namespace

bool isMaildirPlusPlusAccount(const QString& accountDir)
{
    const QString storeFile = QFileInfo(accountDir).path() + storeFilePath;
    // exists() follows links and is false for a dangling one; the second test makes even a broken
    // link count as a description file. The parent is taken from the path's text, so `accountDir`
    // must not end in a slash.
    return isMaildir(accountDir) && !QFileInfo::exists(storeFile) && !QFileInfo(storeFile).isSymLink();
}

// Decodes modified UTF-7, or gives nothing when a run is malformed. "&AOk-" holds the values 0, 14
// and 36, 18 bits: the bytes 00 and E9, then two zero bits of padding, so U+00E9. Characters
// outside a run are copied unchecked.
std::optional<QString> decodeFolderName(const QString& encoded)
{
    QString out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != QLatin1Char('&')) {
            out.append(encoded.at(i));
            continue;
        }
        const qsizetype end = encoded.indexOf(QLatin1Char('-'), i + 1);
        if (end < 0)
            return std::nullopt;
        // "&-" is the escape for a plain "&".
        if (end == i + 1) {
            out.append(QLatin1Char('&'));
            i = end;
            continue;
        }
        quint32 bits = 0;
        int bitCount = 0;
        QByteArray bytes;
        for (qsizetype j = i + 1; j < end; ++j) {
            const int value = base64Value(encoded.at(j));
            if (value < 0)
                return std::nullopt;
            bits = (bits << 6) | quint32(value);
            bitCount += 6;
            if (bitCount >= 8) {
                bitCount -= 8;
                bytes.append(char((bits >> bitCount) & 0xff));
                // Keeps just the bits not yet written, so that after the last character `bits`
                // shows whether the padding was zero.
                bits &= (1u << bitCount) - 1;
            }
        }
        // Whole UTF-16 code units, no stray bits, and nothing that had to stay literal.
        if (bitCount >= 6 || bits != 0 || bytes.size() % 2 != 0)
            return std::nullopt;
        QString run;
        for (qsizetype k = 0; k < bytes.size(); k += 2)
            run.append(QChar(char16_t((uchar(bytes.at(k)) << 8) | uchar(bytes.at(k + 1)))));
        // "&AGE-" would give "a", which has to be written as itself. Refusing it keeps that
        // directory apart from one really named "a".
        for (const QChar c : run) {
            if (isPrintableAscii(c.unicode()))
                return std::nullopt;
        }
        if (!run.isValidUtf16())
            return std::nullopt;
        out.append(run);
        i = end;
    }
    return out;
}

// The reverse of decodeFolderName(): "A&" followed by U+00E9 becomes "A&-&AOk-". A "." passes
// through unchanged, so a caller that joins levels with dots has to refuse it first.
QString encodeFolderName(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size();) {
        const char16_t u = name.at(i).unicode();
        if (isPrintableAscii(u)) {
            out.append(u == u'&' ? QStringLiteral("&-") : QString(QChar(u)));
            ++i;
            continue;
        }
        // Takes the whole stretch of unprintable or non-ASCII units as one run, high byte first,
        // which also keeps both halves of a surrogate pair together.
        QByteArray bytes;
        for (; i < name.size() && !isPrintableAscii(name.at(i).unicode()); ++i) {
            bytes.append(char(name.at(i).unicode() >> 8));
            bytes.append(char(name.at(i).unicode() & 0xff));
        }
        QByteArray base64 = bytes.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
        base64.replace('/', ',');
        out.append(QLatin1Char('&') + QString::fromLatin1(base64) + QLatin1Char('-'));
    }
    return out;
}

QList<MaildirPlusPlusFolder> maildirPlusPlusFolders(const QString& accountDir)
{
    // A tree first (so parents missing on disk become containers), then flattened in listing order.
    struct Node
    {
        MaildirPlusPlusFolder folder;
        QList<qsizetype> children;
    };
    QList<Node> nodes;
    // Nodes refer to each other by index, since appending to `nodes` can move them and would leave
    // pointers dangling.
    QList<qsizetype> top;
    auto childrenOf = [&](qsizetype parent) -> QList<qsizetype>& {
        return parent < 0 ? top : nodes[parent].children;
    };
    auto add = [&](const QStringList& components, const QStringList& encoded, const QString& directory) {
        qsizetype parent = -1;
        for (qsizetype k = 0; k < components.size(); ++k) {
            qsizetype at = -1;
            for (const qsizetype c : childrenOf(parent)) {
                if (nodes.at(c).folder.components.last() == components.at(k)) {
                    at = c;
                    break;
                }
            }
            if (at < 0) {
                Node node;
                node.folder.components = components.first(k + 1);
                node.folder.encoded = encoded.first(k + 1);
                node.folder.directory =
                    accountDir + QLatin1String("/.") + node.folder.encoded.join(separator);
                // A level starts as a container and becomes a folder when its own directory turns
                // up. With ".Work.2024" alone, "Work" is listed as a container whose directory
                // need not exist.
                node.folder.isContainer = true;
                nodes.append(node);
                at = nodes.size() - 1;
                childrenOf(parent).append(at);
            }
            if (k == components.size() - 1) {
                // The first directory of a path is the folder's; a second spelling of it adds its
                // messages to the folder's.
                MaildirPlusPlusFolder& f = nodes[at].folder;
                if (f.isContainer) {
                    f.encoded = encoded;
                    f.directory = directory;
                    f.isContainer = false;
                } else {
                    // For example ".&AOk-" and a directory named with a literal U+00E9 after the
                    // dot both decode to the same name.
                    f.alsoDirectories.append(directory);
                }
            }
            parent = at;
        }
    };

    // Added before the scan so that the account directory itself is the inbox; a directory
    // ".INBOX" then joins it as a further one.
    add({QStringLiteral("INBOX")}, {QStringLiteral("INBOX")}, accountDir);
    const QStringList entries =
        QDir(accountDir)
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& entry : entries) {
        if (!entry.startsWith(separator) || !isMaildir(accountDir + QLatin1Char('/') + entry))
            continue;
        const QStringList encoded = entry.mid(1).split(separator);
        QStringList components;
        for (const QString& e : encoded)
            components.append(decodeFolderName(e).value_or(e));
        // An undecodable name was kept as it stands on disk, but "..Work" splits into an empty
        // level and "Work", and "&AAA-" decodes to a null character; such entries are not listed.
        if (std::all_of(components.cbegin(), components.cend(), isValidComponent))
            add(components, encoded, accountDir + QLatin1Char('/') + entry);
    }

    QList<MaildirPlusPlusFolder> out;
    std::function<void(const QList<qsizetype>&)> flatten = [&](const QList<qsizetype>& siblings) {
        QStringList names;
        for (const qsizetype s : siblings)
            names.append(nodes.at(s).folder.components.last());
        MailScripts::sortLikeFinder(names);
        // The sort works on bare names, so each is looked up again. Siblings have distinct names,
        // because add() merges equal ones, and a parent comes out before its children.
        for (const QString& name : names) {
            for (const qsizetype s : siblings) {
                if (nodes.at(s).folder.components.last() == name) {
                    out.append(nodes.at(s).folder);
                    flatten(nodes.at(s).children);
                    break;
                }
            }
        }
    };
    flatten(top);
    return out;
}

// The directory a folder has, or would get if it were created.
QString maildirPlusPlusDirectoryFor(const QString& accountDir, const QString& path)
{
    const QStringList components = splitAndCheck(path);
    const QList<MaildirPlusPlusFolder> all = maildirPlusPlusFolders(accountDir);
    if (const MaildirPlusPlusFolder* existing = findNode(all, components, components.size()))
        return existing->directory;
    // Looks for the deepest listed ancestor. When none is found `known` ends at 0 and every level
    // is encoded afresh.
    qsizetype known = components.size() - 1;
    const MaildirPlusPlusFolder* parent = nullptr;
    for (; known > 0; --known) {
        parent = findNode(all, components, known);
        if (parent)
            break;
    }
    // Built from the ancestor's encoded levels, not its directory: "INBOX/Sub" must become
    // ".INBOX.Sub", while the inbox's directory is the account's own. Reusing them also keeps the
    // spelling on disk.
    QStringList encoded = parent ? parent->encoded : QStringList();
    for (qsizetype k = known; k < components.size(); ++k) {
        // A dot would be read back as a level: "v1.2" would return as "2" inside "v1".
        if (components.at(k).contains(separator))
            throw StoreError(StoreError::Kind::invalidName,
                             QStringLiteral("a folder name here cannot hold \".\": ") + path);
        encoded.append(encodeFolderName(components.at(k)));
    }
    return accountDir + QLatin1String("/.") + encoded.join(separator);
}

// Empty when a level is missing. For a flat account the result can be a container's directory,
// which need not be on disk.
QString resolveFolder(const QString& accountDir, const QString& path)
{
    if (isMaildirPlusPlusAccount(accountDir)) {
        const QStringList components = splitAndCheck(path);
        const QList<MaildirPlusPlusFolder> all = maildirPlusPlusFolders(accountDir);
        const MaildirPlusPlusFolder* f = findNode(all, components, components.size());
        return f ? f->directory : QString();
    }
    QString at = accountDir;
    for (const QString& component : path.split(QLatin1Char('/'))) {
        at = resolveChild(at, component);
        if (at.isEmpty())
            return {};
    }
    return at;
}

// For callers that need all of a folder's messages: resolveFolder() gives just the first
// directory, while a flat account may spread one folder over several spellings.
QStringList resolveFolderDirectories(const QString& accountDir, const QString& path)
{
    if (isMaildirPlusPlusAccount(accountDir)) {
        const QStringList components = splitAndCheck(path);
        const QList<MaildirPlusPlusFolder> all = maildirPlusPlusFolders(accountDir);
        const MaildirPlusPlusFolder* f = findNode(all, components, components.size());
        if (!f)
            return {};
        return QStringList{f->directory} + f->alsoDirectories;
    }
    const QString dir = resolveFolder(accountDir, path);
    return dir.isEmpty() ? QStringList() : QStringList{dir};
}

// tmp is not asked for, so a folder lacking it still counts.
bool isMaildir(const QString& dir)
{
    return QFileInfo(dir + QStringLiteral("/cur")).isDir() && QFileInfo(dir + QStringLiteral("/new")).isDir();
}

} // namespace Corvelle::MailStandIn::StorePaths
