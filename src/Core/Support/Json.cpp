/*
 * Strict decoding of JSON on top of Qt's JSON classes, plus compact output. A caller parses bytes
 * with parseObject or parseDocument, then reads fields by key: the require functions fetch a value
 * through present(), the optional ones through maybe(), and both hand it to the same type
 * converters. A bad field surfaces as a DecodeError carrying its key, while objectSlice and
 * parseDocument report failure as nullopt. The functions share no state.
 */
#include "Core/Support/Json.h"

#include <QJsonParseError>
#include <cmath>

namespace Corvelle::Json {

std::optional<QString> objectSlice(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || close <= open)
        return std::nullopt;
    // Braces are not matched, so the slice may still fail to parse. For `ok {"a":1} end`, open is
    // 3 and close is 9, which gives the 7 characters `{"a":1}`.
    return text.mid(open, close - open + 1);
}

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // An array at the top level is refused like a syntax error. The key is left empty because the
    // fault lies with the document, not with one field.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw DecodeError(QString());
    return doc.object();
}

std::optional<QJsonDocument> parseDocument(const QByteArray& bytes)
{
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    return doc;
}

namespace {

// An explicit null is treated as a missing key, so both throw with the key's name before a
// converter looks at the type.
QJsonValue present(const QJsonObject& o, const QString& key)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd() || it->isNull() || it->isUndefined())
        throw DecodeError(key);
    return *it;
}

std::optional<QJsonValue> maybe(const QJsonObject& o, const QString& key)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

} // namespace

QJsonObject asObject(const QJsonValue& v, const QString& context)
{
    if (!v.isObject())
        throw DecodeError(context);
    return v.toObject();
}

QString asString(const QJsonValue& v, const QString& context)
{
    if (!v.isString())
        throw DecodeError(context);
    return v.toString();
}

qint64 asInt(const QJsonValue& v, const QString& context)
{
    if (!v.isDouble())
        throw DecodeError(context);
    const double d = v.toDouble();
    // The finite test comes first, then the fraction test: 3.0 passes, 2.5 truncates to 2 and
    // throws. The bound 9.2e18 lies just under 2^63 (about 9.223e18), so the cast below cannot
    // overflow.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
        throw DecodeError(context);
    return static_cast<qint64>(d);
}

static double asDouble(const QJsonValue& v, const QString& context)
{
    if (!v.isDouble())
        throw DecodeError(context);
    return v.toDouble();
}

static bool asBool(const QJsonValue& v, const QString& context)
{
    if (!v.isBool())
        throw DecodeError(context);
    return v.toBool();
}

static QJsonArray asArray(const QJsonValue& v, const QString& context)
{
    if (!v.isArray())
        throw DecodeError(context);
    return v.toArray();
}

QString requireString(const QJsonObject& o, const QString& key)
{
    return asString(present(o, key), key);
}
qint64 requireInt(const QJsonObject& o, const QString& key)
{
    return asInt(present(o, key), key);
}
double requireDouble(const QJsonObject& o, const QString& key)
{
    return asDouble(present(o, key), key);
}
bool requireBool(const QJsonObject& o, const QString& key)
{
    return asBool(present(o, key), key);
}
QJsonArray requireArray(const QJsonObject& o, const QString& key)
{
    return asArray(present(o, key), key);
}
QJsonObject requireObject(const QJsonObject& o, const QString& key)
{
    return asObject(present(o, key), key);
}

std::optional<QString> optionalString(const QJsonObject& o, const QString& key)
{
    if (auto v = maybe(o, key))
        return asString(*v, key);
    return std::nullopt;
}
// Only absence gives nullopt: `{"n":null}` yields none for "n", but `{"n":"5"}` throws, since
// maybe() checks presence and leaves the type to asInt.
std::optional<qint64> optionalInt(const QJsonObject& o, const QString& key)
{
    if (auto v = maybe(o, key))
        return asInt(*v, key);
    return std::nullopt;
}
std::optional<double> optionalDouble(const QJsonObject& o, const QString& key)
{
    if (auto v = maybe(o, key))
        return asDouble(*v, key);
    return std::nullopt;
}
std::optional<bool> optionalBool(const QJsonObject& o, const QString& key)
{
    if (auto v = maybe(o, key))
        return asBool(*v, key);
    return std::nullopt;
}
std::optional<QJsonArray> optionalArray(const QJsonObject& o, const QString& key)
{
    if (auto v = maybe(o, key))
        return asArray(*v, key);
    return std::nullopt;
}
std::optional<QJsonObject> optionalObject(const QJsonObject& o, const QString& key)
{
    if (auto v = maybe(o, key))
        return asObject(*v, key);
    return std::nullopt;
}

// The sorted keys come from QJsonObject, which keeps its keys in order; nothing is sorted here.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray& a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

} // namespace Corvelle::Json
