/*
 * Implements a tagged value whose type decides which field counts. Each factory sets the tag and
 * its one field and leaves the others at their defaults, which equality relies on. The readers
 * coerce where they can and otherwise answer with nullopt, false or 0, so a caller that must tell
 * a real 0 from a failed coercion has to check the type first.
 */
#include "Core/Mail/ScriptHost.h"

#include <cmath>
#include <limits>

namespace Corvelle {

ScriptDescriptor ScriptDescriptor::boolean(bool value)
{
    ScriptDescriptor d;
    d.m_type = Type::boolean;
    d.m_bool = value;
    return d;
}

ScriptDescriptor ScriptDescriptor::integer(qint64 value)
{
    ScriptDescriptor d;
    d.m_type = Type::integer;
    d.m_int = value;
    return d;
}

ScriptDescriptor ScriptDescriptor::real(double value)
{
    ScriptDescriptor d;
    d.m_type = Type::real;
    d.m_real = value;
    return d;
}

ScriptDescriptor ScriptDescriptor::text(QString value)
{
    ScriptDescriptor d;
    d.m_type = Type::text;
    d.m_text = std::move(value);
    return d;
}

ScriptDescriptor ScriptDescriptor::list(QList<ScriptDescriptor> items)
{
    ScriptDescriptor d;
    d.m_type = Type::list;
    d.m_items = std::move(items);
    return d;
}

std::optional<QString> ScriptDescriptor::stringValue() const
{
    switch (m_type) {
    case Type::text:
        return m_text;
    case Type::integer:
        return QString::number(m_int);
    case Type::real:
        // The default format keeps six significant digits: 1234567.0 becomes "1.23457e+06".
        return QString::number(m_real);
    case Type::boolean:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Type::missing:
    case Type::list:
        break;
    }
    return std::nullopt;
}

bool ScriptDescriptor::booleanValue() const
{
    if (m_type == Type::boolean)
        return m_bool;
    // Reals and texts are not coerced: real 1.0 and text "true" both give false.
    if (m_type == Type::integer)
        return m_int != 0;
    return false;
}

qint32 ScriptDescriptor::int32Value() const
{
    auto clamp = [](qint64 v) {
        return qint32(
            std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    };
    switch (m_type) {
    case Type::integer:
        return clamp(m_int);
    case Type::real:
        // Converting a double outside the 64-bit range is undefined, so it is bounded first: -2.7
        // gives -2, 3e9 gives 2147483647, and NaN or infinity gives 0.
        return std::isfinite(m_real) ? clamp(qint64(std::trunc(std::clamp(m_real, -1e15, 1e15)))) : 0;
    case Type::boolean:
        return m_bool ? 1 : 0;
    case Type::text: {
        bool ok = false;
        const qint64 v = m_text.toLongLong(&ok);
        // "3000000000" parses and is clamped to 2147483647; "2.5" does not parse and gives 0.
        return ok ? clamp(v) : 0;
    }
    case Type::missing:
    case Type::list:
        break;
    }
    return 0;
}

qsizetype ScriptDescriptor::numberOfItems() const
{
    return m_type == Type::list ? m_items.size() : 0;
}

std::optional<ScriptDescriptor> ScriptDescriptor::atIndex(qsizetype oneBased) const
{
    if (m_type != Type::list || oneBased < 1 || oneBased > m_items.size())
        return std::nullopt;
    return m_items.at(oneBased - 1);
}

bool ScriptDescriptor::operator==(const ScriptDescriptor& other) const
{
    // Unused fields hold defaults, so comparing all of them is exact; integer 1 and real 1.0 still
    // differ by type.
    return m_type == other.m_type && m_bool == other.m_bool && m_int == other.m_int &&
           m_real == other.m_real && m_text == other.m_text && m_items == other.m_items;
}

} // namespace Corvelle
