#include "Core/Persistence/AnalysisCache.h"

#include "Core/Persistence/DataFolder.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/FileSaves.h"
#include "Core/Support/Json.h"
#include "Core/Support/Text.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Corvelle {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr qint64 kReferenceEpochMs = 978307200000; // 2001-01-01T00:00:00Z

const QString kAnalysis = QStringLiteral("analysis");
const QString kStoredAt = QStringLiteral("storedAt");

QString cacheKey(const QString& contentHash)
{
    return QStringLiteral("2|") + contentHash;
}

double referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

// Any JSON number is a storage date. One beyond what 64-bit milliseconds hold (a file written by hand
// or damaged) is held at that end, so it still sorts after or before every other entry; converting it
// unchecked would overflow.
QDateTime fromReferenceSeconds(double seconds)
{
    constexpr double limit = 9.2e18; // milliseconds, inside the qint64 range
    const double milliseconds = std::round(seconds * 1000.0) + double(kReferenceEpochMs);
    return QDateTime::fromMSecsSinceEpoch(qint64(std::clamp(milliseconds, -limit, limit)), Qt::UTC);
}

struct CipherContext
{
    CipherContext() : ctx(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

auto bytes(QByteArray& b)
{
    return reinterpret_cast<unsigned char*>(b.data());
}
auto bytes(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// The plaintext, or nothing for a short box, a failed authentication or a cipher failure.
std::optional<QByteArray> openBox(const QByteArray& box, const QByteArray& key)
{
    if (box.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const qsizetype cipherLength = box.size() - kNonceBytes - kTagBytes;
    QByteArray plaintext(cipherLength, Qt::Uninitialized);
    QByteArray tag = box.right(kTagBytes);
    CipherContext c;
    int length = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(box)) != 1 ||
        EVP_DecryptUpdate(c.ctx, bytes(plaintext), &length, bytes(box) + kNonceBytes, int(cipherLength)) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, bytes(plaintext) + length, &length) != 1)
        return std::nullopt;
    return plaintext;
}

// Exactly 32 bytes written as padded standard Base64 (44 characters), nothing else.
std::optional<QByteArray> decodeKey(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    if (text.size() != 44 || QString::fromLatin1(ascii) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeyBytes || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

// `"key":{"analysis":...,"storedAt":...}`, one member of the file's JSON object.
QByteArray encodeMember(const QString& key, const FlowAnalysis& analysis, const QDateTime& storedAt)
{
    QJsonObject entry;
    entry.insert(kAnalysis, analysis.toJson());
    entry.insert(kStoredAt, referenceSeconds(storedAt));
    const QByteArray wrapped = Json::compact(QJsonObject{{key, entry}});
    return wrapped.mid(1, wrapped.size() - 2);
}

// One member of the file's JSON object: its name, its whole text and its value's text.
struct Member
{
    QString name;
    QByteArray text;       // the whole member, kept for the next save
    qsizetype valueOffset; // where the value begins in `text`
};

// Splits the file's top-level JSON object into its members without building one document for the
// whole file (5000 entries: one large document costs more to build and free than 5000 small ones).
// Strict about the structure: anything but `{ "name" : {...} , ... }` with JSON white space gives
// nothing. Each value is only delimited here; the caller parses it.
std::optional<QList<Member>> splitMembers(const QByteArray& json)
{
    const char* p = json.constData();
    const qsizetype n = json.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\n' || p[i] == '\r'))
            ++i;
    };
    // At an opening quote; moves past the closing one. Strings are most of the text: memchr finds
    // each candidate quote, which is escaped when an odd number of backslashes precedes it.
    const auto skipString = [&] {
        const qsizetype first = i + 1;
        qsizetype from = first;
        while (from < n) {
            const auto* quote = static_cast<const char*>(std::memchr(p + from, '"', size_t(n - from)));
            if (!quote)
                return false;
            const qsizetype at = quote - p;
            qsizetype backslashes = 0;
            while (at - 1 - backslashes >= first && p[at - 1 - backslashes] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0) {
                i = at + 1;
                return true;
            }
            from = at + 1;
        }
        return false;
    };
    const auto decodeName = [](const QByteArray& raw) -> std::optional<QString> {
        const char* c = raw.constData();
        bool plain = true;
        for (qsizetype k = 1, end = raw.size() - 1; k < end && plain; ++k)
            plain = c[k] >= 0x20 && c[k] < 0x7F && c[k] != '\\';
        if (plain)
            return QString::fromLatin1(raw.constData() + 1, raw.size() - 2);
        const QJsonDocument doc = QJsonDocument::fromJson('[' + raw + ']');
        if (!doc.isArray() || !doc.array().at(0).isString())
            return std::nullopt;
        return doc.array().at(0).toString();
    };

    QList<Member> members;
    skipSpace();
    if (i >= n || p[i] != '{')
        return std::nullopt;
    ++i;
    skipSpace();
    if (i < n && p[i] == '}') {
        ++i;
    } else {
        while (true) {
            if (i >= n || p[i] != '"')
                return std::nullopt;
            const qsizetype start = i;
            if (!skipString())
                return std::nullopt;
            const auto name = decodeName(json.mid(start, i - start));
            if (!name)
                return std::nullopt;
            skipSpace();
            if (i >= n || p[i] != ':')
                return std::nullopt;
            ++i;
            skipSpace();
            if (i >= n || p[i] != '{')
                return std::nullopt;
            const qsizetype valueStart = i;
            int depth = 0;
            while (i < n) {
                if (p[i] == '"') {
                    if (!skipString())
                        return std::nullopt;
                    continue;
                }
                if (p[i] == '{' || p[i] == '[') {
                    ++depth;
                } else if (p[i] == '}' || p[i] == ']') {
                    if (--depth == 0) {
                        ++i;
                        break;
                    }
                }
                ++i;
            }
            if (depth != 0)
                return std::nullopt;
            members.append({*name, json.mid(start, i - start), valueStart - start});
            skipSpace();
            if (i < n && p[i] == ',') {
                ++i;
                skipSpace();
                continue;
            }
            if (i < n && p[i] == '}') {
                ++i;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    if (i != n)
        return std::nullopt;
    return members;
}

// What reading the file gave: its bytes, nothing there, or something not to be read or replaced.
struct FileRead
{
    enum class State
    {
        missing,
        read,
        unreadable
    };
    State state = State::missing;
    QByteArray bytes;
};

// The whole file when it is a regular file of at most `limit` bytes. Anything else is never read: a
// pipe would block the window until someone writes to it, a device may never end, and a link leads to
// a file that is not the cache's own (a store would write the sealed cache into it).
FileRead readCacheFile(const QString& path, qint64 limit)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {(errno == ENOENT || errno == ENOTDIR) ? FileRead::State::missing
                                                      : FileRead::State::unreadable,
                {}};
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return {FileRead::State::unreadable, {}};
    }
    // Sized from the file: a buffer of the bound's size would take fresh pages at every load. One byte
    // more tells a file that grew meanwhile, which is read on, never beyond the bound.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (got > limit)
                break;
            bytes.resize(std::min<qsizetype>(got + 65536, limit + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return {FileRead::State::unreadable, {}};
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > limit)
        return {FileRead::State::unreadable, {}};
    bytes.truncate(got);
    return {FileRead::State::read, std::move(bytes)};
}

} // namespace

QString AnalysisCache::fileName()
{
    return QStringLiteral("analyses.brivane");
}

QString AnalysisCache::keyAccount()
{
    return QStringLiteral("cache.analyses.key");
}

AnalysisCache::AnalysisCache(QString directory, std::shared_ptr<SecretWorker> keys)
    : m_filePath(QDir(directory).filePath(fileName())), m_worker(std::move(keys))
{
}

bool AnalysisCache::Fetched::retryDue(const SecretWorker& worker) const
{
    return lookup && lookup->status == KeyStatus::readFailed && worker.openAnswers() > openAnswersAtFailure;
}

bool AnalysisCache::isReady() const
{
    return m_fetched->lookup.has_value() && !m_fetched->retryDue(*m_worker);
}

QCoro::Task<void> AnalysisCache::ready(bool forWriting)
{
    // Not a coroutine itself: the running fetch owns the worker and the fetched key, not `this`.
    return fetch(m_fetched, m_worker, forWriting);
}

QCoro::Task<void> AnalysisCache::fetch(std::shared_ptr<Fetched> fetched, std::shared_ptr<SecretWorker> worker,
                                       bool create)
{
    // A read that failed is asked again once the store has shown itself open since.
    if (fetched->retryDue(*worker))
        fetched->lookup.reset();
    if (!fetched->lookup) {
        KeyLookup lookup{KeyStatus::absent, {}};
        try {
            if (const std::optional<QString> stored = co_await worker->read(keyAccount())) {
                if (auto key = decodeKey(*stored))
                    lookup = {KeyStatus::found, *key};
            }
        } catch (...) {
            // A keyring that fails is not a keyring without a key (the worker logged why).
            lookup = {KeyStatus::readFailed, {}};
        }
        // Another fetch may have answered meanwhile: the first answer stands.
        if (!fetched->lookup) {
            fetched->lookup = lookup;
            fetched->openAnswersAtFailure = worker->openAnswers();
        }
    }
    if (!create || fetched->lookup->status != KeyStatus::absent)
        co_return;
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), kKeyBytes) != 1)
        co_return;
    try {
        co_await worker->save(QString::fromLatin1(key.toBase64()), keyAccount());
    } catch (...) {
        co_return; // no key: nothing is written
    }
    if (fetched->lookup->status == KeyStatus::absent)
        fetched->lookup = {KeyStatus::found, key};
}

std::unique_ptr<AnalysisCache> AnalysisCache::makeDefault(std::shared_ptr<SecretWorker> keys)
{
    const QString folder =
        PreferencesStore::isRunningTests()
            ? QDir(QDir::tempPath()).filePath(QStringLiteral("brivane-tests-") + Text::upperUuid())
            : DataFolder::path();
    return std::make_unique<AnalysisCache>(folder, std::move(keys));
}

std::optional<FlowAnalysis> AnalysisCache::analysis(const QString& contentHash)
{
    if (contentHash.isEmpty())
        return std::nullopt;
    load();
    const auto it = m_entries.constFind(cacheKey(contentHash));
    if (it == m_entries.constEnd())
        return std::nullopt;
    return it->entry.analysis;
}

void AnalysisCache::store(const FlowAnalysis& analysis, const QString& contentHash, const QDateTime& now)
{
    if (contentHash.isEmpty())
        return;
    load();
    const QString key = cacheKey(contentHash);
    m_entries.insert(key, Slot{Entry{analysis, now}, encodeMember(key, analysis, now)});
    evictOldest();
    save();
}

void AnalysisCache::removeAll()
{
    m_entries.clear();
    m_loaded = true;
    QFile::remove(m_filePath);
}

int AnalysisCache::count()
{
    load();
    return int(m_entries.size());
}

void AnalysisCache::evictOldest()
{
    if (m_entries.size() <= maxEntries)
        return;
    if (m_entries.size() == maxEntries + 1) {
        // The usual case, one store over a full cache: drop the single oldest without sorting.
        auto oldest = m_entries.cbegin();
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it->entry.storedAt < oldest->entry.storedAt)
                oldest = it;
        }
        m_entries.erase(oldest);
        return;
    }
    std::vector<std::pair<QDateTime, QString>> byDate;
    byDate.reserve(size_t(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byDate.emplace_back(it->entry.storedAt, it.key());
    const auto excess = qsizetype(byDate.size()) - maxEntries;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < excess; ++i)
        m_entries.remove(byDate[size_t(i)].second);
}

void AnalysisCache::load()
{
    if (m_loaded && !m_keyFailed)
        return;
    if (!m_fetched->lookup || m_fetched->retryDue(*m_worker)) {
        // The key is not here (yet, or again): it is fetched off the window's thread from now on, and
        // until it is the cache holds what this process stored and loads at its next use.
        ready();
        return;
    }
    m_loaded = true;
    // A keyring that fails is not a keyring without a key: what it may hold is never replaced.
    m_keyFailed = m_fetched->lookup->status == KeyStatus::readFailed;
    if (m_keyFailed || m_fileUnreadable)
        return;

    FileRead read = readCacheFile(m_filePath, maxFileBytes);
    switch (read.state) {
    case FileRead::State::missing:
        return;
    case FileRead::State::unreadable:
        // Never replaced by a file of what this process holds: it may be the user's cache.
        m_fileUnreadable = true;
        return;
    case FileRead::State::read:
        break;
    }
    const KeyLookup& key = *m_fetched->lookup;
    if (key.status != KeyStatus::found)
        return;
    const auto plaintext = openBox(read.bytes, key.key);
    if (!plaintext)
        return;
    const bool heldBefore = !m_entries.isEmpty();
    if (decodeEntries(*plaintext) && heldBefore) {
        // What this process stored before the key came joins the file at once.
        evictOldest();
        save();
    }
}

bool AnalysisCache::decodeEntries(const QByteArray& plaintext)
{
    const auto members = splitMembers(plaintext);
    if (!members)
        return false;
    QHash<QString, Slot> decoded;
    decoded.reserve(members->size() + m_entries.size());
    try {
        for (const Member& member : *members) {
            const QJsonObject entry = Json::parseObject(QByteArray::fromRawData(
                member.text.constData() + member.valueOffset, member.text.size() - member.valueOffset));
            const double storedAt = Json::requireDouble(entry, kStoredAt);
            // The member's text is kept as read, so that the next save does not re-encode it.
            decoded.insert(member.name, Slot{Entry{FlowAnalysis::fromJson(entry.value(kAnalysis)),
                                                   fromReferenceSeconds(storedAt)},
                                             member.text});
        }
    } catch (const Json::DecodeError&) {
        return false;
    }
    // What this process stored before the file was read is newer than the file.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        decoded.insert(it.key(), it.value());
    m_entries = std::move(decoded);
    return true;
}

// nonce || ciphertext || tag over the JSON object of the entries, written into `box`, which keeps its
// memory from one save to the next: the object is laid out in place after the nonce and encrypted
// there in one pass, with no other copy of a full cache. False when the cipher fails.
bool AnalysisCache::sealEntries(QByteArray& box, const QByteArray& key) const
{
    qsizetype size = 2;
    for (const Slot& slot : m_entries)
        size += slot.member.size() + 1;
    if (!m_entries.isEmpty())
        --size; // no comma before the first member
    box.resize(kNonceBytes + size + kTagBytes);
    char* const text = box.data() + kNonceBytes;
    char* at = text;
    *at++ = '{';
    bool first = true;
    for (const Slot& slot : m_entries) {
        if (!first)
            *at++ = ',';
        std::memcpy(at, slot.member.constData(), size_t(slot.member.size()));
        at += slot.member.size();
        first = false;
    }
    *at++ = '}';

    auto* const inPlace = reinterpret_cast<unsigned char*>(text);
    CipherContext c;
    int length = 0;
    return RAND_bytes(bytes(box), kNonceBytes) == 1 && c.ctx &&
           EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
           EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(box)) == 1 &&
           EVP_EncryptUpdate(c.ctx, inPlace, &length, inPlace, int(size)) == 1 && length == size &&
           EVP_EncryptFinal_ex(c.ctx, inPlace + size, &length) == 1 && length == 0 &&
           EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, inPlace + size) == 1;
}

void AnalysisCache::save()
{
    // Only once the file was read with the key: never over a file this process could not read.
    if (!m_loaded || m_keyFailed || m_fileUnreadable || !m_fetched->lookup ||
        m_fetched->lookup->status != KeyStatus::found)
        return;
    if (!sealEntries(m_sealed, m_fetched->lookup->key))
        return;
    // Also tightens a folder someone else created first (the local mail store shares it).
    DataFolder::makeOwnerOnly(QFileInfo(m_filePath).absolutePath());
    // A link or anything else put there since the file was read is not the cache's own either: it is
    // never written through. The data folder itself may be a link the user made (to another disk): the
    // save goes to the folder it leads to, the file's own name never followed. A write that fails (a
    // full disk) leaves the last file whole; what this process holds stays in memory and goes with the
    // next save.
    const QFileInfo file(m_filePath);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString path = folder.isEmpty() ? m_filePath : folder + QLatin1Char('/') + file.fileName();
    const std::optional<FileSaves::Failure> failure = FileSaves::save(
        path, m_sealed, {FileSaves::Links::refuse, QFileDevice::ReadOwner | QFileDevice::WriteOwner});
    if (!failure)
        return;
    if (failure->kind == FileSaves::Failure::Kind::notRegular)
        m_fileUnreadable = true;
    qWarning().noquote() << "Analysis cache not saved:" << failure->describe();
}

} // namespace Corvelle
