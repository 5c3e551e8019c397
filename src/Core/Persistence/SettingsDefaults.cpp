#include "Core/Persistence/SettingsDefaults.h"

#include "Core/Support/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>
#include <optional>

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

std::optional<QVariant> decode(const QJsonValue& json)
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
            const auto decoded = decode(element);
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
            const auto decoded = decode(it.value());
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

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    const auto doc = Json::parseDocument(bytes);
    if (!doc || !doc->isObject())
        return false;
    const QJsonObject root = doc->object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        // A value this version cannot read is left out rather than failing the whole file.
        if (const auto value = decode(it.value()))
            map.insert(it.key(), *value);
    }
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject root;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (const auto value = encode(it.value()))
            root.insert(it.key(), *value);
    }
    return device.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0;
}

} // namespace

namespace {
// A file that is not a JSON object would be replaced by the next write with only the values set
// since: keep it aside under "<name>.unreadable" (the latest one wins) so the user can recover it.
void setAsideUnreadableFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.trimmed().isEmpty())
        return;
    if (const auto doc = Json::parseDocument(bytes); doc && doc->isObject())
        return;
    const QString aside = filePath + QStringLiteral(".unreadable");
    QFile::remove(aside);
    QFile::rename(filePath, aside);
}
} // namespace

SettingsDefaults::SettingsDefaults(const QString& filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    setAsideUnreadableFile(filePath);
    m_settings = std::make_unique<QSettings>(filePath, format());
}

SettingsDefaults::~SettingsDefaults() = default;

QVariant SettingsDefaults::value(const QString& key) const
{
    return m_settings->value(key);
}

void SettingsDefaults::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsDefaults::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

QString SettingsDefaults::filePath() const
{
    return m_settings->fileName();
}

QSettings::Status SettingsDefaults::status() const
{
    return m_settings->status();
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
