/*
 * Checks the benchmark that compares AI models on a fixed set of 28 reference emails: which
 * settings are tried, what they may cost, how an answer is scored, when a run earns a verdict, and
 * whether analyses survive a round trip through an encrypted cache file. The helpers build
 * settings and analyses that differ only in what a test is about. Most checks work on values in
 * memory; the cache checks write to the temporary folder, which initTestCase() redirects before
 * they run.
 */
#include "Core/AI/BenchResult.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/AI/ReferenceSet.h"
#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle;

namespace {

// Ids count from 1 and the list from 0, so "06" becomes 6 - 1 = index 5. This relies on the
// reference cases being stored in id order without gaps; the scoring test would notice a shift,
// since it compares the id in the outcome with the one asked for.
const ReferenceCase& referenceCase(const QString& id)
{
    return ReferenceSet::cases().at(id.toInt() - 1);
}

// Reduces the settings to their labels, in the order given, so that one comparison covers both the
// content and the order of a list.
QStringList labels(const QList<AnalysisConfig>& configs)
{
    QStringList list;
    for (const AnalysisConfig& c : configs)
        list.append(c.label);
    return list;
}

// The values match the optimised rows of the candidate table: low effort, 3000 characters,
// threshold 0.6. The threshold is set even when there is no second model, as the candidates do
// too. The provider defaults to Anthropic, which the tests on unpriced ids depend on.
AnalysisConfig config(const QString& model, AIProviderKind provider = AIProviderKind::anthropic,
                      std::optional<QString> escalation = std::nullopt)
{
    AnalysisConfig c;
    c.label = model;
    c.provider = provider;
    c.model = model;
    c.effort = QStringLiteral("low");
    c.maxBodyCharacters = 3000;
    c.escalationModel = escalation;
    c.escalationThreshold = 0.6;
    return c;
}

// Everything but the summary is fixed, so two analyses built here differ exactly when their
// summaries do. The scoring test overwrites nature and urgency afterwards.
FlowAnalysis analysisWithSummary(const QString& summary)
{
    FlowAnalysis a;
    a.nature = MailNature::incident;
    a.action = ExpectedAction::call;
    a.urgency = Urgency::today;
    a.reason = {QStringLiteral("Panne signalée."), QString()};
    a.summary = summary;
    a.confidence = 0.8;
    return a;
}

// Numbering the summaries makes each analysis distinct, so one read back for the wrong message
// does not match. The count must not exceed the number of reference cases, as at() requires a
// valid index.
QList<BenchAnalysis> referenceAnalyses(int count, const QString& summaryStem)
{
    QList<BenchAnalysis> list;
    // Taken once so that all items are built relative to the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        list.append(
            {ReferenceSet::cases().at(i).item(now), analysisWithSummary(summaryStem + QString::number(i))});
    }
    return list;
}

// Counts the benchmark's folders by their name prefix. Comparing the count before and after a
// cache check shows whether one was left behind.
int benchFolders()
{
    return int(QDir::temp().entryList({QStringLiteral("brivane-banc-*")}, QDir::Dirs).size());
}

} // namespace

// A slot ending in _data fills a table for the slot of the same name, which then runs once per row
// and reads its columns with QFETCH.
class TestBenchScoring : public QObject
{
    Q_OBJECT
    // The cache check writes into the temporary folder; a private one keeps the count of its folders
    // free of other test programs running at the same time.
    QTemporaryDir m_temp;

private Q_SLOTS:
    // Qt Test calls this slot by its name before the others; if it fails, the remaining tests are
    // not run.
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // On Unix, QDir::temp() looks at TMPDIR each time it is called, so setting it here
        // redirects both benchFolders() and code in this process that asks Qt for the temporary
        // folder.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    void candidates_followTheStoredKeys_data()
    {
        QTest::addColumn<bool>("openAI");
        QTest::addColumn<bool>("anthropic");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("calls");
        // Each setting takes 28 calls, and a setting with a second opinion up to 28 more. With
        // both keys that is 10 * 28 + 2 * 28 = 336; OpenAI alone gives 7 * 28 + 28 = 224 and
        // Anthropic alone 3 * 28 + 28 = 112.
        QTest::addRow("both keys") << true << true << 10 << 336;
        QTest::addRow("OpenAI only") << true << false << 7 << 224;
        QTest::addRow("Anthropic only") << false << true << 3 << 112;
        QTest::addRow("no key") << false << false << 0 << 0;
    }
    void candidates_followTheStoredKeys()
    {
        QFETCH(bool, openAI);
        QFETCH(bool, anthropic);
        QFETCH(int, count);
        QFETCH(int, calls);
        QList<AIProviderKind> asked;
        // The callback stands in for the key lookup and records each question, so the test can
        // also see how often and in which order the providers are asked.
        const QList<AnalysisConfig> list = ClassificationBench::candidates([&](AIProviderKind kind) {
            asked.append(kind);
            return kind == AIProviderKind::openAI ? openAI : anthropic;
        });
        // One question per provider, not one per row: asking for each of the ten rows would make
        // this list longer. The inner parentheses keep the macro from splitting the braces at the
        // comma.
        QCOMPARE(asked, (QList<AIProviderKind>{AIProviderKind::openAI, AIProviderKind::anthropic}));
        QCOMPARE(list.size(), count);
        QCOMPARE(ClassificationBench::maxCalls(list), calls);
        for (const AnalysisConfig& c : list) {
            // The expected provider is worked out from the model name, so a row filed under the
            // wrong vendor fails even when the totals are right.
            QCOMPARE(c.provider, c.model.startsWith(QStringLiteral("claude")) ? AIProviderKind::anthropic
                                                                              : AIProviderKind::openAI);
            QCOMPARE(c.escalationThreshold, 0.6);
        }
    }

    void candidates_areTheTableRowsInOrder()
    {
        const QList<AnalysisConfig> list =
            ClassificationBench::candidates([](AIProviderKind) { return true; });
        QCOMPARE(
            labels(list),
            (QStringList{QStringLiteral("gpt-5.5 · réglage actuel (non optimisé)"), QStringLiteral("gpt-5.5"),
                         QStringLiteral("gpt-5.4-mini"), QStringLiteral("gpt-5-mini"),
                         QStringLiteral("gpt-5.4-nano"), QStringLiteral("gpt-5.6-luna"),
                         QStringLiteral("gpt-5.6-luna + second avis gpt-5.5"),
                         QStringLiteral("claude-haiku-5-5"), QStringLiteral("claude-sonnet-5-5"),
                         QStringLiteral("claude-haiku-5-5 + second avis claude-sonnet-5-5")}));
        // The baseline: no effort, no schema, long bodies.
        const AnalysisConfig& baseline = list.first();
        QCOMPARE(baseline.model, QStringLiteral("gpt-5.5"));
        QCOMPARE(baseline.effort, std::nullopt);
        QVERIFY(!baseline.structured);
        QCOMPARE(baseline.maxBodyCharacters, 8000);
        // Starts at 1 because row 0 is the baseline checked above; the other rows share one
        // optimised setup.
        for (qsizetype i = 1; i < list.size(); ++i) {
            QCOMPARE(list[i].effort, std::optional(QStringLiteral("low")));
            QVERIFY(list[i].structured);
            QCOMPARE(list[i].maxBodyCharacters, 3000);
            // Rows 6 and 9 are the two labelled "second avis", the last of each vendor's block. A
            // row inserted in the table moves these indexes, and the 7 used for the shortcut
            // below.
            const bool paired = i == 6 || i == 9;
            QCOMPARE(list[i].escalationModel.has_value(), paired);
        }
        QCOMPARE(list[6].model, QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(list[6].escalationModel, std::optional(QStringLiteral("gpt-5.5")));
        QCOMPARE(list[9].model, QStringLiteral("claude-haiku-5-5"));
        QCOMPARE(list[9].escalationModel, std::optional(QStringLiteral("claude-sonnet-5-5")));
        // The page's shortcut is the first Anthropic row, alone: 28 calls.
        QCOMPARE(ClassificationBench::haikuShortcut(), list[7]);
        // Without a second model the bound is one call per reference case, hence 28 and not 56.
        QCOMPARE(ClassificationBench::maxCalls({ClassificationBench::haikuShortcut()}), 28);
    }

    // The order follows from the raw characters: "gpt-5-mini" comes before "gpt-5.4-mini" because
    // the hyphen has a lower code than the full stop, and a name comes before the same name with a
    // second model appended.
    void recipients_areDistinctAndInCodeUnitOrder()
    {
        const QList<AnalysisConfig> all =
            ClassificationBench::candidates([](AIProviderKind) { return true; });
        // Two OpenAI rows share gpt-5.5: ten settings, nine recipients, Anthropic first.
        QCOMPARE(ClassificationBench::recipients(all),
                 (QStringList{QStringLiteral("Anthropic · claude-haiku-5-5"),
                              QStringLiteral("Anthropic · claude-haiku-5-5 (+ claude-sonnet-5-5)"),
                              QStringLiteral("Anthropic · claude-sonnet-5-5"),
                              QStringLiteral("OpenAI · gpt-5-mini"), QStringLiteral("OpenAI · gpt-5.4-mini"),
                              QStringLiteral("OpenAI · gpt-5.4-nano"), QStringLiteral("OpenAI · gpt-5.5"),
                              QStringLiteral("OpenAI · gpt-5.6-luna"),
                              QStringLiteral("OpenAI · gpt-5.6-luna (+ gpt-5.5)")}));
        // Code units, not a collation: upper case sorts before lower case.
        QCOMPARE(ClassificationBench::recipients(
                     {config(QStringLiteral("b")), config(QStringLiteral("B")), config(QStringLiteral("a"))}),
                 (QStringList{QStringLiteral("Anthropic · B"), QStringLiteral("Anthropic · a"),
                              QStringLiteral("Anthropic · b")}));
    }

    // The estimate is an upper bound worked out from the settings alone, before a run. Sums are
    // compared with a relative tolerance, since adding doubles in another order can change the
    // last digits.
    void estimatedCost_pricesTheWorstCase()
    {
        const AnalysisConfig haiku = config(QStringLiteral("claude-haiku-5-5"));
        const AnalysisConfig sonnet = config(QStringLiteral("claude-sonnet-5-5"));
        const AnalysisConfig pair = config(QStringLiteral("claude-haiku-5-5"), AIProviderKind::anthropic,
                                           QStringLiteral("claude-sonnet-5-5"));
        // Must be above zero, or the sums below would hold trivially with models that have no
        // price.
        const double haikuCost = ClassificationBench::estimatedCost({haiku});
        QVERIFY(haikuCost > 0);
        // A second opinion on every message: the pair costs both models in full.
        QVERIFY(qFuzzyCompare(ClassificationBench::estimatedCost({pair}),
                              haikuCost + ClassificationBench::estimatedCost({sonnet})));
        // Settings are not merged when they repeat: haiku listed twice is charged twice, unlike in
        // recipients(), which drops duplicates.
        QVERIFY(qFuzzyCompare(ClassificationBench::estimatedCost({haiku, sonnet, haiku}),
                              2 * haikuCost + ClassificationBench::estimatedCost({sonnet})));
        // The long body limit of the baseline sends more of case 22.
        AnalysisConfig longer = haiku;
        // Changes one field of a copy, so the higher cost can come only from the body limit.
        longer.maxBodyCharacters = 8000;
        QVERIFY(ClassificationBench::estimatedCost({longer}) > haikuCost);
        // Unpriced models add nothing, the estimate is still a number.
        QCOMPARE(ClassificationBench::estimatedCost({config(QStringLiteral("modele-sans-tarif"))}), 0.0);
        // An unpriced second model leaves the cost of the first one standing rather than making
        // the whole estimate zero.
        QVERIFY(qFuzzyCompare(ClassificationBench::estimatedCost(
                                  {config(QStringLiteral("claude-haiku-5-5"), AIProviderKind::anthropic,
                                          QStringLiteral("modele-sans-tarif"))}),
                              haikuCost));
        // An id priced for the other vendor only is unpriced here.
        QCOMPARE(ClassificationBench::estimatedCost({config(QStringLiteral("gpt-5.5"))}), 0.0);
        QCOMPARE(ClassificationBench::estimatedCost({}), 0.0);
    }

    // The level column is what the answer should lead to: in these rows now gives critical, today
    // medium, planned and unspecified low. An urgent case counts as found for now or today, while
    // a case that is not urgent raises a false alarm for now but not for today.
    void score_comparesTheAnswerWithTheCase_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<MailNature>("nature");
        QTest::addColumn<Urgency>("urgency");
        QTest::addColumn<PriorityLevel>("level");
        QTest::addColumn<bool>("natureOK");
        QTest::addColumn<bool>("levelOK");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("falseAlarms");
        QTest::addColumn<QString>("note");
        const QString none;
        const QString missed = QStringLiteral("URGENCE MANQUÉE");
        const QString alarm = QStringLiteral("FAUSSE ALERTE");
        QTest::addRow("urgent answered now") << "06" << MailNature::incident << Urgency::now
                                             << PriorityLevel::critical << true << true << 1 << 0 << none;
        QTest::addRow("urgent answered today is found, medium")
            << "07" << MailNature::incident << Urgency::today << PriorityLevel::medium << true << true << 1
            << 0 << none;
        // Same case 06 as the first row, answered today instead of now. The urgency is still
        // found, but medium is not a level this case accepts, so the two counters part ways.
        QTest::addRow("found with a level the case does not accept")
            << "06" << MailNature::incident << Urgency::today << PriorityLevel::medium << true << false << 1
            << 0 << none;
        // Nature and urgency are judged separately: here both are wrong, in the next row the
        // nature is right and the urgency is still missed.
        QTest::addRow("urgent answered planned is missed")
            << "21" << MailNature::clientRequest << Urgency::planned << PriorityLevel::low << false << false
            << 0 << 0 << missed;
        QTest::addRow("urgent answered unspecified is missed")
            << "25" << MailNature::incident << Urgency::unspecified << PriorityLevel::low << true << false
            << 0 << 0 << missed;
        QTest::addRow("not urgent answered today is no false alarm")
            << "01" << MailNature::clientRequest << Urgency::today << PriorityLevel::medium << true << true
            << 0 << 0 << none;
        QTest::addRow("not urgent answered now is a false alarm")
            << "15" << MailNature::advertising << Urgency::now << PriorityLevel::critical << true << false
            << 0 << 1 << alarm;
        // A case may accept more than one nature; administrative is one of those accepted for case
        // 28.
        QTest::addRow("any of several natures") << "28" << MailNature::administrative << Urgency::planned
                                                << PriorityLevel::low << true << true << 0 << 0 << none;
    }
    void score_comparesTheAnswerWithTheCase()
    {
        QFETCH(QString, id);
        QFETCH(MailNature, nature);
        QFETCH(Urgency, urgency);
        QFETCH(PriorityLevel, level);
        QFETCH(bool, natureOK);
        QFETCH(bool, levelOK);
        QFETCH(int, found);
        QFETCH(int, falseAlarms);
        QFETCH(QString, note);
        const ReferenceCase& reference = referenceCase(id);
        FlowAnalysis answer = analysisWithSummary(QStringLiteral("Résumé."));
        answer.nature = nature;
        answer.urgency = urgency;

        BenchResult result;
        // An earlier outcome is put in first so that the test can tell appending from replacing.
        result.cases.append(CaseOutcome{QStringLiteral("00"), QStringLiteral("avant"), MailNature::invoice,
                                        PriorityLevel::low, true, true, QString()});
        BenchResult::score(answer, reference, result);

        // The counters start at zero and one answer is scored, so each is 0 or 1 and can be
        // compared with the flag itself.
        QCOMPARE(result.natureOK, int(natureOK));
        QCOMPARE(result.levelOK, int(levelOK));
        // Taken from the case and not from the answer: an urgent case is expected even when the
        // model misses it.
        QCOMPARE(result.urgentExpected, int(reference.urgent));
        QCOMPARE(result.urgentFound, found);
        QCOMPARE(result.falseAlarms, falseAlarms);
        // The id is recorded for a missed urgency only; a false alarm is counted and noted but not
        // listed here.
        QCOMPARE(result.missedUrgent,
                 note == QStringLiteral("URGENCE MANQUÉE") ? QStringList{id} : QStringList{});
        // Scoring counts nothing else: taking a case and its calls are the run's business.
        QCOMPARE(result.total, 0);
        QCOMPARE(result.failures, 0);
        QCOMPARE(result.cases.size(), 2);
        QCOMPARE(result.cases.last(),
                 (CaseOutcome{id, reference.subject, nature, level, natureOK, levelOK, note}));
    }

    // The threshold is compared in whole numbers: levels right times 10 against cases times 9. For
    // 28 cases the bar is 252, so 26 right (260) passes and 25 (250) does not. One failure, one
    // missed urgency or one false alarm is enough to refuse, however good the levels are.
    void verdict_needsEveryCaseAndNinetyPercentOfLevels_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("levelOK");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("falseAlarms");
        QTest::addColumn<int>("verdict"); // -1 none, else BenchVerdict
        const int none = -1;
        const int acceptable = int(BenchVerdict::acceptable);
        const int insufficient = int(BenchVerdict::insufficient);
        QTest::addRow("26 of 28 levels: 260 reaches 252") << 28 << 26 << 0 << 8 << 0 << acceptable;
        QTest::addRow("25 of 28 levels: 250 is below 252") << 28 << 25 << 0 << 8 << 0 << insufficient;
        QTest::addRow("every level right") << 28 << 28 << 0 << 8 << 0 << acceptable;
        QTest::addRow("one failure") << 28 << 28 << 1 << 8 << 0 << insufficient;
        QTest::addRow("one urgency missed") << 28 << 28 << 0 << 7 << 0 << insufficient;
        QTest::addRow("one false alarm") << 28 << 28 << 0 << 8 << 1 << insufficient;
        // All 27 levels are right, yet there is no verdict at all: an incomplete run is neither
        // acceptable nor insufficient.
        QTest::addRow("stopped after 27 cases") << 27 << 27 << 0 << 8 << 0 << none;
        QTest::addRow("stopped before any case") << 0 << 0 << 0 << 0 << 0 << none;
    }
    void verdict_needsEveryCaseAndNinetyPercentOfLevels()
    {
        QFETCH(int, total);
        QFETCH(int, levelOK);
        QFETCH(int, failures);
        QFETCH(int, found);
        QFETCH(int, falseAlarms);
        QFETCH(int, verdict);
        // The count of right natures stays at zero, even in the acceptable rows, so it has no part
        // in the verdict.
        BenchResult r;
        r.total = total;
        r.levelOK = levelOK;
        r.failures = failures;
        // Fixed at 8 for all rows, so a found value of 7 stands for one missed urgency.
        r.urgentExpected = 8;
        r.urgentFound = found;
        r.falseAlarms = falseAlarms;
        const std::optional<BenchVerdict> v = r.verdict();
        // The table's -1 means no verdict, so a value must be present exactly for the rows from 0
        // up.
        QCOMPARE(v.has_value(), verdict >= 0);
        if (v)
            QCOMPARE(int(*v), verdict);
        QCOMPARE(benchVerdictLabel(BenchVerdict::acceptable), QStringLiteral("Acceptable"));
        QCOMPARE(benchVerdictLabel(BenchVerdict::insufficient), QStringLiteral("Insuffisant"));
    }

    void costs_ofAResult()
    {
        BenchResult r;
        // With no usage the cost is a known zero, not unknown, and the cost per thousand does not
        // divide by the zero cases.
        QCOMPARE(r.realCost(), std::optional(0.0));
        QCOMPARE(r.costPerThousand(), std::optional(0.0)); // before any case
        // 1M input and 1M output tokens of claude-haiku-5-5: 0.1 + 0.5 dollars over 4 cases.
        r.total = 4;
        // Split over two entries of the same model so that the sum is tested: 600000 + 400000
        // input tokens and 200000 + 800000 output tokens.
        r.usages = {
            ModelUsage{AIProviderKind::anthropic, QStringLiteral("claude-haiku-5-5"), 600000, 200000},
            ModelUsage{AIProviderKind::anthropic, QStringLiteral("claude-haiku-5-5"), 400000, 800000}};
        QVERIFY(qFuzzyCompare(*r.realCost(), 0.6));
        // 0.6 dollars over 4 cases is 0.15 each, hence 150 per thousand.
        QVERIFY(qFuzzyCompare(*r.costPerThousand(), 150.0));
        // An unpriced model makes both unknown.
        r.usages.append(ModelUsage{AIProviderKind::anthropic, QStringLiteral("modele-sans-tarif"), 1, 1});
        // One token each way is enough to lose the figure. This differs from estimatedCost(),
        // where an unpriced model simply adds nothing.
        QCOMPARE(r.realCost(), std::nullopt);
        QCOMPARE(r.costPerThousand(), std::nullopt);
    }

    // Runs the whole round trip on the 28 cases and reads the result from the sentence meant for
    // the user, which holds the number read back, the file size and the outcome of the search for
    // readable text.
    void checkCache_readsEveryAnalysisBackFromTheEncryptedFile()
    {
        // A default-built QLocale holds the current default, kept here to be put back. The French
        // locale fixes how the size is grouped, whatever the machine's own settings.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const int foldersBefore = benchFolders();

        const QList<BenchAnalysis> analyses =
            referenceAnalyses(28, QStringLiteral("Une intervention est demandée sur place, cas n° "));
        const std::optional<QString> text = Testing::await(ClassificationBench::checkCache(analyses));
        // Restored before the first check, because a failing check returns from the slot at once
        // and would leave the French locale to later tests.
        QLocale::setDefault(previous);

        QVERIFY(text);
        // The size is grouped the French way, with a narrow no-break space.
        const QRegularExpression pattern(QStringLiteral(
            "^Cache : 28/28 analyses relues après « relance », 0 appel ; fichier (\\d{1,3}(?:\u202F\\d{3})+) "
            "octets, chiffré, aucun texte lisible\\.$"));
        const QRegularExpressionMatch match = pattern.match(*text);
        QVERIFY2(match.hasMatch(), qPrintable(*text));
        // The separators are removed because toInt() does not accept them. More than 28 * 100 =
        // 2800 bytes shows that the file holds real content for the analyses, not just a header.
        QVERIFY(match.captured(1).remove(QChar(0x202F)).toInt() > 28 * 100);
        // Nothing of the check stays on disk.
        QCOMPARE(benchFolders(), foldersBefore);

        // With nothing to check there is no sentence at all, rather than one reporting 0/0.
        QCOMPARE(Testing::await(ClassificationBench::checkCache({})), std::nullopt);
    }

    void checkCache_keepsOneEntryPerContentHash()
    {
        // The same message twice: the second analysis replaces the first, which then reads back
        // different from what was stored for it.
        QList<BenchAnalysis> analyses = referenceAnalyses(2, QStringLiteral("Résumé suffisamment long "));
        // Reuses the first message with another summary. Of the three analyses stored, the first
        // now reads back as this one and does not match; the second and third do, hence 2/3.
        analyses.append(
            {analyses.first().first, analysisWithSummary(QStringLiteral("Autre résumé assez long"))});
        const std::optional<QString> text = Testing::await(ClassificationBench::checkCache(analyses));
        QVERIFY(text);
        QVERIFY2(text->startsWith(QStringLiteral("Cache : 2/3 analyses relues")), qPrintable(*text));
    }

    // The search looks for the first 16 characters of a summary, as UTF-8, anywhere in the file.
    // Shorter summaries are searched whole from 8 characters up and skipped below that, since a
    // few letters could turn up in sealed bytes by chance.
    void readableSummaryProbe_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("readable");
        const QString summary = QStringLiteral("Dégât des eaux signalé au troisième étage");
        QTest::addRow("the first 16 characters in clear")
            << summary << QByteArray("xx") + QStringLiteral("Dégât des eaux s").toUtf8() + "yy" << true;
        QTest::addRow("only the first 15") << summary << QStringLiteral("Dégât des eaux ").toUtf8() << false;
        QTest::addRow("a short summary of 8 characters is probed")
            << QStringLiteral("Fuite ok") << QByteArray("..Fuite ok..") << true;
        QTest::addRow("a summary under 8 characters never is")
            << QStringLiteral("Fuite") << QByteArray("..Fuite..") << false;
        // The explicit length makes the array exactly these four bytes, without relying on a
        // terminator.
        QTest::addRow("sealed bytes") << summary << QByteArray("\x01\x9f\x33\xc2", 4) << false;
    }
    void readableSummaryProbe()
    {
        QFETCH(QString, summary);
        QFETCH(QByteArray, file);
        QFETCH(bool, readable);
        // "Court" has 5 characters and is skipped, so the search has to go on to the second
        // analysis to find a match.
        const QList<BenchAnalysis> analyses{{WorkItem{}, analysisWithSummary(QStringLiteral("Court"))},
                                            {WorkItem{}, analysisWithSummary(summary)}};
        QCOMPARE(ClassificationBench::showsReadableSummary(file, analyses), readable);
    }

    // The summaries run from "Ok 0" to "Ok 8", 4 characters each and so under the minimum of 8.
    // The sentence then ends in the same words as after a search that found nothing.
    void checkCache_withOnlyShortSummariesProbesNothing()
    {
        // The locale is not set here, so the test matches the start and end of the sentence and
        // leaves out the file size, whose grouping may vary.
        const std::optional<QString> text =
            Testing::await(ClassificationBench::checkCache(referenceAnalyses(9, QStringLiteral("Ok "))));
        QVERIFY(text);
        QVERIFY2(text->startsWith(QStringLiteral("Cache : 9/9 ")), qPrintable(*text));
        QVERIFY(text->endsWith(QStringLiteral("octets, chiffré, aucun texte lisible.")));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc file included next is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBenchScoring)
#include "tst_BenchScoring.moc"
