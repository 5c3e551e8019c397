#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

// Strict JSON decoding in the manner of a typed decoder: a required key that is missing or null
// fails, an optional key may be missing or null, and a value of another type fails in both cases.
// Decoders catch `Json::DecodeError` and turn it into their own error.
namespace Corvelle::Json {

class DecodeError : public std::exception
{
public:
    explicit DecodeError(QString key) : m_key(std::move(key)) {}
    const QString& key() const { return m_key; }
    const char* what() const noexcept override { return "json decode error"; }

private:
    QString m_key;
};

// The text from the first "{" to the last "}", both included: how a model's answer is read, whatever
// prose or code fence surrounds the object. None without a "{", without a "}", or when the last "}"
// does not come after the first "{".
std::optional<QString> objectSlice(const QString& text);

// Parses `bytes` as one JSON object; throws DecodeError when it is not one.
QJsonObject parseObject(const QByteArray& bytes);
// Parses `bytes` as one JSON document (object or array at the top level); nullopt when it does not parse.
std::optional<QJsonDocument> parseDocument(const QByteArray& bytes);

QString requireString(const QJsonObject& o, const QString& key);
std::optional<QString> optionalString(const QJsonObject& o, const QString& key);
qint64 requireInt(const QJsonObject& o, const QString& key);
std::optional<qint64> optionalInt(const QJsonObject& o, const QString& key);
double requireDouble(const QJsonObject& o, const QString& key);
std::optional<double> optionalDouble(const QJsonObject& o, const QString& key);
bool requireBool(const QJsonObject& o, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& o, const QString& key);
QJsonArray requireArray(const QJsonObject& o, const QString& key);
std::optional<QJsonArray> optionalArray(const QJsonObject& o, const QString& key);
QJsonObject requireObject(const QJsonObject& o, const QString& key);
std::optional<QJsonObject> optionalObject(const QJsonObject& o, const QString& key);

// Element conversions for arrays (throw DecodeError on a wrong type or null).
QJsonObject asObject(const QJsonValue& v, const QString& context = {});
QString asString(const QJsonValue& v, const QString& context = {});
// An integer: a JSON number with no fractional part that fits in 64 bits.
qint64 asInt(const QJsonValue& v, const QString& context = {});

// Each item's `toJson()`, in order.
template <typename T> QJsonArray toArray(const QList<T>& items)
{
    QJsonArray array;
    for (const T& item : items)
        array.append(item.toJson());
    return array;
}

// Each element through `T::fromJson`, which gives none for an element it cannot read; none when one
// of them is unreadable.
template <typename T> std::optional<QList<T>> fromArray(const QJsonArray& array)
{
    QList<T> result;
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto item = T::fromJson(element);
        if (!item)
            return std::nullopt;
        result.append(std::move(*item));
    }
    return result;
}

// Compact JSON with the keys of every object sorted.
QByteArray compact(const QJsonObject& o);
QByteArray compact(const QJsonArray& a);

} // namespace Corvelle::Json
