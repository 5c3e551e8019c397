#include "Core/Persistence/SettingsDefaults.h"

#include "Core/Support/FileSaves.h"
#include "Core/Support/Json.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Corvelle {

namespace {

std::optional<QJsonValue> encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonObject{{QStringLiteral("bool"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QJsonObject{{QStringLiteral("int"), value.toLongLong()}};
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonObject{{QStringLiteral("double"), value.toDouble()}};
    case QMetaType::QString:
        return QJsonObject{{QStringLiteral("string"), value.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QString& s : value.toStringList())
            array.append(QJsonObject{{QStringLiteral("string"), s}});
        return QJsonObject{{QStringLiteral("array"), array}};
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList()) {
            const auto encoded = encode(element);
            if (!encoded)
                return std::nullopt;
            array.append(*encoded);
        }
        return QJsonObject{{QStringLiteral("array"), array}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject dict;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto encoded = encode(it.value());
            if (!encoded)
                return std::nullopt;
            dict.insert(it.key(), *encoded);
        }
        return QJsonObject{{QStringLiteral("dict"), dict}};
    }
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<StringMap>()) {
        QJsonObject dict;
        const StringMap map = value.value<StringMap>();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            dict.insert(it.key(), QJsonObject{{QStringLiteral("string"), it.value()}});
        return QJsonObject{{QStringLiteral("dict"), dict}};
    }
    return std::nullopt;
}

// What the write function made of the last save it was asked for, on this thread: whether it was called
// at all, and why it wrote nothing when it did not. The save that asks QSettings to write reads it.
struct WriteAttempt
{
    bool called = false;
    QString failure; // empty when the bytes were handed over whole
};

WriteAttempt& writeAttempt()
{
    thread_local WriteAttempt attempt;
    return attempt;
}

// One member of the file's root object: the value as this version reads it (invalid when it cannot)
// and the JSON the file holds. The JSON is written back as it stands until the program sets the key,
// so a value written by hand, by a newer version or in a form this version cannot read survives
// every write.
struct FileValue
{
    QVariant value;
    QJsonValue json;
};

const QStringList& typeTags()
{
    static const QStringList tags{QStringLiteral("bool"),   QStringLiteral("int"),  QStringLiteral("double"),
                                  QStringLiteral("string"), QStringLiteral("data"), QStringLiteral("array"),
                                  QStringLiteral("dict")};
    return tags;
}

std::optional<QVariant> decodeTagged(const QJsonValue& json)
{
    if (!json.isObject() || json.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QString tag = o.constBegin().key();
    const QJsonValue v = o.constBegin().value();
    if (tag == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (tag == QLatin1String("int") && v.isDouble()) {
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong || n.typeId() == QMetaType::Int)
            return QVariant(n.toLongLong());
        // A whole number inside the 64-bit range; converting any other double would be undefined.
        const double d = v.toDouble();
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d)
            return std::nullopt;
        return QVariant(static_cast<qint64>(d));
    }
    if (tag == QLatin1String("double") && v.isDouble())
        return QVariant(v.toDouble());
    if (tag == QLatin1String("string") && v.isString())
        return QVariant(v.toString());
    if (tag == QLatin1String("data") && v.isString()) {
        const auto result =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return QVariant(*result);
    }
    if (tag == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        bool allStrings = true;
        for (const QJsonValue& element : v.toArray()) {
            const auto decoded = decodeTagged(element);
            if (!decoded)
                return std::nullopt;
            allStrings = allStrings && decoded->typeId() == QMetaType::QString;
            list.append(*decoded);
        }
        if (allStrings) {
            QStringList strings;
            for (const QVariant& s : list)
                strings.append(s.toString());
            return QVariant(strings);
        }
        return QVariant(list);
    }
    if (tag == QLatin1String("dict") && v.isObject()) {
        QVariantMap map;
        bool allStrings = true;
        const QJsonObject dict = v.toObject();
        for (auto it = dict.constBegin(); it != dict.constEnd(); ++it) {
            const auto decoded = decodeTagged(it.value());
            if (!decoded)
                return std::nullopt;
            allStrings = allStrings && decoded->typeId() == QMetaType::QString;
            map.insert(it.key(), *decoded);
        }
        if (allStrings) {
            StringMap strings;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                strings.insert(it.key(), it.value().toString());
            return QVariant::fromValue(strings);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// A value written by hand as plain JSON: a string, a number (an integer when it is written as one and
// fits in 64 bits), a bool, an array of strings or an object of strings.
std::optional<QVariant> decodePlain(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Double: {
        const QVariant n = json.toVariant();
        if (n.typeId() == QMetaType::LongLong || n.typeId() == QMetaType::Int)
            return QVariant(n.toLongLong());
        return QVariant(json.toDouble());
    }
    case QJsonValue::Array: {
        QStringList strings;
        for (const QJsonValue& element : json.toArray()) {
            if (!element.isString())
                return std::nullopt;
            strings.append(element.toString());
        }
        return QVariant(strings);
    }
    case QJsonValue::Object: {
        StringMap strings;
        const QJsonObject object = json.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            strings.insert(it.key(), it.value().toString());
        }
        return QVariant::fromValue(strings);
    }
    default:
        return std::nullopt;
    }
}

// A one-member object named after a type is the typed form, and only that; anything else is read as
// plain JSON.
std::optional<QVariant> decode(const QJsonValue& json)
{
    if (json.isObject() && json.toObject().size() == 1 &&
        typeTags().contains(json.toObject().constBegin().key()))
        return decodeTagged(json);
    return decodePlain(json);
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    // A file replaced by a larger one since it was checked is not read either.
    const QByteArray bytes = device.read(SettingsDefaults::maxFileBytes + 1);
    if (bytes.size() > SettingsDefaults::maxFileBytes)
        return false;
    if (bytes.trimmed().isEmpty())
        return true;
    const auto doc = Json::parseDocument(bytes);
    if (!doc || !doc->isObject())
        return false;
    const QJsonObject root = doc->object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it)
        map.insert(it.key(),
                   QVariant::fromValue(FileValue{decode(it.value()).value_or(QVariant()), it.value()}));
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject root;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().metaType() == QMetaType::fromType<FileValue>())
            root.insert(it.key(), it.value().value<FileValue>().json);
        else if (const auto value = encode(it.value()))
            root.insert(it.key(), *value);
    }
    // Never a file that the next read would refuse. Indented for whoever opens it; compact when the
    // indented text would pass the bound (a compact file read near the bound grows by a fifth once
    // indented). Past the bound even compact, nothing is written: QSettings then leaves the file as it
    // was, every setting it held with it, and keeps the change in memory, written with a later change
    // that fits.
    WriteAttempt& attempt = writeAttempt();
    attempt = WriteAttempt{true, {}};
    const QJsonDocument document(root);
    QByteArray bytes = document.toJson(QJsonDocument::Indented);
    if (bytes.size() > SettingsDefaults::maxFileBytes)
        bytes = document.toJson(QJsonDocument::Compact);
    if (bytes.size() > SettingsDefaults::maxFileBytes) {
        attempt.failure = QStringLiteral("would be %1 bytes, more than the %2 a launch reads")
                              .arg(bytes.size())
                              .arg(SettingsDefaults::maxFileBytes);
        return false;
    }
    // A false answer keeps QSettings from committing: the file stays as it was, every setting it held
    // with it, and the change waits in memory for a later write, as above. The save that asked for
    // this write says why on the log, once: QSettings tries again unasked later (a posted update).
    QString reason;
    if (FileSaves::writeFully(device, bytes, &reason))
        return true;
    attempt.failure = QStringLiteral("cannot be written (%1)").arg(reason);
    return false;
}

enum class FileState
{
    readable,   // absent, empty or a JSON object
    setAside,   // unreadable, now kept aside; the path names an empty file, or nothing
    stuck,      // unreadable and could not be kept aside
    notRegular, // a link to a pipe, a device, a folder or a file over the bound: neither read nor written
};

// The name under "<name>.unreadable" ("-2", "-3"...) that no earlier copy holds; empty when all do.
QString freeAsideName(const QString& filePath)
{
    const QString base = filePath + QStringLiteral(".unreadable");
    for (int n = 1; n < 10000; ++n) {
        const QString aside = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        const QFileInfo info(aside);
        if (!info.exists() && !info.isSymLink())
            return aside;
    }
    return {};
}

// The whole of `filePath` when it is (or links to) a regular file of at most `limit` bytes; nullopt
// for anything else (a pipe would block the start until someone writes to it, a device may never end,
// a huge file would hold it up for minutes). Missing or not readable: empty, as QSettings reads it.
std::optional<QByteArray> readRegularFile(const QString& filePath,
                                          qint64 limit = SettingsDefaults::maxFileBytes)
{
    // A link is the user's own choice here: followed, to a regular file only.
    const FileSaves::ReadResult read = FileSaves::readRegular(filePath, limit, FileSaves::Links::follow);
    if (read.ok())
        return read.bytes;
    if (read.status == FileSaves::ReadResult::Status::missing ||
        read.failure.kind == FileSaves::Failure::Kind::system)
        return QByteArray();
    return std::nullopt;
}

// A file that is not a JSON object would be replaced by the next write with only the values this
// process holds: keep it aside under "<name>.unreadable" (then "-2", "-3"... so that no earlier copy
// is ever replaced) for the user to recover, and say so on the log. A link stays where it is: what it
// points to is copied aside and emptied, so that the next write goes through the link again. A file
// larger than the bound, a pipe, a device or a folder at the path is never read: moved aside, or,
// behind a link, left alone (a copy would read it all).
FileState setAsideUnreadableFile(const QString& filePath)
{
    constexpr qint64 maxBytes = SettingsDefaults::maxFileBytes;
    const std::optional<QByteArray> bytes = readRegularFile(filePath);
    const bool isLink = QFileInfo(filePath).isSymLink();
    if (bytes) {
        if (bytes->trimmed().isEmpty())
            return FileState::readable;
        if (const auto doc = Json::parseDocument(*bytes); doc && doc->isObject())
            return FileState::readable;
    } else if (isLink) {
        qWarning().noquote() << "Settings file" << filePath
                             << "links to something that is not a regular file of at most" << maxBytes
                             << "bytes; it is neither read nor written";
        return FileState::notRegular;
    }
    const QString aside = freeAsideName(filePath);
    bool kept = false;
    if (!aside.isEmpty() && isLink) {
        QFile copy(aside);
        kept = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) && copy.write(*bytes) == bytes->size() &&
               copy.flush();
        copy.close();
        QFile target(filePath);
        kept = kept && target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!kept)
            QFile::remove(aside);
    } else if (!aside.isEmpty()) {
        kept = QFile::rename(filePath, aside);
    }
    const QString what = bytes ? QStringLiteral("is not a JSON object")
                               : QStringLiteral("is not a regular file of at most %1 bytes").arg(maxBytes);
    if (kept) {
        qWarning().noquote() << "Settings file" << filePath << what + QStringLiteral("; kept aside as")
                             << aside;
        return FileState::setAside;
    }
    qWarning().noquote() << "Settings file" << filePath << what
                         << "and cannot be kept aside; it is left as it is";
    return FileState::stuck;
}

} // namespace

SettingsDefaults::SettingsDefaults(const QString& filePath) : m_filePath(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // QSettings would open what the path names and wait on a pipe: then the values stay in memory.
    if (setAsideUnreadableFile(filePath) != FileState::notRegular)
        m_settings = std::make_unique<QSettings>(filePath, format());
}

SettingsDefaults::~SettingsDefaults() = default;

QVariant SettingsDefaults::value(const QString& key) const
{
    if (!m_settings)
        return m_unsaved.value(key);
    const QVariant stored = m_settings->value(key);
    if (stored.metaType() == QMetaType::fromType<FileValue>())
        return stored.value<FileValue>().value;
    return stored;
}

QVariant SettingsDefaults::valueOnDisk(const QString& key) const
{
    if (!m_settings)
        return m_unsaved.value(key);
    return valueInFile(m_filePath, key);
}

QVariant SettingsDefaults::valueInFile(const QString& filePath, const QString& key)
{
    const std::optional<QByteArray> bytes = readRegularFile(filePath);
    if (!bytes)
        return {};
    const std::optional<QJsonDocument> doc = Json::parseDocument(*bytes);
    if (!doc || !doc->isObject())
        return {};
    const QJsonValue json = doc->object().value(key);
    if (json.isUndefined())
        return {};
    return decode(json).value_or(QVariant());
}

void SettingsDefaults::setValue(const QString& key, const QVariant& value)
{
    if (!m_settings) {
        m_unsaved.insert(key, value);
        return;
    }
    if (!prepareWrite())
        return;
    m_settings->setValue(key, value);
    save(true);
}

void SettingsDefaults::remove(const QString& key)
{
    if (!m_settings) {
        m_unsaved.remove(key);
        return;
    }
    if (!prepareWrite())
        return;
    // Removing a key the settings do not hold leaves QSettings nothing to write.
    const qsizetype before = m_settings->allKeys().size();
    m_settings->remove(key);
    save(m_settings->allKeys().size() != before);
}

void SettingsDefaults::save(bool changed)
{
    WriteAttempt& attempt = writeAttempt();
    attempt = WriteAttempt{};
    m_settings->sync();
    const WriteAttempt made = std::exchange(attempt, WriteAttempt{});
    // Without a change of its own, this sync only tried again what an earlier save said it could not
    // write.
    if (!changed)
        return;
    QString failure = made.failure;
    // A save that cannot start (no room even for QSettings' lock file beside the file, a read-only
    // folder, a file where the folder should be) never reaches the write function, and QSettings'
    // status says so. The status keeps the first error it met, also after later saves succeed: the
    // write function's call is what tells this save apart.
    if (failure.isEmpty() && !made.called && m_settings->status() != QSettings::NoError)
        failure = QStringLiteral("cannot be written (the save could not start: it, its lock file or a "
                                 "temporary file beside it cannot be written)");
    if (!failure.isEmpty())
        qWarning().noquote() << QStringLiteral("Settings file %1 %2; it is left as it was and the change "
                                               "kept in memory")
                                    .arg(m_filePath, failure);
}

bool SettingsDefaults::prepareWrite()
{
    // The file may have been damaged by hand since it was read. A write merges into what the file
    // holds, so it would keep only the key written: keep the damaged file aside first, then write
    // back every value this instance holds along with the change.
    switch (setAsideUnreadableFile(m_filePath)) {
    case FileState::readable:
        return true;
    case FileState::setAside: {
        const QStringList keys = m_settings->allKeys();
        for (const QString& key : keys)
            m_settings->setValue(key, m_settings->value(key));
        return true;
    }
    case FileState::stuck:
    case FileState::notRegular:
        return false;
    }
    return false;
}

QString SettingsDefaults::filePath() const
{
    return m_filePath;
}

QSettings::Format SettingsDefaults::format()
{
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("json"), &readJson, &writeJson, Qt::CaseSensitive);
    return registered;
}

QString SettingsDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.lumeroc.Corvelle/defaults.json");
}

} // namespace Corvelle
