/*
 * Pins the exact texts that the admin page shows for money, durations, token counts, cost rows,
 * bench confirmations and bench results. Builders in the anonymous namespace make usages, settings
 * and results by hand; a test passes them to a formatting function and compares what comes back,
 * so no bench runs and no window opens. Slots ending in _data fill rows that the slot of the same
 * base name fetches by column name. The default QLocale is shared state: the tests that change it
 * copy it first and put it back before a failed comparison can leave the test.
 */
#include "Core/AI/ClassificationBench.h"
#include "Features/Settings/AdminPresentation.h"

#include <QLocale>
#include <QTest>

using namespace Corvelle;
using namespace Corvelle::AdminPresentation;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Corvelle::AdminPresentation::Tone)

namespace {

// U+202F, the narrow no-break space that groups thousands in French numbers. It looks like an
// ordinary space in an editor, so expected texts splice it in by name: 1234.5 is written as 1,
// nnbsp, then 234,50 $.
const QString nnbsp = QStringLiteral("\u202F");

ModelUsage usage(AIProviderKind provider, const QString& model, qint64 input, qint64 output)
{
    return ModelUsage{provider, model, input, output};
}

// Label and model receive the same string, so a test that must tell them apart sets the label
// itself, as resultBlock_texts does. Without an escalation argument the setting has no second
// model and counts for one call per message.
AnalysisConfig config(AIProviderKind provider, const QString& model, std::optional<QString> escalation = {})
{
    AnalysisConfig c;
    c.label = model;
    c.provider = provider;
    c.model = model;
    c.maxBodyCharacters = 3000;
    c.escalationModel = std::move(escalation);
    return c;
}

// A complete result: every case taken, every urgency found, no false alarm, no failure.
BenchResult complete(int levelOK)
{
    BenchResult r;
    r.config = config(AIProviderKind::anthropic, QStringLiteral("claude-haiku-5-5"));
    // 28 is the size of the reference set. A lower total stands for a run stopped early, which is
    // how verdict_data gets a result without a verdict.
    r.total = 28;
    r.natureOK = 28;
    r.levelOK = levelOK;
    r.urgentExpected = 8;
    r.urgentFound = 8;
    return r;
}

// Runs `check` with the user's locale set to each of French and English (US).
template <typename Check> void inBothLocales(Check check)
{
    // A default-constructed QLocale takes the current default, so this copy has to be made before
    // the first setDefault.
    const QLocale saved;
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::French, QLocale::France)}) {
        QLocale::setDefault(locale);
        // A QCOMPARE that fails inside check returns from check, not from this function, so the
        // loop goes on and the saved locale is put back below.
        check();
    }
    QLocale::setDefault(saved);
}

} // namespace

class AdminPresentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Money is written in French conventions whatever the user's locale or interface language.
    void dollars_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("text");
        // The empty value is spelled with its full type because a cell must have its column's
        // exact type; std::nullopt alone has a type of its own.
        QTest::addRow("no price") << std::optional<double>() << QStringLiteral("tarif inconnu");
        QTest::addRow("zero") << std::optional(0.0) << QStringLiteral("0,0000 $");
        QTest::addRow("five cents") << std::optional(0.05) << QStringLiteral("0,0500 $");
        // Four decimals below 0.1, two from 0.1 up, and the choice is made on the value before
        // rounding: 0.09999 is below 0.1, so it keeps four and becomes 0,1000, while 0.1 itself
        // gives 0,10.
        QTest::addRow("just below 0.1") << std::optional(0.0999) << QStringLiteral("0,0999 $");
        QTest::addRow("below 0.1, rounds up") << std::optional(0.09999) << QStringLiteral("0,1000 $");
        QTest::addRow("0.1 itself") << std::optional(0.1) << QStringLiteral("0,10 $");
        QTest::addRow("twelve and a half") << std::optional(12.5) << QStringLiteral("12,50 $");
        QTest::addRow("grouped") << std::optional(1234.5)
                                 << QStringLiteral("1") + nnbsp + QStringLiteral("234,50 $");
        QTest::addRow("millions") << std::optional(1234567.891)
                                  << QStringLiteral("1") + nnbsp + QStringLiteral("234") + nnbsp +
                                         QStringLiteral("567,89 $");
    }
    void dollars()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, text);
        // The namespace has to be written out: inside the class, the slot named dollars hides the
        // function of that name. The same goes for seconds below.
        inBothLocales([&] { QCOMPARE(AdminPresentation::dollars(value), text); });
    }

    void seconds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("one decimal") << 12.34 << QStringLiteral("12,3 s");
        QTest::addRow("zero") << 0.0 << QStringLiteral("0,0 s");
        QTest::addRow("rounds") << 59.96 << QStringLiteral("60,0 s");
        QTest::addRow("grouped") << 1234.56 << QStringLiteral("1") + nnbsp + QStringLiteral("234,6 s");
    }
    void seconds()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        inBothLocales([&] { QCOMPARE(AdminPresentation::seconds(value), text); });
    }

    // Token counts follow the user's own locale, unlike money.
    void tokens_followTheUserLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringLiteral("1,234,567");
        QTest::addRow("French") << QLocale(QLocale::French, QLocale::France)
                                << QStringLiteral("1") + nnbsp + QStringLiteral("234") + nnbsp +
                                       QStringLiteral("567");
        QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("1.234.567");
    }
    void tokens_followTheUserLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // The number is formatted between the two setDefault calls and compared after the second,
        // since a failed QCOMPARE returns at once and would leave the wrong default locale to the
        // tests that follow.
        const QLocale saved;
        QLocale::setDefault(locale);
        const QString shown = AdminPresentation::tokens(1234567);
        QLocale::setDefault(saved);
        QCOMPARE(shown, text);
    }

    void costRows_emptyBeforeAnyAnalysis()
    {
        // The usages alone decide: with none there are no rows, even when two second opinions and
        // a duration of 12 s are passed in.
        QVERIFY(costRows({}, 0, std::nullopt).isEmpty());
        QVERIFY(costRows({}, 2, 12.0).isEmpty());
        QCOMPARE(noAnalysisLine(), QStringLiteral("Aucune analyse depuis le lancement."));
        QCOMPARE(fromCacheRow(0),
                 (Row{QStringLiteral("Repris du cache (dernière préparation)"), QStringLiteral("0")}));
        QCOMPARE(analysesTodayRow(0, 300),
                 (Row{QStringLiteral("Analyses aujourd'hui"), QStringLiteral("0 / 300")}));
    }

    // One row per usage in their order, the real cost, the second opinions, and the duration only once
    // the batch has ended.
    void costRows_showUsagesCostAndDuration()
    {
        // English is set to show both rules in one list: token counts group with commas as in
        // 1,000,000, while the cost keeps its French decimal comma as in 3,00 $.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QList<ModelUsage> usages{
            usage(AIProviderKind::anthropic, QStringLiteral("claude-sonnet-5-5"), 1000000, 100000),
            usage(AIProviderKind::openAI, QStringLiteral("gpt-5.4-nano"), 1500, 20)};
        const QList<Row> running = costRows(usages, 1, std::nullopt);
        const QList<Row> ended = costRows(usages, 1, 12.34);
        QLocale::setDefault(saved);

        // The usages cost 2 + 1 + 0.0003 + 0.000025 = 3.000325 $, which is above 0.1 and so is
        // rounded to two decimals.
        const QList<Row> expected{
            {QStringLiteral("Anthropic · claude-sonnet-5-5"),
             QStringLiteral("1,000,000 jetons entrée · 100,000 sortie")},
            {QStringLiteral("OpenAI · gpt-5.4-nano"), QStringLiteral("1,500 jetons entrée · 20 sortie")},
            // 1 M × 2 $ + 0.1 M × 10 $ + 1 500 × 0.2 $ / M + 20 × 1.25 $ / M
            {QStringLiteral("Coût réel"), QStringLiteral("3,00 $")},
            {QStringLiteral("Seconds avis"), QStringLiteral("1")},
        };
        QCOMPARE(running, expected);
        QList<Row> withDuration = expected;
        withDuration.append({QStringLiteral("Durée"), QStringLiteral("12,3 s")});
        QCOMPARE(ended, withDuration);
    }

    void costRows_anUnpricedModelMakesTheCostUnknown()
    {
        const QList<ModelUsage> usages{
            usage(AIProviderKind::anthropic, QStringLiteral("claude-haiku-5-5"), 200000, 20000),
            usage(AIProviderKind::openAI, QStringLiteral("modele-maison"), 10, 10)};
        // One model without a price is enough to lose the whole sum. The last line of this test
        // prices the first usage alone and gets 0,0300 $, at index 1 because a single usage row
        // precedes it.
        const QList<Row> rows = costRows(usages, 0, std::nullopt);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].label, QStringLiteral("OpenAI · modele-maison"));
        QCOMPARE(rows[2], (Row{QStringLiteral("Coût réel"), QStringLiteral("tarif inconnu")}));
        QCOMPARE(costRows({usages.first()}, 0, std::nullopt)[1].value, QStringLiteral("0,0300 $"));
    }

    void benchStage_takesTheFirstThatHolds_data()
    {
        QTest::addColumn<bool>("hasCandidates");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("confirming");
        QTest::addColumn<int>("stage");
        // The order of precedence is noKey, running, confirming, ready. The first two rows set the
        // later flags as well, to show that the earlier condition wins.
        QTest::addRow("no key, even running") << false << true << true << int(BenchStage::noKey);
        QTest::addRow("running over a confirmation") << true << true << true << int(BenchStage::running);
        QTest::addRow("confirming") << true << false << true << int(BenchStage::confirming);
        QTest::addRow("ready") << true << false << false << int(BenchStage::ready);
    }
    void benchStage_takesTheFirstThatHolds()
    {
        QFETCH(bool, hasCandidates);
        QFETCH(bool, running);
        QFETCH(bool, confirming);
        QFETCH(int, stage);
        QCOMPARE(int(benchStage(hasCandidates, running, confirming)), stage);
    }

    void launchTexts()
    {
        QCOMPARE(shortcutTitle(), QStringLiteral("Tester Claude Haiku 5.5 seul…"));
        QCOMPARE(fullBenchTitle(10), QStringLiteral("Banc complet (10 réglages)…"));
        QCOMPARE(progressText(17, 280), QStringLiteral("17 / 280"));
        QCOMPARE(noKeyLine(), QStringLiteral("Aucune clé IA enregistrée."));
        QVERIFY(footer().startsWith(
            QStringLiteral("Jeu de référence entièrement fictif (28 messages, dont 8 cas difficiles).")));
    }

    void confirmation_ofTheShortcut()
    {
        // One setting with no second model makes 1 × 28 = 28 calls, and the same number goes into
        // the send button.
        const Confirmation c = confirmation({ClassificationBench::haikuShortcut()});
        QCOMPARE(c.title, QStringLiteral("Confirmer l'envoi"));
        QCOMPARE(c.callsLabel, QStringLiteral("Appels"));
        QCOMPARE(c.calls, QStringLiteral("28 au plus (un par message et par réglage)"));
        QCOMPARE(c.sendTitle, QStringLiteral("Envoyer 28 appels"));
        QCOMPARE(c.recipientsLabel, QStringLiteral("Destinataire"));
        QCOMPARE(c.recipients, QStringLiteral("Anthropic · claude-haiku-5-5"));
        QCOMPARE(c.dataLabel, QStringLiteral("Données"));
        QCOMPARE(c.data,
                 QStringLiteral("28 messages entièrement fictifs : expéditeur fictif, objet, texte (3 000 "
                                "caractères au plus, début et fin)"));
        QCOMPARE(c.costLabel, QStringLiteral("Coût maximal prévu"));
        const QList<AnalysisConfig> shortcut{ClassificationBench::haikuShortcut()};
        QCOMPARE(c.cost, AdminPresentation::dollars(ClassificationBench::estimatedCost(shortcut)));
        // The comparison above computes both of its sides, so it would also pass on tarif inconnu;
        // the ending rules that out.
        QVERIFY(c.cost.endsWith(QStringLiteral(" $")));
        QCOMPARE(c.note, QStringLiteral("Aucun message réel, aucun e-mail modifié ou envoyé."));
        QCOMPARE(c.cancelTitle, QStringLiteral("Annuler"));
    }

    // Both keys: 336 calls, nine recipient lines for ten settings (two OpenAI settings share one
    // model), Anthropic first.
    void confirmation_ofTheFullBench()
    {
        const QList<AnalysisConfig> all =
            ClassificationBench::candidates([](AIProviderKind) { return true; });
        const Confirmation c = confirmation(all);
        // 336 is 12 × 28: ten settings, plus one more call per message for the two whose line
        // below shows a second model after a plus sign. It is a maximum, as a second opinion may
        // not be asked for every message.
        QCOMPARE(c.calls, QStringLiteral("336 au plus (un par message et par réglage)"));
        QCOMPARE(c.sendTitle, QStringLiteral("Envoyer 336 appels"));
        // Code-unit order explains the less obvious neighbours: gpt-5-mini precedes gpt-5.4-mini
        // because the hyphen (0x2D) comes before the full stop (0x2E), and a model alone precedes
        // the same model followed by a second one.
        QCOMPARE(c.recipients.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("Anthropic · claude-haiku-5-5"),
                              QStringLiteral("Anthropic · claude-haiku-5-5 (+ claude-sonnet-5-5)"),
                              QStringLiteral("Anthropic · claude-sonnet-5-5"),
                              QStringLiteral("OpenAI · gpt-5-mini"), QStringLiteral("OpenAI · gpt-5.4-mini"),
                              QStringLiteral("OpenAI · gpt-5.4-nano"), QStringLiteral("OpenAI · gpt-5.5"),
                              QStringLiteral("OpenAI · gpt-5.6-luna"),
                              QStringLiteral("OpenAI · gpt-5.6-luna (+ gpt-5.5)")}));
        QCOMPARE(c.cost, AdminPresentation::dollars(ClassificationBench::estimatedCost(all)));
    }

    // Recipients come in plain code-unit order (capitals before small letters), not in the locale's.
    void confirmation_recipientsInCodeUnitOrder()
    {
        // Z is 0x5A and a is 0x61, so Zeta comes first. The repeated alpha gives one recipient
        // line, yet its setting still counts in the calls: 3 × 28 = 84.
        const Confirmation c = confirmation({config(AIProviderKind::anthropic, QStringLiteral("alpha")),
                                             config(AIProviderKind::anthropic, QStringLiteral("Zeta")),
                                             config(AIProviderKind::anthropic, QStringLiteral("alpha"))});
        QCOMPARE(c.recipients, QStringLiteral("Anthropic · Zeta\nAnthropic · alpha"));
        // Unpriced models count as free in the maximum cost, which never reads "tarif inconnu".
        QCOMPARE(c.cost, QStringLiteral("0,0000 $"));
        QCOMPARE(c.calls, QStringLiteral("84 au plus (un par message et par réglage)"));
    }

    void verdict_data()
    {
        QTest::addColumn<BenchResult>("result");
        QTest::addColumn<std::optional<QString>>("verdict");
        QTest::addColumn<Tone>("tone");
        const std::optional<QString> acceptable = QStringLiteral("Acceptable");
        const std::optional<QString> insufficient = QStringLiteral("Insuffisant");
        // The limit is nine levels in ten, compared in whole numbers: 26 × 10 = 260 against 28 × 9
        // = 252.
        QTest::addRow("26 of 28 levels (260 reaches 252)") << complete(26) << acceptable << Tone::positive;
        QTest::addRow("25 of 28 levels (250 below 252)") << complete(25) << insufficient << Tone::warning;
        // 27 levels would pass the limit, but with a total of 27 out of 28 the verdict is withheld
        // rather than negative.
        BenchResult stopped = complete(27);
        stopped.total = 27;
        QTest::addRow("stopped after 27 cases") << stopped << std::optional<QString>() << Tone::primary;
        // This result and the next two start at 28 levels right and differ from a perfect run in
        // one field, so an insufficient verdict can come from nothing else.
        BenchResult failed = complete(28);
        failed.failures = 1;
        QTest::addRow("one failure") << failed << insufficient << Tone::warning;
        BenchResult missed = complete(28);
        missed.urgentFound = 7;
        QTest::addRow("one urgency missed") << missed << insufficient << Tone::warning;
        BenchResult alarm = complete(28);
        alarm.falseAlarms = 1;
        QTest::addRow("one false alarm") << alarm << insufficient << Tone::warning;
        QTest::addRow("nothing taken") << BenchResult{} << std::optional<QString>() << Tone::primary;
    }
    void verdict()
    {
        QFETCH(BenchResult, result);
        QFETCH(std::optional<QString>, verdict);
        QFETCH(Tone, tone);
        const ResultBlock block = resultBlock(result);
        QCOMPARE(block.verdict, verdict);
        QCOMPARE(block.verdictTone, tone);
    }

    void resultBlock_texts()
    {
        BenchResult r = complete(26);
        r.config.label = QStringLiteral("claude-haiku-5-5 + second avis claude-sonnet-5-5");
        r.natureOK = 20;
        r.urgentFound = 6;
        r.falseAlarms = 1;
        r.failures = 2;
        r.escalations = 3;
        r.duration = 12.34;
        // This usage costs 0.03 $, below 0.1 and so written with four decimals. Per thousand
        // messages it makes 0.03 / 28 × 1000 = 1.0714, written with two.
        r.usages = {usage(AIProviderKind::anthropic, QStringLiteral("claude-haiku-5-5"), 200000, 20000)};
        r.missedUrgent = {QStringLiteral("06"), QStringLiteral("21")};
        r.errors = {QStringLiteral("09 : Clé refusée.")};
        r.cacheCheck =
            QStringLiteral("Cache : 26/26 analyses relues après « relance », 0 appel ; fichier 9 octets, "
                           "chiffré, aucun texte lisible.");
        // The first flag says whether the nature was right and the second whether the level was; a
        // false one turns that column's tone to warning. The three outcomes cover true/false,
        // false/false and true/true.
        r.cases = {CaseOutcome{QStringLiteral("06"), QStringLiteral("Fuite au plafond"), MailNature::incident,
                               PriorityLevel::low, true, false, QStringLiteral("URGENCE MANQUÉE")},
                   CaseOutcome{QStringLiteral("15"), QStringLiteral("Promo"), MailNature::incident,
                               PriorityLevel::critical, false, false, QStringLiteral("FAUSSE ALERTE")},
                   CaseOutcome{QStringLiteral("16"), QStringLiteral("Lettre"), MailNature::advertising,
                               PriorityLevel::low, true, true, QString()}};

        const ResultBlock block = resultBlock(r);
        QCOMPARE(block.label, r.config.label);
        QCOMPARE(block.counters,
                 QStringLiteral("Catégorie 20/28 · priorité 26/28 · urgences 6/8 · fausses alertes 1 · "
                                "échecs 2 · seconds avis 3"));
        // 0.03 $ over 28 messages is 1.07 $ per thousand.
        QCOMPARE(block.costs,
                 QStringLiteral("Coût réel 0,0300 $ · 1,07 $ pour 1 000 messages · 12,3 s au total"));
        QCOMPARE(block.cacheCheck, r.cacheCheck);
        QCOMPARE(block.missedUrgent, std::optional(QStringLiteral("Urgences manquées : 06, 21")));
        QCOMPARE(block.errors, r.errors);
        QCOMPARE(block.cases.size(), 3);
        QCOMPARE(block.cases[0], (CaseLine{QStringLiteral("06"), QStringLiteral("Fuite au plafond"),
                                           MailNatures::label(MailNature::incident), Tone::primary,
                                           PriorityLevels::label(PriorityLevel::low), Tone::warning,
                                           QStringLiteral("URGENCE MANQUÉE")}));
        QCOMPARE(block.cases[1].natureTone, Tone::warning);
        QCOMPARE(block.cases[2].note, QString());
        QCOMPARE(block.cases[2].levelTone, Tone::primary);
    }

    void resultBlock_costsWithoutPriceOrCases()
    {
        BenchResult unpriced;
        unpriced.total = 3;
        unpriced.usages = {usage(AIProviderKind::openAI, QStringLiteral("modele-maison"), 10, 10)};
        QCOMPARE(
            resultBlock(unpriced).costs,
            QStringLiteral("Coût réel tarif inconnu · tarif inconnu pour 1 000 messages · 0,0 s au total"));
        // With no case taken there is nothing to divide by: the cost per thousand reads 0,0000 $
        // like the total, and an empty list of missed urgencies gives no line at all.
        const ResultBlock empty = resultBlock(BenchResult{});
        QCOMPARE(empty.costs,
                 QStringLiteral("Coût réel 0,0000 $ · 0,0000 $ pour 1 000 messages · 0,0 s au total"));
        QCOMPARE(empty.missedUrgent, std::nullopt);
        QCOMPARE(empty.cacheCheck, std::nullopt);
    }
};

// No window is needed, so a QCoreApplication is enough. The .moc file is included because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(AdminPresentationTest)
#include "tst_AdminPresentation.moc"
