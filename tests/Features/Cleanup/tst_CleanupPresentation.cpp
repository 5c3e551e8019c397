/*
 * Feeds fixed figures to the clean-up text functions and to the byte formatter, and compares the
 * returned French strings character for character. Where a test has many cases, a slot ending in
 * `_data` fills a table and the slot of the same name runs once for each row. The two halves meet
 * only through the column names and types, so a column renamed or retyped in one must change in
 * the other. The default locale is set once, before the first test, and the rest of the code
 * relies on it.
 */
#include "Features/Cleanup/ByteCountFormatter.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"

#include <QTest>

using namespace Corvelle;
namespace P = Corvelle::CleanupPresentation;

namespace {

// The French byte text as the screen shows it (a no-break space before the unit).
QString b(const char* number, const char* unit)
{
    // The space is added by its code point so that it can be told from an ordinary one in the
    // source; an ordinary space in the tested text makes the comparison fail. Both parts are read
    // as UTF-8, which the number needs too, since it may hold a special group separator.
    return QString::fromUtf8(number) + QChar(0x00A0) + QString::fromUtf8(unit);
}

// Sets only the id and the size, which is all the byte sums below need; the other fields keep
// their defaults.
MailboxMessage message(qint64 id, qint64 size)
{
    MailboxMessage m;
    m.id = id;
    m.sizeBytes = size;
    return m;
}

} // namespace

// The clean-up screens' texts and figures, in French (the source texts), without any widget.
class TestCleanupPresentation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A QLocale built without arguments takes this default, so the expected commas and separators
    // do not depend on the machine's own language. It runs before the other slots.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void byteFormatter_data()
    {
        // The column type must match the streamed value exactly, hence the qint64(...) around the
        // numbers in the rows: a plain int literal would be refused by QTest at run time.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        // Zero is written as a word instead of a digit, so it does not go through b().
        QTest::addRow("zero") << qint64(0) << QStringLiteral("Zéro Ko");
        // 12 bytes are 0.012 Ko, which would round to 0; a size that is not zero shows at least 1
        // Ko.
        QTest::addRow("below a kilobyte") << qint64(12) << b("1", "Ko");
        // 12 345 / 1000 = 12.345, and kilobytes carry no decimals.
        QTest::addRow("kilobytes") << qint64(12'345) << b("12", "Ko");
        // 999.999 Ko rounds to 1000 yet does not become 1 Mo: the unit is chosen from the bytes,
        // before rounding. The escape takes exactly four hex digits, so the three zeros after it
        // are digits of the number, behind the narrow no-break space that French uses between
        // thousands.
        QTest::addRow("last kilobytes") << qint64(999'999) << b("1\u202F000", "Ko");
        // The units step by 1000, not by 1024.
        QTest::addRow("megabyte") << qint64(1'000'000) << b("1", "Mo");
        // 3.45 keeps one decimal in megabytes and rounds up to 3,5.
        QTest::addRow("megabytes with a decimal") << qint64(3'450'000) << b("3,5", "Mo");
        // Gigabytes keep two decimals: 2.345678901 becomes 2,35.
        QTest::addRow("gigabytes") << qint64(2'345'678'901) << b("2,35", "Go");
        // Two decimals would give 2,50; the closing zero is dropped.
        QTest::addRow("gigabytes, zeros dropped") << qint64(2'500'000'000) << b("2,5", "Go");
    }
    void byteFormatter()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        const QString got = ByteCountFormatter(QLocale(QLocale::French, QLocale::France)).string(bytes);
        QCOMPARE(got, expected);
        // The locale given to the formatter decides the decimal mark only: under the C locale the
        // comma becomes a point, while the unit stays "Mo".
        QCOMPARE(ByteCountFormatter(QLocale::c()).string(3'450'000),
                 QStringLiteral("3.5") + QChar(0x00A0) + QStringLiteral("Mo"));
    }

    void stageLabel_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("expected");
        // The rows stand on both sides of each change of stage: 15 is the last value of the
        // opening and 16 the first of the reading, 87 the last of the reading and 88 the first of
        // the sorting.
        QTest::addRow("0") << 0 << QStringLiteral("Ouverture du dossier");
        QTest::addRow("15") << 15 << QStringLiteral("Ouverture du dossier");
        QTest::addRow("16") << 16 << QStringLiteral("Lecture des messages");
        QTest::addRow("87") << 87 << QStringLiteral("Lecture des messages");
        QTest::addRow("88") << 88 << QStringLiteral("Tri des messages");
        QTest::addRow("100") << 100 << QStringLiteral("Tri des messages");
    }
    void stageLabel()
    {
        QFETCH(int, progress);
        // QTEST compares with the named column of the current row, so that column needs no QFETCH.
        QTEST(P::stageLabel(progress), "expected");
    }

    void scanningTexts()
    {
        QCOMPARE(P::scanningTitle(QStringLiteral("Archives/2024")),
                 QStringLiteral("Analyse de « Archives/2024 »"));
        // Without a folder name the quotes stay with nothing between their two inner spaces; the
        // title does not fall back to another wording.
        QCOMPARE(P::scanningTitle(std::nullopt), QStringLiteral("Analyse de «  »"));
        QCOMPARE(P::percentText(40), QStringLiteral("40 %"));
    }

    void elapsedText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        // Minutes are not padded while there are no hours, but seconds take two digits from the
        // start.
        QTest::addRow("start") << qint64(0) << QStringLiteral("0:00");
        QTest::addRow("seconds") << qint64(7) << QStringLiteral("0:07");
        QTest::addRow("minutes") << qint64(65) << QStringLiteral("1:05");
        // 3599 = 59 × 60 + 59 is the last time written without hours; one second more adds the
        // hours.
        QTest::addRow("last minute of the hour") << qint64(3599) << QStringLiteral("59:59");
        QTest::addRow("one hour") << qint64(3600) << QStringLiteral("1:00:00");
        // 3723 = 3600 + 2 × 60 + 3. Once hours are shown, the minutes are padded to two digits as
        // well.
        QTest::addRow("hours") << qint64(3723) << QStringLiteral("1:02:03");
        // A negative time counts as zero, so a clock moved back during a scan never shows a minus
        // sign.
        QTest::addRow("clock set back") << qint64(-5) << QStringLiteral("0:00");
    }
    void elapsedText()
    {
        QFETCH(qint64, seconds);
        QTEST(P::elapsedText(seconds), "expected");
        // The indicator and the time stand only until the first progress.
        QVERIFY(P::awaitsFirstProgress(0));
        QVERIFY(!P::awaitsFirstProgress(1));
    }

    void ageLabel_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("expected");
        // A negative age stands for a message without a date and gives a dash, apart from 0, which
        // is a real age.
        QTest::addRow("no date") << qint64(-1) << QStringLiteral("\u2014");
        QTest::addRow("0") << qint64(0) << QStringLiteral("aujourd'hui");
        QTest::addRow("1") << qint64(1) << QStringLiteral("1 j");
        QTest::addRow("59") << qint64(59) << QStringLiteral("59 j");
        // From 60 days the age is in whole months of 30 days, cut down and not rounded: 89 / 30 =
        // 2.97 still gives 2, and 90 gives 3.
        QTest::addRow("60") << qint64(60) << QStringLiteral("2 mois");
        QTest::addRow("89") << qint64(89) << QStringLiteral("2 mois");
        QTest::addRow("90") << qint64(90) << QStringLiteral("3 mois");
        QTest::addRow("729") << qint64(729) << QStringLiteral("24 mois");
        // From 730 days it is in whole years of 365 days, cut down too: 1094 / 365 = 2.997 gives
        // 2. The day before, 729 / 30 = 24.3 still reads as 24 months.
        QTest::addRow("730") << qint64(730) << QStringLiteral("2 ans");
        QTest::addRow("1094") << qint64(1094) << QStringLiteral("2 ans");
        QTest::addRow("1095") << qint64(1095) << QStringLiteral("3 ans");
    }
    void ageLabel()
    {
        QFETCH(qint64, days);
        QTEST(P::ageLabel(days), "expected");
    }

    void runPercentage_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::addRow("a third") << qint64(1) << qint64(3) << 33 << QStringLiteral("33 % · 1 / 3");
        // 1 / 8 is 12.5 %, which goes up to 13; cutting it down would give 12.
        QTest::addRow("half rounds up") << qint64(1) << qint64(8) << 13 << QStringLiteral("13 % · 1 / 8");
        QTest::addRow("start") << qint64(0) << qint64(45) << 0 << QStringLiteral("0 % · 0 / 45");
        // An empty run gives 0 and must not divide by its total.
        QTest::addRow("no ids") << qint64(0) << qint64(0) << 0 << QStringLiteral("0 % · 0 / 0");
        QTest::addRow("end") << qint64(45) << qint64(45) << 100 << QStringLiteral("100 % · 45 / 45");
    }
    void runPercentage()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QTEST(P::runPercentage(done, total), "percent");
        // The text carries the same rounded percentage as the number above, followed by the raw
        // counts.
        QTEST(P::runProgressText(done, total), "text");
    }

    void countedTexts_singularAndPlural()
    {
        // An empty selection has a sentence of its own, without a size.
        QCOMPARE(P::selectionSummary(0, 0), QStringLiteral("Aucun message sélectionné"));
        QCOMPARE(P::selectionSummary(1, 12'000), QStringLiteral("1 message · ") + b("12", "Ko"));
        QCOMPARE(P::selectionSummary(2, 3'450'000), QStringLiteral("2 messages · ") + b("3,5", "Mo"));
        QCOMPARE(P::confirmationTitle(1), QStringLiteral("Mettre 1 message à la corbeille ?"));
        QCOMPARE(P::confirmationTitle(2), QStringLiteral("Mettre 2 messages à la corbeille ?"));
        // The message takes the size alone; the number of messages stands in the title.
        QCOMPARE(P::confirmationMessage(12'000),
                 b("12", "Ko") +
                     QStringLiteral(" au total. Les messages restent récupérables dans la corbeille "
                                    "de Mail tant qu'elle n'est pas vidée."));
    }

    void resultsSummaryTexts()
    {
        // The second account has an empty name on purpose: it is a real entry of the list, shown
        // as "Sur mon Mac".
        const QList<CleanupAccount> accounts{{QStringLiteral("Travail"), {QStringLiteral("INBOX")}},
                                             {QString(), {QStringLiteral("Archives")}}};
        QCOMPARE(P::accountLabel(accounts, QStringLiteral("Travail"), QStringLiteral("INBOX")),
                 QStringLiteral("Travail › INBOX"));
        QCOMPARE(P::accountLabel(accounts, QString(), QStringLiteral("Archives")),
                 QStringLiteral("Sur mon Mac › Archives"));
        // A name that is not among the accounts leaves the left side empty; the unknown name
        // itself is not shown.
        QCOMPARE(P::accountLabel(accounts, QStringLiteral("Ailleurs"), QStringLiteral("INBOX")),
                 QStringLiteral(" › INBOX"));
        // A missing account differs from an account with an empty name, which would give "Sur mon
        // Mac" here.
        QCOMPARE(P::accountLabel(accounts, std::nullopt, std::nullopt), QStringLiteral(" › "));
        QCOMPARE(P::reclaimableLine(12'000), b("12", "Ko") + QStringLiteral(" à examiner"));
        QCOMPARE(P::scannedLine(3'450'000, 1, QStringLiteral("Travail › INBOX")),
                 QStringLiteral("sur ") + b("3,5", "Mo") +
                     QStringLiteral(" dans 1 messages · Travail › INBOX"));
        QCOMPARE(P::protectedLine(0),
                 QStringLiteral("0 messages exclus par les protections locales (marqués, "
                                "factures, codes, documents officiels…)"));
    }

    void groupSectionTexts()
    {
        CleanupGroup group{
            CleanupKind::heavy, {message(1, 3'000'000), message(2, 450'000)}, QStringLiteral("…")};
        // 3 000 000 + 450 000 = 3 450 000 bytes, which the header line then shows rounded as 3,5
        // Mo after the count.
        QCOMPARE(P::groupBytes(group), 3'450'000);
        QCOMPARE(P::groupHeaderLine(group), QStringLiteral("2 · ") + b("3,5", "Mo"));
        QCOMPARE(P::groupSymbol(CleanupKind::heavy), QStringLiteral("shippingbox.fill"));
        QCOMPARE(P::groupSelectLabel(300, false), QStringLiteral("Sélectionner les 300"));
        QCOMPARE(P::groupSelectLabel(300, true), QStringLiteral("Tout décocher"));
        // The label names what a press will do, not the present state: an open group offers to
        // fold.
        QCOMPARE(P::expandAccessibilityLabel(CleanupKind::old, true),
                 QStringLiteral("Replier Anciens messages"));
        QCOMPARE(P::expandAccessibilityLabel(CleanupKind::old, false),
                 QStringLiteral("Voir les messages : Anciens messages"));
        // The button offers at most one page of 120, with all that is left in brackets: of 180,
        // 120 come next.
        QCOMPARE(P::pagingButtonText(180), QStringLiteral("Afficher les 120 suivants (180 restants)"));
        QCOMPARE(P::pagingNote(300),
                 QStringLiteral("La sélection du groupe inclut les 300 messages, y compris ceux "
                                "qui restent à afficher."));
        // Only an empty subject is replaced; one made of blanks is kept as it is, as the next
        // check shows.
        QCOMPARE(P::rowSubject(QString()), QStringLiteral("(sans objet)"));
        QCOMPARE(P::rowSubject(QStringLiteral("  ")), QStringLiteral("  "));
    }

    void runNotices_data()
    {
        QTest::addColumn<int>("which"); // 0 complete, 1 stopped, 2 failed
        // The two counts change meaning with `which`: asked for and moved for a complete run,
        // moved and left over for a stopped one, done and total for a failed one.
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text");
        // The leading space joins this sentence to the one before it. Only the rows of a complete
        // run use it.
        const QString freed = QStringLiteral(" L'espace est libéré quand vous videz la corbeille de Mail.");
        QTest::addRow("complete") << 0 << qint64(45) << qint64(45) << false
                                  << QStringLiteral("45 messages mis à la corbeille (") + b("12", "Ko") +
                                         QStringLiteral(").") + freed;
        QTest::addRow("complete, one") << 0 << qint64(1) << qint64(1) << false
                                       << QStringLiteral("1 message mis à la corbeille (") + b("12", "Ko") +
                                              QStringLiteral(").") + freed;
        // 3 asked for and 2 moved leave 1 missing, which is enough to make the notice an error.
        // The freed size is then left out of the text.
        QTest::addRow("complete, one missing")
            << 0 << qint64(3) << qint64(2) << true
            << QStringLiteral("2 messages mis à la corbeille. 1 introuvable : déjà déplacé ?") + freed;
        QTest::addRow("complete, two missing")
            << 0 << qint64(3) << qint64(1) << true
            << QStringLiteral("1 message mis à la corbeille. 2 introuvables : déjà déplacés ?") + freed;
        // A count of zero takes the singular, while the two missing messages take the plural.
        QTest::addRow("complete, none found")
            << 0 << qint64(2) << qint64(0) << true
            << QStringLiteral("0 message mis à la corbeille. 2 introuvables : déjà déplacés ?") + freed;
        QTest::addRow("stopped") << 1 << qint64(40) << qint64(5) << true
                                 << QStringLiteral(
                                        "Arrêt effectif après le lot en cours : 40 messages mis à la "
                                        "corbeille, 5 non traités. Relancez l'analyse avant toute "
                                        "nouvelle action.");
        // The two counts agree separately, each with its own noun and participle.
        QTest::addRow("stopped, singular")
            << 1 << qint64(1) << qint64(1) << true
            << QStringLiteral("Arrêt effectif après le lot en cours : 1 message mis "
                              "à la corbeille, 1 non traité. Relancez l'analyse "
                              "avant toute nouvelle action.");
        QTest::addRow("failed") << 2 << qint64(20) << qint64(45) << true
                                << QStringLiteral(
                                       "Opération interrompue. 20 messages sur 45 traités avant l'arrêt, "
                                       "peut-être davantage. Relancez l'analyse avant toute nouvelle "
                                       "action.");
        QTest::addRow("failed before any batch")
            << 2 << qint64(0) << qint64(45) << true
            << QStringLiteral(
                   "Opération interrompue. 0 message sur 45 traité avant l'arrêt, peut-être davantage. "
                   "Relancez l'analyse avant toute nouvelle action.");
    }
    void runNotices()
    {
        QFETCH(int, which);
        QFETCH(qint64, a);
        // Inside this slot `b` is the fetched count and hides the helper b(), so a byte text
        // cannot be built here. The expected texts are all made in the table.
        QFETCH(qint64, b);
        P::RunNotice notice;
        // The size is fixed at 12 000 bytes, which is why the rows that show a size expect "12
        // Ko".
        if (which == 0)
            notice = P::completeRunNotice(a, b, 12'000);
        else if (which == 1)
            notice = P::stoppedRunNotice(a, b);
        else
            notice = P::failedRunNotice(P::interruptedReason(), a, b);
        QTEST(notice.isError, "isError");
        QTEST(notice.text, "text");
    }
};

QTEST_GUILESS_MAIN(TestCleanupPresentation)
#include "tst_CleanupPresentation.moc"
