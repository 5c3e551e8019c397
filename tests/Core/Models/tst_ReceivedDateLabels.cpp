/*
 * Checks how WorkItem splits a sender into name and address and how it words the time and day of
 * reception in French and English. Labels depend on two pieces of process-wide state, the applied
 * interface language and the preferred localizations, which tests set before the call and
 * cleanup() resets. Days are counted by calendar date in local time and not by elapsed hours, so
 * the expected labels hold only in the zone that initTestCase() verifies.
 */
#include "Core/Models/WorkItem.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"

#include <QtTest>

using namespace Corvelle;

// Runs in the Paris time zone (TZ set in CMakeLists.txt): summer time starts on 29 March 2026 and ends on
// 25 October 2026.
class TestReceivedDateLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if it fails, QTest skips them. The offsets are one hour in
    // winter and two in summer.
    void initTestCase()
    {
        // The daylight-saving rows below prove nothing in a zone without summer time.
        const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0));
        const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0));
        QCOMPARE(winter.offsetFromUtc(), 3600);
        QCOMPARE(summer.offsetFromUtc(), 7200);
    }

    // Runs after each data row, also a failed one, so a row in English cannot change the labels of
    // the next test.
    void cleanup()
    {
        InterfaceLanguage::apply({QStringLiteral("fr")});
        PreferencesStore::setPreferredLocalizations(std::nullopt);
    }

    void splitSender_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addRow("quoted name") << QStringLiteral("\"Anne Martin\" <anne@ex.test>")
                                     << QStringLiteral("Anne Martin") << QStringLiteral("anne@ex.test");
        QTest::addRow("bare address with spaces")
            << QStringLiteral(" \tanne@ex.test  ") << QString() << QStringLiteral("anne@ex.test");
        // The last > stands before the last <, so they do not enclose an address. The whole text,
        // trimmed, becomes the address and the name stays empty.
        QTest::addRow("last > before last <")
            << QStringLiteral(" a > b <c ") << QString() << QStringLiteral("a > b <c");
        QTest::addRow("empty brackets at the end")
            << QStringLiteral("Anne <>") << QStringLiteral("Anne") << QString();
        // Inside brackets the address is taken as it stands, spaces and capitals included; only a
        // bare address is trimmed.
        QTest::addRow("address not trimmed") << QStringLiteral("Anne < A@Ex.test >") << QStringLiteral("Anne")
                                             << QStringLiteral(" A@Ex.test ");
        // The leading tab is neither space nor quote, so trimming stops there and the quote behind
        // it stays. At the other end the space and the quote both go.
        QTest::addRow("only spaces and quotes trimmed from the name")
            << QStringLiteral("\t\"Anne\" <a@ex.test>") << QStringLiteral("\t\"Anne")
            << QStringLiteral("a@ex.test");
        QTest::addRow("space separators trimmed from a bare address")
            << QStringLiteral("\u00a0\u2003a@ex.test\t") << QString() << QStringLiteral("a@ex.test");
        // A bare address loses tabs and Unicode spaces such as U+00A0 but not line feeds, so a
        // general white-space trim would give another result.
        QTest::addRow("newline kept in a bare address")
            << QStringLiteral("a@ex.test\n") << QString() << QStringLiteral("a@ex.test\n");
    }
    void splitSender()
    {
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const auto [n, a] = WorkItem::splitSender(raw);
        QCOMPARE(n, name);
        QCOMPARE(a, address);
    }

    void clock_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::addRow("fr morning") << QStringLiteral("fr-FR") << QTime(9, 5) << QStringLiteral("9 h 05");
        // In French the hour has no leading zero, while the minute keeps two digits.
        QTest::addRow("fr just after midnight")
            << QStringLiteral("fr") << QTime(0, 3) << QStringLiteral("0 h 03");
        QTest::addRow("fr evening") << QStringLiteral("fr") << QTime(23, 59) << QStringLiteral("23 h 59");
        QTest::addRow("other language is French")
            << QStringLiteral("de") << QTime(9, 5) << QStringLiteral("9 h 05");
        QTest::addRow("en morning") << QStringLiteral("en") << QTime(9, 5) << QStringLiteral("9:05 AM");
        // A regional code counts as its base language, so en-GB also gets the twelve-hour clock:
        // 14:30 becomes 2:30 PM.
        QTest::addRow("en regional afternoon")
            << QStringLiteral("en-GB") << QTime(14, 30) << QStringLiteral("2:30 PM");
    }
    void clock()
    {
        QFETCH(QString, language);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        PreferencesStore::setPreferredLocalizations(QStringList{language});
        QCOMPARE(WorkItem::clock(QDateTime(QDate(2026, 6, 1), time)), expected);
    }

    void clock_invalidDateCountsAsMidnight_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::addRow("fr") << QStringLiteral("fr") << QStringLiteral("0 h 00");
        QTest::addRow("en") << QStringLiteral("en") << QStringLiteral("12:00 AM");
    }
    void clock_invalidDateCountsAsMidnight()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        PreferencesStore::setPreferredLocalizations(QStringList{language});
        // A default QDateTime is invalid. It still gives a complete label, hour 0 and minute 0,
        // which the English clock writes as 12.
        QCOMPARE(WorkItem::clock(QDateTime()), expected);
    }

    void receivedLabel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("received");
        QTest::addColumn<QString>("expected");
        const QDateTime noon(QDate(2026, 6, 10), QTime(12, 0));
        QTest::addRow("fr same instant")
            << QStringLiteral("fr") << noon << noon << QStringLiteral("Aujourd'hui, 12 h 00");
        QTest::addRow("fr today at 00:00")
            << QStringLiteral("fr") << noon << QDateTime(QDate(2026, 6, 10), QTime(0, 0))
            << QStringLiteral("Aujourd'hui, 0 h 00");
        // Only two minutes apart, but on two calendar dates, so the label is yesterday.
        QTest::addRow("fr yesterday 23:59 across midnight")
            << QStringLiteral("fr") << QDateTime(QDate(2026, 6, 10), QTime(0, 1))
            << QDateTime(QDate(2026, 6, 9), QTime(23, 59)) << QStringLiteral("Hier, 23 h 59");
        QTest::addRow("fr two days before")
            << QStringLiteral("fr") << noon << QDateTime(QDate(2026, 6, 8), QTime(18, 7))
            << QStringLiteral("8 juin, 18 h 07");
        QTest::addRow("fr a year before shows no year")
            << QStringLiteral("fr") << noon << QDateTime(QDate(2025, 6, 10), QTime(12, 0))
            << QStringLiteral("10 juin, 12 h 00");
        QTest::addRow("fr abbreviated month")
            << QStringLiteral("fr") << noon << QDateTime(QDate(2026, 2, 3), QTime(9, 5))
            << QStringLiteral("3 févr., 9 h 05");
        // 29 March has 23 hours: 23 h 45 min before 00:30 on the 30th is still two calendar days back.
        QTest::addRow("fr spring change, under a day but two days back")
            << QStringLiteral("fr") << QDateTime(QDate(2026, 3, 30), QTime(0, 30))
            << QDateTime(QDate(2026, 3, 28), QTime(23, 45)) << QStringLiteral("28 mars, 23 h 45");
        // The clock goes forward that night, so 22 h 45 min have passed; the date alone decides.
        QTest::addRow("fr spring change, yesterday before the change")
            << QStringLiteral("fr") << QDateTime(QDate(2026, 3, 30), QTime(0, 30))
            << QDateTime(QDate(2026, 3, 29), QTime(0, 45)) << QStringLiteral("Hier, 0 h 45");
        // 25 October has 25 hours: more than a day ago and still yesterday.
        QTest::addRow("fr autumn change, over a day but yesterday")
            << QStringLiteral("fr") << QDateTime(QDate(2026, 10, 26), QTime(0, 10))
            << QDateTime(QDate(2026, 10, 25), QTime(0, 5)) << QStringLiteral("Hier, 0 h 05");
        // Instants with milliseconds: the minute is the reception instant's, whatever the fractions.
        QTest::addRow("fr on the minute, seen a fraction later")
            << QStringLiteral("fr") << QDateTime(QDate(2026, 6, 10), QTime(10, 0, 0, 999))
            << QDateTime(QDate(2026, 6, 10), QTime(3, 0)) << QStringLiteral("Aujourd'hui, 3 h 00");
        // The reception is 25200.7 s before now. In whole seconds that is 25200, and counting back
        // from 10:00:00.200 gives 3 h 00 instead of 2 h 59. This is why the label comes from the
        // reception instant, and why the check by age is left out when the milliseconds differ.
        QTest::addRow("fr a fraction before the minute")
            << QStringLiteral("fr") << QDateTime(QDate(2026, 6, 10), QTime(10, 0, 0, 200))
            << QDateTime(QDate(2026, 6, 10), QTime(2, 59, 59, 500)) << QStringLiteral("Aujourd'hui, 2 h 59");
        QTest::addRow("en today") << QStringLiteral("en-US") << noon
                                  << QDateTime(QDate(2026, 6, 10), QTime(9, 5))
                                  << QStringLiteral("Today, 9:05 AM");
        QTest::addRow("en yesterday across midnight")
            << QStringLiteral("en") << QDateTime(QDate(2026, 6, 10), QTime(0, 1))
            << QDateTime(QDate(2026, 6, 9), QTime(23, 59)) << QStringLiteral("Yesterday, 11:59 PM");
        // English puts the month before the day and, like French, shows no year.
        QTest::addRow("en older, month first")
            << QStringLiteral("en") << noon << QDateTime(QDate(2026, 3, 28), QTime(23, 45))
            << QStringLiteral("Mar 28, 11:45 PM");
    }
    void receivedLabel()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, received);
        QFETCH(QString, expected);
        // These labels follow the applied interface language, whereas the clock tests set only the
        // preferred localizations.
        InterfaceLanguage::apply(QStringList{language});
        QCOMPARE(WorkItem::receivedLabelAt(received, now), expected);
        // A whole number of seconds apart, the age gives the same label.
        if (received.time().msec() == now.time().msec())
            QCOMPARE(WorkItem::receivedLabelFor(received.secsTo(now), now), expected);
    }

    // An age of -1 gives a fixed text, whatever the current time. The first comparison sets no
    // language and relies on the French that cleanup() restored after the test before.
    void receivedLabel_negativeAgeIsUnknown()
    {
        QCOMPARE(WorkItem::receivedLabelFor(-1, QDateTime::currentDateTime()),
                 QStringLiteral("Date inconnue"));
        InterfaceLanguage::apply({QStringLiteral("en")});
        QCOMPARE(WorkItem::receivedLabelFor(-1, QDateTime::currentDateTime()),
                 QStringLiteral("Unknown date"));
    }
};

QTEST_GUILESS_MAIN(TestReceivedDateLabels)
#include "tst_ReceivedDateLabels.moc"
