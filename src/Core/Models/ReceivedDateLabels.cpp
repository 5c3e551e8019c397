// The sender split, time of day and received-date label of a work item.
#include "Core/Models/WorkItem.h"
#include "Core/Persistence/PreferencesStore.h"

#include <QCoreApplication>
#include <QLocale>

namespace Corvelle {

namespace {

bool isEnglish()
{
    return PreferencesStore::displayLanguage() == QStringLiteral("en");
}

QString trimSpacesAndQuotes(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto strip = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('"'); };
    while (start < end && strip(text.at(start)))
        ++start;
    while (end > start && strip(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QPair<QString, QString> WorkItem::splitSender(const QString& raw)
{
    const qsizetype open = raw.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = raw.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close >= 0 && open < close)
        return {trimSpacesAndQuotes(raw.left(open)), raw.mid(open + 1, close - open - 1)};
    return {QString(), trimWhitespaces(raw)};
}

QString WorkItem::clock(const QDateTime& date)
{
    // An invalid date has no hour or minute; each missing part counts as 0.
    const QTime time = date.isValid() ? date.toLocalTime().time() : QTime(0, 0);
    if (isEnglish())
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QLocale::ShortFormat);
    return QString::asprintf("%d h %02d", time.hour(), time.minute());
}

QString WorkItem::receivedLabelFor(qint64 ageSeconds, const QDateTime& now)
{
    if (ageSeconds < 0)
        return QCoreApplication::translate("WorkItem", "Date inconnue");
    return receivedLabelAt(now.addSecs(-ageSeconds), now);
}

QString WorkItem::receivedLabelAt(const QDateTime& receivedAt, const QDateTime& now)
{
    // Calendar days in the local time zone: a day across a daylight-saving change is not 86,400 s.
    const QDateTime received = receivedAt.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QDate day = received.date();
    const QString time = clock(received);
    if (day == today)
        return QCoreApplication::translate("WorkItem", "Aujourd'hui, %1").arg(time);
    if (day == today.addDays(-1))
        return QCoreApplication::translate("WorkItem", "Hier, %1").arg(time);

    // Day and abbreviated month in the locale's own order; the year is never shown.
    const QString dayMonth =
        isEnglish() ? QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMM d"))
                    : QLocale(QLocale::French, QLocale::France).toString(day, QStringLiteral("d MMM"));
    return dayMonth % QStringLiteral(", ") % time;
}

} // namespace Corvelle
