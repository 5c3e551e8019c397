/*
 * Writes a signed byte count as a decimal file size by picking the unit from the magnitude,
 * scaling the value and trimming the zeros after the decimal separator.
 */
#include "Features/Cleanup/ByteCountFormatter.h"

#include <QCoreApplication>
#include <cmath>

namespace Corvelle {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Corvelle::ByteCountFormatter", text);
}

} // namespace

ByteCountFormatter::ByteCountFormatter(QLocale locale) : m_locale(std::move(locale))
{
    // Drops the number options the given locale may carry, such as omitted group separators.
    m_locale.setNumberOptions(QLocale::DefaultNumberOptions);
}

QString ByteCountFormatter::string(qint64 bytes) const
{
    if (bytes == 0)
        return tr("Zéro Ko");
    const double magnitude = std::abs(double(bytes));
    QString unit;
    double value = 0;
    int decimals = 0;
    if (magnitude >= 1e9) {
        unit = tr("Go");
        value = double(bytes) / 1e9;
        decimals = 2;
    } else if (magnitude >= 1e6) {
        unit = tr("Mo");
        value = double(bytes) / 1e6;
        decimals = 1;
    } else {
        unit = tr("Ko");
        value = double(bytes) / 1e3;
        // Something smaller than a kilobyte still takes room.
        if (std::abs(value) < 1)
            value = bytes > 0 ? 1 : -1;
    }
    QString number = m_locale.toString(value, 'f', decimals);
    // Whole kilobytes are left out, or "100" would shrink to "1". In French, 2 000 000 gives
    // "2,0", loses its zero and then its comma, and shows as "2 Mo".
    if (decimals > 0) {
        const QString point = m_locale.decimalPoint();
        while (number.endsWith(m_locale.zeroDigit()))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return number + QChar(0x00A0) + unit;
}

} // namespace Corvelle
