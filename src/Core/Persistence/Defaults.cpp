/*
 * Typed reads on top of the virtual value(): each getter fetches the QVariant, checks the type it
 * was stored with and converts only afterwards, so QVariant's lenient conversions (the string "1"
 * to a number) do not apply. An absent key gives an invalid QVariant, which matches no accepted
 * type and reads as nullopt.
 */
#include "Core/Persistence/Defaults.h"

namespace Corvelle {

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Defaults::intValue(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<double> Defaults::doubleValue(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    // Signed integers are accepted too, so 420 stored as an int reads as 420.0.
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QString> Defaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> Defaults::bytesValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<StringMap> Defaults::stringMapValue(const QString& key) const
{
    const QVariant v = value(key);
    // canConvert alone would also accept a type merely convertible to the map; the type id demands
    // the map itself.
    if (v.canConvert<StringMap>() && v.typeId() == qMetaTypeId<StringMap>())
        return v.value<StringMap>();
    return std::nullopt;
}

} // namespace Corvelle
