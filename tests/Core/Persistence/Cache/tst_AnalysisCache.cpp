#include "Core/Persistence/AnalysisCache.h"
#include "Core/Security/KeychainService.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Json.h"
#include "support/AwaitTask.h"
#include "support/FileSizeLimit.h"
#include "support/FlakySecretStore.h"
#include "support/HangBound.h"
#include "support/HeldSecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

using namespace Corvelle;

namespace {

FlowAnalysis sample(const QString& summary = QStringLiteral("Le client demande un devis."))
{
    FlowAnalysis a;
    a.nature = MailNature::clientRequest;
    a.action = ExpectedAction::reply;
    a.urgency = Urgency::today;
    a.reason = {QStringLiteral("Réponse attendue avant midi."), QStringLiteral("avant midi")};
    a.deadline = Deadline{QStringLiteral("vendredi"), QStringLiteral("d'ici vendredi")};
    a.summary = summary;
    a.missingInfo = QStringLiteral("La quantité.");
    a.uncertainty = QStringLiteral("Montant flou.");
    a.confidence = 0.72;
    return a;
}

FlowAnalysis minimal()
{
    FlowAnalysis a;
    a.nature = MailNature::advertising;
    a.action = ExpectedAction::none;
    a.urgency = Urgency::unspecified;
    a.summary = QStringLiteral("Promotion.");
    return a;
}

QDateTime at(qint64 secondsSince2001)
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addSecs(secondsSince2001);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

QByteArray keyOf(SecretStore& store)
{
    return QByteArray::fromBase64(store.read(AnalysisCache::keyAccount()).value_or(QString()).toLatin1());
}

// AES-256-GCM, nonce || ciphertext || tag, as an independent check of the file format.
QByteArray sealForTest(const QByteArray& plain, const QByteArray& key)
{
    QByteArray out(12 + plain.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    RAND_bytes(o, 12);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       o);
    EVP_EncryptUpdate(ctx, o + 12, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                      int(plain.size()));
    EVP_EncryptFinal_ex(ctx, o + 12 + len, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, o + 12 + plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

std::optional<QByteArray> openForTest(const QByteArray& box, const QByteArray& key)
{
    if (box.size() < 28)
        return std::nullopt;
    QByteArray plain(box.size() - 28, '\0');
    const auto* b = reinterpret_cast<const unsigned char*>(box.data());
    QByteArray tag = box.right(16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       b);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, b + 12, int(plain.size()));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const bool ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? std::optional(plain) : std::nullopt;
}

} // namespace

class TestAnalysisCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<Testing::FlakySecretStore> m_store;
    std::shared_ptr<SecretWorker> m_keys;

    QString folder() const { return m_dir.filePath(QStringLiteral("cache")); }
    QString file() const { return QDir(folder()).filePath(QStringLiteral("analyses.brivane")); }
    // A cache whose key has come as the application's comes, through the key-store worker; for
    // writing, a key is made when none is stored.
    std::unique_ptr<AnalysisCache> makeCache(bool forWriting = true) const
    {
        auto cache = std::make_unique<AnalysisCache>(folder(), m_keys);
        Testing::await(cache->ready(forWriting));
        return cache;
    }

private Q_SLOTS:
    void init()
    {
        QDir(folder()).removeRecursively();
        m_store = std::make_shared<Testing::FlakySecretStore>();
        m_keys = SecretWorker::make(m_store);
    }

    void secondInstance_readsBackAnalysesAndDates_data()
    {
        QTest::addColumn<FlowAnalysis>("analysis");
        QTest::addColumn<QDateTime>("storedAt");
        QTest::addRow("every field") << sample() << QDateTime::currentDateTimeUtc();
        QTest::addRow("optional fields absent") << minimal() << at(12345);
        QTest::addRow("very old entry, no expiry") << sample() << at(-86400 * 365);
    }
    void secondInstance_readsBackAnalysesAndDates()
    {
        QFETCH(FlowAnalysis, analysis);
        QFETCH(QDateTime, storedAt);
        makeCache()->store(analysis, QStringLiteral("abc"), storedAt);

        auto restarted = makeCache();
        QCOMPARE(restarted->analysis(QStringLiteral("abc")), std::optional(analysis));
        QCOMPARE(restarted->count(), 1);
        QVERIFY(!restarted->analysis(QStringLiteral("other")));
    }

    void file_isSealedJsonOfEntriesUnderTheStoredKey()
    {
        makeCache()->store(sample(), QStringLiteral("h1"), at(100).addMSecs(500));
        const QString keyText = m_store->read(AnalysisCache::keyAccount()).value_or(QString());
        QCOMPARE(keyText.size(), 44);
        const auto plain = openForTest(readAll(file()), keyOf(*m_store));
        QVERIFY(plain);
        const QJsonObject root = QJsonDocument::fromJson(*plain).object();
        QCOMPARE(root.keys(), QStringList{QStringLiteral("2|h1")});
        const QJsonObject entry = root.value(QStringLiteral("2|h1")).toObject();
        QCOMPARE(entry.value(QStringLiteral("storedAt")).toDouble(), 100.5);
        QCOMPARE(entry.value(QStringLiteral("analysis")).toObject().value(QStringLiteral("urgency")).toInt(),
                 1);
        QCOMPARE(
            entry.value(QStringLiteral("analysis")).toObject().value(QStringLiteral("nature")).toString(),
            QStringLiteral("clientRequest"));
    }

    void fileWithOtherSpacingOrderAndEscapes_isReadAndSurvivesTheNextRewrite()
    {
        makeCache()->store(minimal(), QStringLiteral("seed"), at(1)); // creates the key
        const QByteArray plain =
            " {\n  \"2|\\u00e9t\\u00e9\" : { \"storedAt\" : 3.25 , \"analysis\" : {\"summary\":\"a \\\"}\\\" "
            "b\","
            "\"urgency\":0,\"reason\":{\"sourceQuote\":\"[{\",\"explanation\":\"\"},\"action\":\"call\","
            "\"nature\":\"incident\",\"deadline\":null,\"extra\":[1,{\"k\":\"}\"}]} } ,\r\n"
            "\"2|plain\":{\"analysis\":{\"nature\":\"invoice\",\"action\":\"verify\",\"urgency\":2,"
            "\"reason\":{\"explanation\":\"x\",\"sourceQuote\":\"\"},\"summary\":\"s\"},\"storedAt\":-7} }\n";
        writeAll(file(), sealForTest(plain, keyOf(*m_store)));

        auto cache = makeCache();
        QCOMPARE(cache->count(), 2);
        const auto accented = cache->analysis(QStringLiteral("été"));
        QVERIFY(accented);
        QCOMPARE(accented->summary, QStringLiteral("a \"}\" b"));
        QCOMPARE(accented->reason.sourceQuote, QStringLiteral("[{"));
        QVERIFY(!accented->deadline);
        cache->store(sample(), QStringLiteral("new"), at(10));

        auto restarted = makeCache();
        QCOMPARE(restarted->count(), 3);
        QCOMPARE(restarted->analysis(QStringLiteral("été")), accented);
        QCOMPARE(restarted->analysis(QStringLiteral("plain"))->urgency, Urgency::planned);
    }

    void analysisJson_readsOnlyWellFormedRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        const auto row = [](const char* name, const QByteArray& json, bool readable) {
            QTest::addRow("%s", name) << json << readable;
        };
        const QByteArray reason = "\"reason\":{\"explanation\":\"e\",\"sourceQuote\":\"\"}";
        const QByteArray head = "{\"nature\":\"invoice\",\"action\":\"verify\",";
        const QByteArray base = head + "\"urgency\":2," + reason;
        row("required fields only", base + ",\"summary\":\"s\"}", true);
        row("optional fields null",
            base + ",\"summary\":\"s\",\"deadline\":null,\"missingInfo\":null,\"uncertainty\":null,"
                   "\"confidence\":null}",
            true);
        row("unknown key ignored", base + ",\"summary\":\"s\",\"extra\":[1]}", true);
        row("unclassified still names a case",
            "{\"nature\":\"unclassified\",\"action\":\"toDetermine\",\"urgency\":3," + reason +
                ",\"summary\":\"\"}",
            true);
        row("summary missing", base + "}", false);
        row("urgency out of range", head + "\"urgency\":4," + reason + ",\"summary\":\"s\"}", false);
        row("urgency as a name", head + "\"urgency\":\"today\"," + reason + ",\"summary\":\"s\"}", false);
        row("reason without its quotation",
            head + "\"urgency\":2,\"reason\":{\"explanation\":\"e\"},\"summary\":\"s\"}", false);
        row("confidence as a string", base + ",\"summary\":\"s\",\"confidence\":\"0.5\"}", false);
        row("deadline without its label", base + ",\"summary\":\"s\",\"deadline\":{\"sourceQuote\":\"q\"}}",
            false);
    }
    void analysisJson_readsOnlyWellFormedRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        bool decoded = true;
        try {
            FlowAnalysis::fromJson(QJsonDocument::fromJson(json).object());
        } catch (const Json::DecodeError&) {
            decoded = false;
        }
        QCOMPARE(decoded, readable);
    }

    void file_holdsNoReadableTextAndChangesNonceAtEverySave()
    {
        auto cache = makeCache();
        cache->store(sample(QStringLiteral("Résumé secret")), QStringLiteral("h"), at(1));
        const QByteArray first = readAll(file());
        QVERIFY(!first.contains(QByteArrayLiteral("secret")));
        QVERIFY(!first.contains(QByteArrayLiteral("clientRequest")));
        QVERIFY(!first.contains(QByteArrayLiteral("2|h")));
        cache->store(sample(QStringLiteral("Résumé secret")), QStringLiteral("h"), at(1));
        const QByteArray second = readAll(file());
        QCOMPARE(second.size(), first.size());
        QVERIFY(second != first);
    }

    void file_isOwnerOnlyInAnOwnerOnlyFolder()
    {
        makeCache()->store(sample(), QStringLiteral("h"), at(1));
        QCOMPARE(modeOf(file()), 0600u);
        QCOMPARE(modeOf(folder()), 0700u);
    }

    // The folder may exist already, made with the usual access by the local mail store.
    void existingOpenFolder_isMadeOwnerOnlyByTheFirstStore()
    {
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
        QCOMPARE(modeOf(folder()), 0755u);
        makeCache()->store(sample(), QStringLiteral("h"), at(1));
        QCOMPARE(modeOf(folder()), 0700u);
        QCOMPARE(modeOf(file()), 0600u);
    }

    void emptyHash_neitherLoadsNorWritesAndFindsNothing()
    {
        auto cache = makeCache(false);
        cache->store(sample(), QString(), at(1));
        QVERIFY(!QFile::exists(file()));
        QVERIFY(!m_store->read(AnalysisCache::keyAccount()));
        QVERIFY(!cache->analysis(QString()));
    }

    void store_beyondTheLimit_evictsExactlyTheOldest()
    {
        // A full cache written directly (5000 stores would rewrite the file 5000 times). Dates are out
        // of insertion order; the oldest entry is in the middle.
        makeCache()->store(minimal(), QStringLiteral("seed"), at(1)); // creates the key
        const QByteArray analysis = QJsonDocument(minimal().toJson()).toJson(QJsonDocument::Compact);
        QByteArray plain = "{";
        for (int i = 0; i < AnalysisCache::maxEntries; ++i) {
            const int storedAt = i == 2500 ? 5 : 1000 + (i * 7919) % 5000;
            plain += (i ? "," : "") + QByteArray("\"2|") + QByteArray::number(i) +
                     "\":{\"analysis\":" + analysis + ",\"storedAt\":" + QByteArray::number(storedAt) + "}";
        }
        plain += "}";
        writeAll(file(), sealForTest(plain, keyOf(*m_store)));

        auto cache = makeCache();
        QCOMPARE(cache->count(), AnalysisCache::maxEntries);
        cache->store(sample(), QStringLiteral("new"), at(99999));
        QCOMPARE(cache->count(), AnalysisCache::maxEntries);
        QVERIFY(!cache->analysis(QStringLiteral("2500")));
        QVERIFY(cache->analysis(QStringLiteral("0")));
        QVERIFY(cache->analysis(QStringLiteral("4999")));
        QVERIFY(cache->analysis(QStringLiteral("new")));

        // Storing an existing hash again replaces it, refreshes its date and removes nothing.
        cache->store(sample(QStringLiteral("again")), QStringLiteral("0"), at(100000));
        QCOMPARE(cache->count(), AnalysisCache::maxEntries);
        QCOMPARE(cache->analysis(QStringLiteral("0"))->summary, QStringLiteral("again"));

        // The next eviction takes the next oldest, not the refreshed entry.
        cache->store(sample(), QStringLiteral("newer"), at(100001));
        QVERIFY(cache->analysis(QStringLiteral("0")));
        QCOMPARE(makeCache()->count(), AnalysisCache::maxEntries);
    }

    // A date beyond what 64-bit milliseconds hold is still a date: read, and kept at that end of the order.
    void storedAtBeyondTheDateRange_isReadAndSortsAtItsEnd_data()
    {
        QTest::addColumn<QByteArray>("storedAt");
        QTest::addColumn<bool>("newest");
        QTest::addRow("milliseconds overflow once the epoch is added")
            << QByteArray("9223371500000000") << true;
        QTest::addRow("far future") << QByteArray("1e300") << true;
        QTest::addRow("far past") << QByteArray("-1e300") << false;
    }
    void storedAtBeyondTheDateRange_isReadAndSortsAtItsEnd()
    {
        QFETCH(QByteArray, storedAt);
        QFETCH(bool, newest);
        makeCache()->store(minimal(), QStringLiteral("seed"), at(1)); // creates the key
        const QByteArray analysis = QJsonDocument(minimal().toJson()).toJson(QJsonDocument::Compact);
        const QByteArray plain = "{\"2|far\":{\"analysis\":" + analysis + ",\"storedAt\":" + storedAt +
                                 "},\"2|near\":{\"analysis\":" + analysis + ",\"storedAt\":1000}}";
        writeAll(file(), sealForTest(plain, keyOf(*m_store)));

        auto cache = makeCache();
        QCOMPARE(cache->count(), 2);
        QVERIFY(cache->analysis(QStringLiteral("far")));
        // The first store above a full cache drops the oldest entry: tell which end "far" sorts at.
        const QByteArray filler = ",\"2|" + QByteArray("f");
        QByteArray full = plain.chopped(1);
        for (int i = 2; i < AnalysisCache::maxEntries; ++i)
            full += filler + QByteArray::number(i) + "\":{\"analysis\":" + analysis + ",\"storedAt\":2000}";
        full += "}";
        writeAll(file(), sealForTest(full, keyOf(*m_store)));
        cache = makeCache();
        QCOMPARE(cache->count(), AnalysisCache::maxEntries);
        cache->store(minimal(), QStringLiteral("new"), at(3000));
        QCOMPARE(bool(cache->analysis(QStringLiteral("far"))), newest);
        QCOMPARE(bool(cache->analysis(QStringLiteral("near"))), !newest);
    }

    void damagedFile_givesEmptyCacheAndIsReplacedByTheNextStore_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("byte altered in the nonce") << QStringLiteral("nonce");
        QTest::addRow("byte altered in the ciphertext") << QStringLiteral("middle");
        QTest::addRow("byte altered in the tag") << QStringLiteral("tag");
        QTest::addRow("written under another key") << QStringLiteral("otherKey");
        QTest::addRow("shorter than a sealed box") << QStringLiteral("short");
        QTest::addRow("empty file") << QStringLiteral("empty");
        QTest::addRow("plaintext is not the entry object") << QStringLiteral("badJson");
        QTest::addRow("one entry does not decode") << QStringLiteral("badEntry");
        QTest::addRow("entry is not an object") << QStringLiteral("scalarEntry");
        QTest::addRow("text after the object") << QStringLiteral("trailing");
        QTest::addRow("key is not 32 bytes") << QStringLiteral("shortKey");
        QTest::addRow("key is not Base64") << QStringLiteral("garbageKey");
        QTest::addRow("key missing") << QStringLiteral("noKey");
    }
    void damagedFile_givesEmptyCacheAndIsReplacedByTheNextStore()
    {
        QFETCH(QString, damage);
        makeCache()->store(sample(), QStringLiteral("old"), at(1));
        QByteArray bytes = readAll(file());
        const QByteArray key = keyOf(*m_store);
        const QString account = AnalysisCache::keyAccount();
        if (damage == QLatin1String("nonce"))
            bytes[3] = char(bytes[3] ^ 0x01);
        else if (damage == QLatin1String("middle"))
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x80);
        else if (damage == QLatin1String("tag"))
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
        else if (damage == QLatin1String("otherKey"))
            bytes = sealForTest(*openForTest(bytes, key), QByteArray(32, 'k'));
        else if (damage == QLatin1String("short"))
            bytes = bytes.left(27);
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else if (damage == QLatin1String("badJson"))
            bytes = sealForTest("[1,2]", key);
        else if (damage == QLatin1String("badEntry"))
            bytes = sealForTest(
                "{\"2|a\":{\"analysis\":{\"nature\":\"incident\",\"action\":\"call\",\"urgency\":0,"
                "\"reason\":{\"explanation\":\"\",\"sourceQuote\":\"\"},\"summary\":\"x\"},\"storedAt\":1},"
                "\"2|b\":{\"analysis\":{\"nature\":\"unknown\",\"action\":\"call\",\"urgency\":0,"
                "\"reason\":{\"explanation\":\"\",\"sourceQuote\":\"\"},\"summary\":\"x\"},\"storedAt\":1}}",
                key);
        else if (damage == QLatin1String("scalarEntry"))
            bytes = sealForTest("{\"2|a\":1}", key);
        else if (damage == QLatin1String("trailing"))
            bytes = sealForTest(*openForTest(bytes, key) + " x", key);
        else if (damage == QLatin1String("shortKey"))
            m_store->save(QString::fromLatin1(QByteArray(16, 'k').toBase64()), account);
        else if (damage == QLatin1String("garbageKey"))
            m_store->save(QStringLiteral("not a key at all, not even close to Base64!!"), account);
        else if (damage == QLatin1String("noKey"))
            m_store->remove(account);
        writeAll(file(), bytes);

        auto cache = makeCache();
        QVERIFY(!cache->analysis(QStringLiteral("old")));
        QCOMPARE(cache->count(), 0);

        cache->store(minimal(), QStringLiteral("new"), at(2));
        auto restarted = makeCache();
        QCOMPARE(restarted->count(), 1);
        QVERIFY(restarted->analysis(QStringLiteral("new")));
        QVERIFY(decodeKeyText(m_store->read(account)));
    }

    // A keyring that fails on read must never cost the analyses already paid for.
    void keyringReadError_atLoad_keepsKeyAndFileAndWorksInMemory()
    {
        makeCache()->store(sample(), QStringLiteral("paid"), at(1));
        const QByteArray fileBefore = readAll(file());
        const auto keyBefore = m_store->read(AnalysisCache::keyAccount());

        m_store->failReads = true;
        auto cache = makeCache();
        QVERIFY(!cache->analysis(QStringLiteral("paid")));
        QCOMPARE(cache->count(), 0);
        cache->store(minimal(), QStringLiteral("fresh"), at(2));
        QVERIFY(cache->analysis(QStringLiteral("fresh")));
        QCOMPARE(readAll(file()), fileBefore); // kept in memory only: the file stays as it was

        m_store->failReads = false;
        cache->store(minimal(), QStringLiteral("later"), at(3)); // still this process: still in memory only
        QCOMPARE(readAll(file()), fileBefore);
        QCOMPARE(m_store->read(AnalysisCache::keyAccount()), keyBefore);
        QCOMPARE(makeCache()->analysis(QStringLiteral("paid")), std::optional(sample()));
    }

    // A locked keyring that is unlocked later (the user saves or tests a key): the cache asks for its
    // key again at its next use once the keyring has shown itself open (here a save), not before, then
    // reads the file and keeps what it held in memory meanwhile. A read that fails again changes
    // nothing.
    void keyringReadError_isAskedAgainAfterASave()
    {
        makeCache()->store(sample(), QStringLiteral("paid"), at(1));
        const QByteArray fileBefore = readAll(file());
        const auto keyBefore = m_store->read(AnalysisCache::keyAccount());

        m_store->failReads = true;
        auto cache = makeCache();
        cache->store(minimal(), QStringLiteral("fresh"), at(2));
        m_store->failReads = false;
        QVERIFY(cache->isReady()); // nothing else answered: the failed read stands
        QVERIFY(!cache->analysis(QStringLiteral("paid")));
        QCOMPARE(readAll(file()), fileBefore);

        // Another call answered while the keyring still fails reads: asked again, failed again.
        m_store->failReads = true;
        Testing::await(m_keys->save(QStringLiteral("sk-one"), QStringLiteral("openai")));
        QVERIFY(!cache->isReady());
        Testing::await(cache->ready(true));
        QVERIFY(cache->isReady());
        QCOMPARE(cache->count(), 1);
        cache->store(minimal(), QStringLiteral("later"), at(3));
        QCOMPARE(readAll(file()), fileBefore);

        // Unlocked: the next use asks again and finds the key; the file's analyses apply and what the
        // process held joins the file at once, under the same key.
        m_store->failReads = false;
        QCOMPARE(m_store->read(AnalysisCache::keyAccount()), keyBefore);
        Testing::await(m_keys->save(QStringLiteral("sk-two"), QStringLiteral("openai")));
        QVERIFY(!cache->analysis(QStringLiteral("paid"))); // this use starts the read
        QTRY_VERIFY(cache->isReady());
        QCOMPARE(cache->analysis(QStringLiteral("paid")), std::optional(sample()));
        QCOMPARE(cache->count(), 3);
        QCOMPARE(m_store->read(AnalysisCache::keyAccount()), keyBefore);
        auto restarted = makeCache();
        QCOMPARE(restarted->count(), 3);
        QCOMPARE(restarted->analysis(QStringLiteral("later")), std::optional(minimal()));
    }

    // The keyring locked at launch and its unlock prompt dismissed: the cache's key read failed. Then
    // Settings read the vendors' keys: the stored one fails (its prompt dismissed again) and the other,
    // holding nothing, answers none without unlocking anything. Only a call that showed the keyring
    // open (a stored secret read, or a save) has the cache ask again at its next use: after any other
    // the cache asking again would bring up a third prompt that nothing of the user's asked for.
    void keyringReadError_isAskedAgainOnlyOnceTheKeyringShowedItselfOpen_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("askedAgain");
        QTest::addRow("a read that finds nothing") << QStringLiteral("absent") << false;
        QTest::addRow("a read that fails") << QStringLiteral("failed") << false;
        QTest::addRow("a deletion of nothing") << QStringLiteral("delete") << false;
        QTest::addRow("a stored secret read, unlocked") << QStringLiteral("stored") << true;
        QTest::addRow("a save, unlocked") << QStringLiteral("save") << true;
    }
    void keyringReadError_isAskedAgainOnlyOnceTheKeyringShowedItselfOpen()
    {
        QFETCH(QString, call);
        QFETCH(bool, askedAgain);
        makeCache()->store(sample(), QStringLiteral("paid"), at(1));
        m_store->save(QStringLiteral("sk-ant-stored"), QStringLiteral("apikey.anthropic"));
        m_store->locked = true;
        auto cache = makeCache(false);
        QVERIFY(cache->isReady());
        QCOMPARE(cache->count(), 0);

        const QString absent = QStringLiteral("apikey.openai");
        if (call == QLatin1String("absent")) {
            QCOMPARE(Testing::await(m_keys->read(absent)), std::nullopt);
        } else if (call == QLatin1String("failed")) {
            QVERIFY_THROWS_EXCEPTION(Testing::KeyringFailure,
                                     Testing::await(m_keys->read(QStringLiteral("apikey.anthropic"))));
        } else if (call == QLatin1String("delete")) {
            Testing::await(m_keys->remove(absent));
        } else {
            m_store->locked = false; // the user unlocked it at this call's prompt
            if (call == QLatin1String("stored"))
                QVERIFY(Testing::await(m_keys->read(QStringLiteral("apikey.anthropic"))));
            else
                Testing::await(m_keys->save(QStringLiteral("sk-openai"), absent));
        }

        // Whether the key is due to be asked again: a use asks the store for it only then.
        QCOMPARE(cache->isReady(), !askedAgain);
        const std::optional<FlowAnalysis> found = cache->analysis(QStringLiteral("paid"));
        if (askedAgain) {
            QTRY_VERIFY(cache->isReady());
            QCOMPARE(cache->analysis(QStringLiteral("paid")), std::optional(sample()));
        } else {
            QCOMPARE(found, std::nullopt);
            QCOMPARE(cache->count(), 0);
        }
    }

    void keyringReadError_withoutFile_createsNoKey()
    {
        m_store->failReads = true;
        auto cache = makeCache();
        cache->store(sample(), QStringLiteral("h"), at(1));
        QVERIFY(cache->analysis(QStringLiteral("h")));
        m_store->failReads = false;
        QVERIFY(!m_store->read(AnalysisCache::keyAccount()));
        QVERIFY(!QFile::exists(file()));
    }

    // A keyring that may block (an unlock prompt, a service that never answers) is asked only off the
    // window's thread: the key comes through ready(), which creates it for the first write; a use
    // before it answered finds nothing and waits for nothing. A keyring that refuses leaves the cache
    // in memory only, with no key made and no file written.
    void blockingKeyring_isAskedOnlyOffTheWindowsThread_data()
    {
        QTest::addColumn<std::optional<qint32>>("failure");
        QTest::addRow("answers") << std::optional<qint32>();
        QTest::addRow("locked") << std::optional(KeychainError::interactionNotAllowed);
    }
    void blockingKeyring_isAskedOnlyOffTheWindowsThread()
    {
        QFETCH(std::optional<qint32>, failure);
        auto held = std::make_shared<Testing::HeldSecretStore>();
        held->failure = failure;
        const Testing::LetThroughLater rescue(held);
        {
            AnalysisCache first(folder(), SecretWorker::make(held));
            QCoro::Task<void> ready = first.ready(true);
            QVERIFY(!ready.isReady());
            QVERIFY(!first.analysis(QStringLiteral("h")));
            QCOMPARE(first.count(), 0);
            QTRY_VERIFY(held->started.load() >= 1);
            QVERIFY(!held->ranOnTheMainThread);

            held->letThrough();
            QTRY_VERIFY(ready.isReady());
            first.store(sample(), QStringLiteral("h"), at(1));
            QCOMPARE(first.analysis(QStringLiteral("h")), std::optional(sample()));
        }
        QCOMPARE(QFile::exists(file()), !failure);
        QCOMPARE(held->inner().read(AnalysisCache::keyAccount()).has_value(), !failure);
        if (!failure) {
            // A restart reads the key back through ready() and opens the file.
            AnalysisCache second(folder(), SecretWorker::make(held));
            Testing::await(second.ready());
            QCOMPARE(second.analysis(QStringLiteral("h")), std::optional(sample()));
        }
        QVERIFY(!held->ranOnTheMainThread);
    }

    void unreadableFile_isNeitherReplacedNorGivenANewKey()
    {
        // A path that exists but cannot be read as a file (also holds when the tests run as root).
        QVERIFY(QDir().mkpath(file()));
        auto cache = makeCache();
        QCOMPARE(cache->count(), 0);
        cache->store(sample(), QStringLiteral("h"), at(1));
        QVERIFY(cache->analysis(QStringLiteral("h")));
        QVERIFY(QFileInfo(file()).isDir());
    }

    // Only a regular file within the size bound is read: a pipe, or a link to one, would block the window
    // for good, a link to a file of the user's would have that file replaced by the sealed cache. None is
    // read or replaced; the analyses stay in memory. What a link leads to is in the test's own folder.
    void notARegularFileWithinTheBound_isNeverRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("pipe") << QStringLiteral("pipe");
        QTest::addRow("link to a pipe") << QStringLiteral("linkedPipe");
        QTest::addRow("file beyond the bound") << QStringLiteral("large");
        QTest::addRow("link to a file of the user's") << QStringLiteral("userFile");
        QTest::addRow("link put there after the read") << QStringLiteral("laterLink");
    }
    void notARegularFileWithinTheBound_isNeverRead()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(folder()));
        const QByteArray path = QFile::encodeName(file());
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == QLatin1String("linkedPipe")) {
            QFile::remove(pipe());
            QCOMPARE(::mkfifo(QFile::encodeName(pipe()).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe(), file()));
        } else if (kind == QLatin1String("userFile")) {
            writeAll(userFile(), "the user's own text");
            QVERIFY(QFile::link(userFile(), file()));
        } else if (kind == QLatin1String("laterLink")) {
            writeAll(userFile(), "the user's own text");
        } else {
            QFile large(file());
            QVERIFY(large.open(QIODevice::WriteOnly));
            QVERIFY(large.resize(AnalysisCache::maxFileBytes + 1)); // sparse: no disk taken
        }
        auto cache = makeCache();
        QCOMPARE(cache->count(), 0);
        if (kind == QLatin1String("laterLink"))
            QVERIFY(QFile::link(userFile(), file()));
        cache->store(sample(), QStringLiteral("h"), at(1));
        QVERIFY(cache->analysis(QStringLiteral("h")));
        const QFileInfo info(file());
        if (kind == QLatin1String("linkedPipe"))
            QVERIFY(info.symLinkTarget() == pipe() && isPipe(pipe()));
        else if (kind == QLatin1String("userFile") || kind == QLatin1String("laterLink"))
            QVERIFY(info.isSymLink() && readAll(userFile()) == "the user's own text");
        else if (kind == QLatin1String("large"))
            QCOMPARE(info.size(), AnalysisCache::maxFileBytes + 1);
        else
            QVERIFY(!info.isFile());
    }

    // A data folder the user made a link to another folder (of the test's own here) keeps working: the
    // cache is saved in the folder the link leads to, and read back from it.
    void dataFolderThatIsALink_isSavedWhereItLeads()
    {
        const QString elsewhere = m_dir.filePath(QStringLiteral("other-disk"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, folder()));
        const auto unlink = qScopeGuard([this] { QFile::remove(folder()); });
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Analysis cache not saved")));
        makeCache()->store(sample(), QStringLiteral("h"), at(1));
        QVERIFY(QFileInfo(folder()).isSymLink());
        QVERIFY(QFileInfo(QDir(elsewhere).filePath(QFileInfo(file()).fileName())).isFile());
        QVERIFY(makeCache()->analysis(QStringLiteral("h")));
    }

    void keyringThatCannotSave_writesNothingAndKeepsMemory()
    {
        m_store->failSaves = true;
        auto cache = makeCache();
        cache->store(sample(), QStringLiteral("h"), at(1));
        QVERIFY(cache->analysis(QStringLiteral("h")));
        QVERIFY(!QFile::exists(file()));
    }

    // A save that runs out of room leaves the last file whole (a cut-short file would not open, and
    // every analysis in it would be lost), says so on the log, and the next save that fits writes all.
    void saveOnAFullDisk_keepsTheLastFileAndMemory()
    {
        auto cache = makeCache();
        for (int i = 0; i < 40; ++i)
            cache->store(sample(QStringLiteral("Résumé %1").arg(i)), QStringLiteral("h%1").arg(i), at(i));
        const QByteArray before = readAll(file());
        QVERIFY(before.size() > 4096);
        {
            const FileSizeLimit limit(4096);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Analysis cache not saved: .*")));
            cache->store(sample(), QStringLiteral("while full"), at(100));
        }
        QCOMPARE(readAll(file()), before);
        QVERIFY(cache->analysis(QStringLiteral("while full")));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file()).fileName()});

        cache->store(sample(), QStringLiteral("after"), at(101));
        auto restarted = makeCache();
        QVERIFY(restarted->analysis(QStringLiteral("while full")));
        QVERIFY(restarted->analysis(QStringLiteral("after")));
        QCOMPARE(restarted->count(), 42);
    }

    void removeAll_emptiesCacheAndFile()
    {
        makeCache()->store(sample(), QStringLiteral("h"), at(1));
        auto cache = makeCache();
        cache->removeAll();
        QVERIFY(!cache->analysis(QStringLiteral("h")));
        QCOMPARE(cache->count(), 0);
        QVERIFY(!QFile::exists(file()));
        QCOMPARE(makeCache()->count(), 0);
    }

    // Outside tests the cache reaches the keyring through the worker it is handed, the application's
    // one: once that worker is shut down, the cache's key is no longer asked of the keyring at all.
    void makeDefault_outsideTests_usesTheApplicationsKeyStoreWorker()
    {
        auto held = std::make_shared<Testing::HeldSecretStore>();
        const auto keys = SecretWorker::make(held);
        const QByteArray marker = qgetenv("XCTestConfigurationFilePath");
        qunsetenv("XCTestConfigurationFilePath");
        const auto cache =
            AnalysisCache::makeDefault(keys); // built only; nothing of the data folder is touched
        qputenv("XCTestConfigurationFilePath", marker);
        keys->shutDown();
        Testing::await(cache->ready(), Testing::hangBoundMs);
        QCOMPARE(held->started.load(), 0);
        QVERIFY(cache->isReady());
    }

    void makeDefault_underTests_usesAFreshTemporaryFolderAndTouchesNothing()
    {
        QVERIFY(qEnvironmentVariableIsSet("XCTestConfigurationFilePath"));
        const auto keys = SecretWorker::make(std::make_shared<InMemorySecretStore>());
        const auto a = AnalysisCache::makeDefault(keys);
        const auto b = AnalysisCache::makeDefault(keys);
        const QFileInfo info(a->filePath());
        QCOMPARE(info.fileName(), QStringLiteral("analyses.brivane"));
        const QString folderName = info.dir().dirName();
        QVERIFY(folderName.startsWith(QLatin1String("brivane-tests-")));
        QCOMPARE(folderName.size(), 14 + 36);
        QCOMPARE(info.dir().absolutePath(), QDir(QDir::tempPath()).filePath(folderName));
        QVERIFY(a->filePath() != b->filePath());
        QVERIFY(!info.dir().exists());
    }

private:
    QString userFile() const { return m_dir.filePath(QStringLiteral("notes.txt")); }
    QString pipe() const { return m_dir.filePath(QStringLiteral("pipe")); }
    static bool isPipe(const QString& path)
    {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }
    static uint modeOf(const QString& path)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
    static bool decodeKeyText(const std::optional<QString>& text)
    {
        return text && text->size() == 44 && QByteArray::fromBase64(text->toLatin1()).size() == 32;
    }
};

QTEST_GUILESS_MAIN(TestAnalysisCache)
#include "tst_AnalysisCache.moc"
