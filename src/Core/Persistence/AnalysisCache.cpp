#include "Core/Persistence/AnalysisCache.h"

#include "Core/Support/Json.h"
#include "Core/Support/Text.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

QDateTime fromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000.0) + kReferenceEpochMs, Qt::UTC);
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

// nonce || ciphertext || tag, or nothing when the cipher fails.
std::optional<QByteArray> sealBox(const QByteArray& plaintext, const QByteArray& key)
{
    QByteArray box(kNonceBytes + plaintext.size() + kTagBytes, Qt::Uninitialized);
    if (RAND_bytes(bytes(box), kNonceBytes) != 1)
        return std::nullopt;
    CipherContext c;
    int length = 0;
    unsigned char* out = bytes(box) + kNonceBytes;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(box)) != 1 ||
        EVP_EncryptUpdate(c.ctx, out, &length, bytes(plaintext), int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, out + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, out + plaintext.size()) != 1)
        return std::nullopt;
    return box;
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
        EVP_DecryptUpdate(c.ctx, bytes(plaintext), &length, bytes(box) + kNonceBytes, int(cipherLength)) != 1 ||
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

enum class FileState { missing, present, unreadable };

FileState fileState(const QString& path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return FileState::present;
    return (errno == ENOENT || errno == ENOTDIR) ? FileState::missing : FileState::unreadable;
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

AnalysisCache::AnalysisCache(QString directory, std::shared_ptr<SecretStore> secrets)
    : m_filePath(QDir(directory).filePath(fileName())), m_secrets(std::move(secrets))
{
}

std::unique_ptr<AnalysisCache> AnalysisCache::makeDefault()
{
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath")) {
        const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("brivane-tests-") + Text::upperUuid());
        return std::make_unique<AnalysisCache>(folder, std::make_shared<InMemorySecretStore>());
    }
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(QStringLiteral("com.lumeroc.Corvelle"));
    return std::make_unique<AnalysisCache>(folder, std::make_shared<InMemorySecretStore>());
}

std::optional<FlowAnalysis> AnalysisCache::analysis(const QString& contentHash)
{
    if (contentHash.isEmpty())
        return std::nullopt;
    load();
    const auto it = m_entries.constFind(cacheKey(contentHash));
    if (it == m_entries.constEnd())
        return std::nullopt;
    return it->analysis;
}

void AnalysisCache::store(const FlowAnalysis& analysis, const QString& contentHash, const QDateTime& now)
{
    if (contentHash.isEmpty())
        return;
    load();
    m_entries.insert(cacheKey(contentHash), Entry{analysis, now});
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
    std::vector<std::pair<QDateTime, QString>> byDate;
    byDate.reserve(size_t(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byDate.emplace_back(it->storedAt, it.key());
    const auto excess = qsizetype(byDate.size()) - maxEntries;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < excess; ++i)
        m_entries.remove(byDate[size_t(i)].second);
}

AnalysisCache::KeyLookup AnalysisCache::symmetricKey(bool create)
{
    std::optional<QString> stored;
    try {
        stored = m_secrets->read(keyAccount());
    } catch (...) {
        // A keyring that fails is not a keyring without a key: never replace what it may hold.
        return {KeyStatus::readFailed, {}};
    }
    if (stored) {
        if (auto key = decodeKey(*stored))
            return {KeyStatus::found, *key};
    }
    if (!create)
        return {KeyStatus::absent, {}};

    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), kKeyBytes) != 1)
        return {KeyStatus::absent, {}};
    try {
        m_secrets->save(QString::fromLatin1(key.toBase64()), keyAccount());
    } catch (...) {
        return {KeyStatus::absent, {}};
    }
    return {KeyStatus::found, key};
}

void AnalysisCache::load()
{
    if (m_loaded)
        return;
    m_loaded = true;

    switch (fileState(m_filePath)) {
    case FileState::missing:
        return;
    case FileState::unreadable:
        m_writingSuspended = true;
        return;
    case FileState::present:
        break;
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_writingSuspended = true;
        return;
    }
    const QByteArray box = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_writingSuspended = true;
        return;
    }
    file.close();

    const KeyLookup key = symmetricKey(false);
    if (key.status == KeyStatus::readFailed)
        m_writingSuspended = true;
    if (key.status != KeyStatus::found)
        return;
    const auto plaintext = openBox(box, key.key);
    if (!plaintext)
        return;
    decodeEntries(*plaintext);
}

bool AnalysisCache::decodeEntries(const QByteArray& plaintext)
{
    QHash<QString, Entry> decoded;
    try {
        const QJsonObject root = Json::parseObject(plaintext);
        decoded.reserve(root.size());
        for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
            const QJsonObject entry = Json::asObject(it.value());
            const double storedAt = Json::requireDouble(entry, kStoredAt);
            decoded.insert(it.key(), Entry{FlowAnalysis::fromJson(entry.value(kAnalysis)),
                                           fromReferenceSeconds(storedAt)});
        }
    } catch (const Json::DecodeError&) {
        return false;
    }
    m_entries = std::move(decoded);
    return true;
}

QByteArray AnalysisCache::encodeEntries() const
{
    QJsonObject root;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QJsonObject entry;
        entry.insert(kAnalysis, it->analysis.toJson());
        entry.insert(kStoredAt, referenceSeconds(it->storedAt));
        root.insert(it.key(), entry);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void AnalysisCache::save()
{
    if (m_writingSuspended)
        return;
    const KeyLookup key = symmetricKey(true);
    if (key.status == KeyStatus::readFailed) {
        m_writingSuspended = true;
        return;
    }
    if (key.status != KeyStatus::found)
        return;
    const auto box = sealBox(encodeEntries(), key.key);
    if (!box)
        return;

    const QFileInfo info(m_filePath);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        QDir().mkpath(folder.absolutePath());
        QFile::setPermissions(folder.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(*box) != box->size())
        return; // QSaveFile discards the temporary file and leaves the old one in place
    file.commit();
}

} // namespace Corvelle
