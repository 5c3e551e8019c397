/*
 * Pins down how FlowAnalysisParser turns a model's answer into a FlowAnalysis: which answers it
 * refuses and with which error, how it trims and cuts the texts, and how it checks quotations
 * against the message. Many answers are made from one valid JSON object by changing keys through
 * answerWith(), then parsed against kBody, the message in which the quotations are looked up. A
 * quotation that is not found does not make the parse fail: the quotation, or the whole deadline,
 * is dropped and a note is added to the uncertainty.
 */
#include "Core/AI/FlowAnalysisParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Corvelle;

namespace {

// The line breaks, the three spaces before "vendredi" and the typographic apostrophe all matter:
// rows of the contains() test quote the same words with plain single spaces or a straight
// apostrophe. With a tidied text those rows would no longer test anything.
const QString kBody = QStringLiteral("Bonjour,\nLe serveur est en panne depuis ce matin.\n"
                                     "Merci d’intervenir avant   vendredi 17 h.\nCordialement");

// The other answers are small changes to this one, so it must raise no note by itself: the
// deadline, both quotations and the uncertainty are blank.
QJsonObject validObject()
{
    return QJsonObject{
        {QStringLiteral("nature"), QStringLiteral("incident")},
        {QStringLiteral("action"), QStringLiteral("call")},
        {QStringLiteral("urgency"), QStringLiteral("now")},
        {QStringLiteral("reason"), QStringLiteral("Panne en cours.")},
        {QStringLiteral("reason_quote"), QStringLiteral("")},
        {QStringLiteral("deadline"), QStringLiteral("")},
        {QStringLiteral("deadline_quote"), QStringLiteral("")},
        {QStringLiteral("summary"), QStringLiteral("Serveur en panne.")},
        {QStringLiteral("missing_info"), QStringLiteral("")},
        {QStringLiteral("uncertainty"), QStringLiteral("")},
        {QStringLiteral("confidence"), 0.9},
    };
}

// Undefined takes the key out, while Null leaves it in with a JSON null, so that rows can tell a
// missing key from a null one. An empty list gives the valid answer unchanged.
QString answerWith(std::initializer_list<std::pair<const char*, QJsonValue>> changes)
{
    QJsonObject o = validObject();
    for (const auto& [key, value] : changes) {
        if (value.isUndefined())
            o.remove(QLatin1String(key));
        else
            o.insert(QLatin1String(key), value);
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString repeated(const QString& unit, int n)
{
    return unit.repeated(n);
}

// "é" as "e" + combining acute: one character, two code units.
const QString kDecomposedE = QStringLiteral("e\u0301");

} // namespace

class TestFlowAnalysisParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each answer here has to give the same analysis. Text around the object, a code fence and
    // unknown keys are passed over, and the keys changed in the last two rows may be missing or
    // null without an error.
    void parse_findsTheObjectInsideProse_data()
    {
        QTest::addColumn<QString>("answer");
        const QString object = answerWith({});
        QTest::addRow("bare object") << object;
        QTest::addRow("prose before and after")
            << QStringLiteral("Voici l'analyse : ") + object + QStringLiteral("\nBonne journée.");
        QTest::addRow("fenced block") << QStringLiteral("```json\n") + object + QStringLiteral("\n```");
        QTest::addRow("extra keys ignored") << answerWith({{"note", QStringLiteral("x")}});
        QTest::addRow("optional keys missing") << answerWith({{"reason_quote", QJsonValue::Undefined},
                                                              {"deadline", QJsonValue::Undefined},
                                                              {"missing_info", QJsonValue::Undefined},
                                                              {"confidence", QJsonValue::Undefined}});
        QTest::addRow("optional keys null") << answerWith({{"deadline", QJsonValue::Null},
                                                           {"uncertainty", QJsonValue::Null},
                                                           {"confidence", QJsonValue::Null}});
    }
    void parse_findsTheObjectInsideProse()
    {
        QFETCH(QString, answer);
        const FlowAnalysis a = FlowAnalysisParser::parse(answer, kBody);
        QCOMPARE(a.nature, MailNature::incident);
        QCOMPARE(a.action, ExpectedAction::call);
        QCOMPARE(a.urgency, Urgency::now);
        QCOMPARE(a.summary, QStringLiteral("Serveur en panne."));
        QCOMPARE(a.uncertainty, std::nullopt);
    }

    // There are two kinds of refusal. An answer with no readable object, a required key that is
    // missing or null, or a value of the wrong JSON type gives notJSON; a string whose value is
    // not accepted gives invalidField with the name of the key.
    void parse_rejectsUnusableAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("field"); // empty: notJSON

        QTest::addRow("no object") << QStringLiteral("Je ne peux pas.") << QString();
        QTest::addRow("empty answer") << QString() << QString();
        QTest::addRow("no closing brace after the opening one") << QStringLiteral("} puis {") << QString();
        // A valid object follows, yet the answer is refused: the brace of {nature} already opens
        // something that is not JSON, and the parser does not go on to the next one.
        QTest::addRow("a brace in prose before the object")
            << QStringLiteral("Format {nature}: ") + answerWith({}) << QString();
        QTest::addRow("confidence as a string")
            << answerWith({{"confidence", QStringLiteral("0.9")}}) << QString();
        QTest::addRow("required key missing")
            << answerWith({{"summary", QJsonValue::Undefined}}) << QString();
        QTest::addRow("required key null") << answerWith({{"reason", QJsonValue::Null}}) << QString();
        QTest::addRow("number for a string") << answerWith({{"nature", 3}}) << QString();
        QTest::addRow("number for an optional string") << answerWith({{"deadline", 3}}) << QString();

        QTest::addRow("unknown nature") << answerWith({{"nature", QStringLiteral("spam")}}) << "nature";
        QTest::addRow("unclassified nature")
            << answerWith({{"nature", QStringLiteral("unclassified")}}) << "nature";
        QTest::addRow("toDetermine action")
            << answerWith({{"action", QStringLiteral("toDetermine")}}) << "action";
        // Urgencies are matched exactly, with no change of case and no trimming, unlike the free
        // texts, which are trimmed.
        QTest::addRow("capitalised urgency")
            << answerWith({{"urgency", QStringLiteral("Today")}}) << "urgency";
        QTest::addRow("urgency with a leading space")
            << answerWith({{"urgency", QStringLiteral(" today")}}) << "urgency";
        QTest::addRow("urgency as its number") << answerWith({{"urgency", QStringLiteral("0")}}) << "urgency";
        QTest::addRow("blank summary") << answerWith({{"summary", QStringLiteral("  \n\t ")}}) << "summary";
        // Three fields are invalid and the error names the action, so it is checked before the
        // urgency and the summary. Changing the order of the checks changes the error reported.
        QTest::addRow("first failing field wins") << answerWith({{"action", QStringLiteral("x")},
                                                                 {"urgency", QStringLiteral("x")},
                                                                 {"summary", QStringLiteral("")}})
                                                  << "action";
    }
    void parse_rejectsUnusableAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, field);
        const auto expected =
            field.isEmpty() ? FlowAnalysisError::notJSON() : FlowAnalysisError::invalidField(field);
        // QFAIL returns from the test, so an accepted answer cannot pass unnoticed. An exception
        // of another type is not caught here, and QtTest counts it as a failure.
        try {
            FlowAnalysisParser::parse(answer, kBody);
            QFAIL("the answer was accepted");
        } catch (const FlowAnalysisError& e) {
            QCOMPARE(e, expected);
        }
    }

    void error_descriptionsNameTheField()
    {
        QCOMPARE(FlowAnalysisError::invalidField(QStringLiteral("urgency")).description(),
                 QStringLiteral("Réponse de l'IA invalide (champ « urgency »)."));
        QCOMPARE(FlowAnalysisError::notJSON().description(),
                 QStringLiteral("Réponse de l'IA illisible (JSON attendu)."));
    }

    // 7 becomes 1.0 and -2 becomes 0.0: a number out of range is moved to the nearest end and does
    // not cause a refusal. Null and missing give no value at all, which is different from 0.
    void parse_clampsConfidence_data()
    {
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addRow("above one") << QJsonValue(7) << std::optional(1.0);
        QTest::addRow("below zero") << QJsonValue(-2) << std::optional(0.0);
        QTest::addRow("inside") << QJsonValue(0.35) << std::optional(0.35);
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << std::optional<double>();
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << std::optional<double>();
    }
    void parse_clampsConfidence()
    {
        QFETCH(QJsonValue, given);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(FlowAnalysisParser::parse(answerWith({{"confidence", given}}), kBody).confidence, expected);
    }

    void parse_cutsLongTextsInCharacters()
    {
        // Decomposed accents: a cut in code units would keep half as many characters.
        const FlowAnalysis a = FlowAnalysisParser::parse(
            answerWith({{"summary",
                         QString(QStringLiteral("  ") + repeated(kDecomposedE, 500) + QStringLiteral("\n"))},
                        {"reason", repeated(kDecomposedE, 400)},
                        {"missing_info", repeated(QStringLiteral("m"), 250)},
                        {"uncertainty", QString(QStringLiteral("  ") + repeated(kDecomposedE, 400))},
                        {"reason_quote", QStringLiteral("absent")}}),
            kBody);
        // 2 spaces and 500 accented letters went in. Trimming comes before cutting, so 300 letters
        // are left; cutting first would keep 298. A letter is two code units here, so a cut at 300
        // code units would leave 150. The missing information has a lower limit and keeps 200 of
        // its 250.
        QCOMPARE(a.summary, repeated(kDecomposedE, 300));
        QCOMPARE(a.reason.explanation, repeated(kDecomposedE, 300));
        QCOMPARE(a.missingInfo, std::optional(repeated(QStringLiteral("m"), 200)));
        // The model's doubt is cut like the rest; the parser's own note still follows it whole.
        QCOMPARE(a.uncertainty,
                 std::optional(
                     repeated(kDecomposedE, 300) +
                     QStringLiteral(" Citation de l'IA introuvable dans le message : raison à vérifier.")));
    }

    void parse_blankOptionalTextsBecomeAbsent()
    {
        const FlowAnalysis a = FlowAnalysisParser::parse(answerWith({{"missing_info", QStringLiteral(" \n")},
                                                                     {"uncertainty", QStringLiteral("\t")},
                                                                     {"reason", QStringLiteral("  ")}}),
                                                         kBody);
        QCOMPARE(a.missingInfo, std::nullopt);
        QCOMPARE(a.uncertainty, std::nullopt);
        // The reason is a required key but its text may be blank: it gives an empty explanation,
        // where a blank summary makes the parse fail.
        QCOMPARE(a.reason.explanation, QString());
    }

    // The comparison ignores letter case, treats repeated spaces, line breaks and no-break spaces
    // like one space, and equates the two apostrophes and the two ways to encode an accent. The
    // words themselves still have to follow each other as in the message.
    void contains_matchesLikeAReaderWould_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<bool>("found");
        QTest::addRow("letter case") << kBody << QStringLiteral("LE SERVEUR est en panne") << true;
        QTest::addRow("line break in the body") << kBody << QStringLiteral("ce matin. Merci") << true;
        QTest::addRow("repeated spaces") << kBody << QStringLiteral("avant vendredi") << true;
        QTest::addRow("no-break space") << kBody << QStringLiteral("avant\u00a0vendredi 17\u202fh") << true;
        QTest::addRow("typographic against straight apostrophe")
            << kBody << QStringLiteral("merci d'intervenir") << true;
        QTest::addRow("straight against typographic apostrophe")
            << QStringLiteral("l'équipe") << QStringLiteral("l’équipe") << true;
        QTest::addRow("precomposed against decomposed")
            << QStringLiteral("la facture est réglée") << QStringLiteral("re\u0301gle\u0301e") << true;
        QTest::addRow("decomposed against precomposed")
            << QStringLiteral("re\u0301gle\u0301e hier") << QStringLiteral("réglée") << true;
        QTest::addRow("not in the message") << kBody << QStringLiteral("avant lundi") << false;
        // In code units "cafe" is the start of the body, but its last letter belongs to an
        // accented character. A match has to end between two characters, so "café" does not count
        // as "cafe".
        QTest::addRow("only part of an accented character")
            << QStringLiteral("cafe\u0301 offert") << QStringLiteral("cafe") << false;
    }
    void contains_matchesLikeAReaderWould()
    {
        QFETCH(QString, body);
        QFETCH(QString, quote);
        QFETCH(bool, found);
        QCOMPARE(FlowAnalysisParser::contains(body, quote), found);
    }

    void parse_keepsAReasonQuoteFoundInTheMessage()
    {
        const FlowAnalysis a = FlowAnalysisParser::parse(
            answerWith({{"reason_quote", QStringLiteral("  le serveur est en panne\n")}}), kBody);
        // The quotation is kept as the model wrote it, only trimmed: it starts with a small
        // letter, although the message has "Le".
        QCOMPARE(a.reason.sourceQuote, QStringLiteral("le serveur est en panne"));
        QCOMPARE(a.uncertainty, std::nullopt);
    }

    void parse_dropsAReasonQuoteNotInTheMessage_data()
    {
        QTest::addColumn<QJsonValue>("modelDoubt");
        QTest::addColumn<QString>("uncertainty");
        const QString note =
            QStringLiteral("Citation de l'IA introuvable dans le message : raison à vérifier.");
        // The model's doubt is trimmed and the note joined to it by one space; without a doubt the
        // note stands alone, with no leading space.
        QTest::addRow("model had no doubt") << QJsonValue(QJsonValue::Null) << note;
        QTest::addRow("model's doubt first")
            << QJsonValue(QStringLiteral(" Date floue. ")) << QString(QStringLiteral("Date floue. ") + note);
    }
    void parse_dropsAReasonQuoteNotInTheMessage()
    {
        QFETCH(QJsonValue, modelDoubt);
        QFETCH(QString, uncertainty);
        const FlowAnalysis a = FlowAnalysisParser::parse(
            answerWith({{"reason_quote", QStringLiteral("le client menace de partir")},
                        {"uncertainty", modelDoubt}}),
            kBody);
        QCOMPARE(a.reason.sourceQuote, QString());
        QCOMPARE(a.reason.explanation, QStringLiteral("Panne en cours."));
        QCOMPARE(a.uncertainty, std::optional(uncertainty));
    }

    // A deadline is kept only when its quotation is found in the message. Otherwise it is dropped
    // and the uncertainty says so, with the label the model gave.
    void parse_keepsADeadlineOnlyWithItsQuotation_data()
    {
        QTest::addColumn<QJsonValue>("deadline");
        QTest::addColumn<QJsonValue>("quote");
        QTest::addColumn<std::optional<Deadline>>("expected");
        QTest::addColumn<std::optional<QString>>("uncertainty");

        const QString label = QStringLiteral("vendredi 17 h");
        // The quotation is stored trimmed, with the single space the model used and not the three
        // of the message.
        QTest::addRow("quotation found")
            << QJsonValue(label) << QJsonValue(QStringLiteral(" avant vendredi 17 h "))
            << std::optional(Deadline{label, QStringLiteral("avant vendredi 17 h")})
            << std::optional<QString>();
        QTest::addRow("no quotation")
            << QJsonValue(label) << QJsonValue(QStringLiteral("")) << std::optional<Deadline>()
            << std::optional(
                   QStringLiteral("Échéance « vendredi 17 h » non retrouvée dans le message : ignorée."));
        QTest::addRow("quotation not in the message")
            << QJsonValue(label) << QJsonValue(QStringLiteral("avant lundi")) << std::optional<Deadline>()
            << std::optional(
                   QStringLiteral("Échéance « vendredi 17 h » non retrouvée dans le message : ignorée."));
        // Without a deadline there is nothing to prove: a quotation that is in the message neither
        // creates one nor adds a note.
        QTest::addRow("blank deadline, quotation ignored")
            << QJsonValue(QStringLiteral(" ")) << QJsonValue(QStringLiteral("avant vendredi"))
            << std::optional<Deadline>() << std::optional<QString>();
        // One text has two limits: the label of a kept deadline is cut to 80 characters, the one
        // quoted in a note to 60. An accented letter counts as one, so 80 of them are 160 code
        // units here.
        QTest::addRow("long deadline: label of 80")
            << QJsonValue(repeated(kDecomposedE, 100)) << QJsonValue(QStringLiteral("vendredi"))
            << std::optional(Deadline{repeated(kDecomposedE, 80), QStringLiteral("vendredi")})
            << std::optional<QString>();
        QTest::addRow("long deadline dropped: note quotes 60")
            << QJsonValue(repeated(kDecomposedE, 100)) << QJsonValue(QJsonValue::Null)
            << std::optional<Deadline>()
            << std::optional(QString(QStringLiteral("Échéance « ") + repeated(kDecomposedE, 60) +
                                     QStringLiteral(" » non retrouvée dans le message : ignorée.")));
    }
    void parse_keepsADeadlineOnlyWithItsQuotation()
    {
        QFETCH(QJsonValue, deadline);
        QFETCH(QJsonValue, quote);
        QFETCH(std::optional<Deadline>, expected);
        QFETCH(std::optional<QString>, uncertainty);
        const FlowAnalysis a =
            FlowAnalysisParser::parse(answerWith({{"deadline", deadline}, {"deadline_quote", quote}}), kBody);
        QCOMPARE(a.deadline, expected);
        QCOMPARE(a.uncertainty, uncertainty);
    }

    // A quotation is checked whole against the message, then kept to its first 300 characters, the
    // deadline's as the reason's.
    void parse_cutsLongQuotationsFoundInTheMessage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addRow("reason") << QStringLiteral("reason_quote");
        QTest::addRow("deadline") << QStringLiteral("deadline_quote");
    }
    void parse_cutsLongQuotationsFoundInTheMessage()
    {
        QFETCH(QString, key);
        // The quotation's 4000 letters and " fin" match only the end of this run of 5000, so the
        // match starts at the 1001st letter. A search that gave up at its first partial match
        // would miss it.
        const QString body = QStringLiteral("Avant ") + repeated(kDecomposedE, 5000) + QStringLiteral(" fin");
        QJsonObject o = validObject();
        // Needed in the deadline row, because a quotation is ignored when the deadline is blank.
        // In the reason row this deadline has no quotation and only adds a note, which is not
        // checked.
        o.insert(QStringLiteral("deadline"), QStringLiteral("bientôt"));
        o.insert(key, QString(repeated(kDecomposedE, 4000) + QStringLiteral(" fin")));
        const FlowAnalysis a = FlowAnalysisParser::parse(
            QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), body);
        const QString kept = repeated(kDecomposedE, 300);
        if (key == QLatin1String("reason_quote")) {
            QCOMPARE(a.reason.sourceQuote, kept);
        } else {
            QVERIFY(a.deadline);
            QCOMPARE(a.deadline->sourceQuote, kept);
        }
    }

    // The order is fixed: the model's doubt, the note on the reason, then the one on the deadline,
    // with one space between them. The deadline's quotation stays blank from validObject(), which
    // is enough for the deadline to be dropped.
    void parse_notesFollowTheModelsDoubtInOrder()
    {
        const FlowAnalysis a =
            FlowAnalysisParser::parse(answerWith({{"uncertainty", QStringLiteral("Doute.")},
                                                  {"reason_quote", QStringLiteral("absent")},
                                                  {"deadline", QStringLiteral("lundi")}}),
                                      kBody);
        QCOMPARE(a.uncertainty,
                 std::optional(QStringLiteral(
                     "Doute. Citation de l'IA introuvable dans le message : raison à "
                     "vérifier. Échéance « lundi » non retrouvée dans le message : ignorée.")));
    }
};

// Only text and JSON are handled, so a core application object is enough.
QTEST_GUILESS_MAIN(TestFlowAnalysisParser)
#include "tst_FlowAnalysisParser.moc"
