#pragma once

#include <QLocale>
#include <QString>

namespace Corvelle {

// Byte counts as file sizes: decimal units (1 Ko = 1000 octets), kilobytes, megabytes and gigabytes
// only. Kilobytes show no decimals, megabytes one and gigabytes two, trailing zeros dropped; a count
// below one kilobyte shows as "1 Ko" (never "0 Ko" for something that is there), zero as "Zéro Ko".
// Numbers follow the formatter's locale, unit names the translation table.
class ByteCountFormatter
{
public:
    explicit ByteCountFormatter(QLocale locale = QLocale());

    QString string(qint64 bytes) const;

private:
    QLocale m_locale;
};

} // namespace Corvelle
