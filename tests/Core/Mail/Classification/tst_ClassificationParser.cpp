/*
 * Pins down how the text of a model's answer becomes a MailClassification, or which
 * ClassificationError is thrown instead. One valid answer and its expected result serve as the
 * base; each row changes a detail of the text and, where it is accepted, the same detail of the
 * result. The first table covers accepted answers and their clean-up, the second covers refusals
 * and, where several faults meet, which one is reported. The remaining slots check the choice
 * between names that fold alike, the error texts and the priority scale.
 */
#include "Core/Mail/MailClassification.h"
#include "support/ErrorOf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Corvelle;

// Makes the type known to Qt's meta-type system, through which the test table stores a column and
// QFETCH reads it back.
Q_DECLARE_METATYPE(MailClassification)

namespace {

// "Réunions" and "Reunions" differ by the accent alone and their order matters: the rows below
// expect the accented name because it comes first. Swapping them breaks those rows.
const QStringList kAllowed{QStringLiteral("Factures"), QStringLiteral("Réunions"), QStringLiteral("Clients"),
                           QStringLiteral("Reunions")};

// A valid answer with `changes` applied and the keys of `removed` left out.
QString answer(const QJsonObject& changes = {}, const QStringList& removed = {})
{
    // These values and those of expected() describe the same answer, so a change to one has to be
    // made in the other.
    QJsonObject o{{QStringLiteral("category"), QStringLiteral("Factures")},
                  {QStringLiteral("priority"), QStringLiteral("high")},
                  {QStringLiteral("confidence"), 0.75},
                  {QStringLiteral("language"), QStringLiteral("fr")},
                  {QStringLiteral("summary"), QStringLiteral("Facture de mars à régler.")},
                  {QStringLiteral("action_required"), true},
                  {QStringLiteral("suggested_action"), QStringLiteral("Payer avant vendredi.")}};
    // Changes go in before the removals, so a key named in both ends up absent.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        o.insert(it.key(), it.value());
    for (const QString& key : removed)
        o.remove(key);
    // QJsonObject sorts its keys, so the text does not follow the order written above; a row that
    // depends on the raw spelling has to write its JSON by hand.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

MailClassification expected()
{
    // The values are given by position, so they must follow the order in which MailClassification
    // declares its members.
    return {QStringLiteral("Factures"),
            MailPriority::high,
            0.75,
            QStringLiteral("fr"),
            QStringLiteral("Facture de mars à régler."),
            true,
            QStringLiteral("Payer avant vendredi.")};
}

// `n` characters, each a letter and a combining accent (two code units per character).
QString decomposed(int n)
{
    QString text;
    // The letters run from a to z and start again at i = 26. A text of 1000 characters therefore
    // has 2000 code units, which exposes a limit that counts QChar instead of characters.
    for (int i = 0; i < n; ++i)
        text += QChar(u'a' + i % 26) + QStringLiteral("\u0301");
    return text;
}

} // namespace

class TestClassificationParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_readsTheObjectAndNormalisesItsFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MailClassification>("result");
        // Starts from a fresh expected() and applies one change, so a row names just what differs
        // while the comparison still covers the untouched fields. The parameter is auto because
        // each lambda passed in has its own type.
        const auto with = [](auto change) {
            MailClassification c = expected();
            change(c);
            return c;
        };
        QTest::addRow("plain object") << answer() << expected();
        // The prose and the fence on both sides have to be skipped before the JSON is read; the
        // object inside is the same as in the row above.
        QTest::addRow("prose and a code fence around it")
            << QStringLiteral("Voici le résultat :\n```json\n") + answer() +
                   QStringLiteral("\n```\nBonne journée.")
            << expected();
        // Outer white space, case and accents are ignored when the category is looked up, and the
        // result takes the spelling of the allowed list, not that of the answer.
        QTest::addRow("category in capitals without accent, spaces and a line break")
            << answer({{QStringLiteral("category"), QStringLiteral("  REUNIONS\n")}})
            << with([](auto& c) { c.category = QStringLiteral("Réunions"); });
        QTest::addRow("category with a decomposed accent")
            << answer({{QStringLiteral("category"), QStringLiteral("re\u0301unions")}})
            << with([](auto& c) { c.category = QStringLiteral("Réunions"); });
        // The parser has to ignore case itself, since MailPriorities::fromRawValue does not accept
        // "High", as the last slot shows.
        QTest::addRow("priority in capitals")
            << answer({{QStringLiteral("priority"), QStringLiteral("URGENT")}})
            << with([](auto& c) { c.priority = MailPriority::urgent; });
        // Both ends of the range are valid: this row takes 0, the next one 1.
        QTest::addRow("confidence 0")
            << answer({{QStringLiteral("confidence"), 0}}) << with([](auto& c) { c.confidence = 0; });
        // The JSON is written out so that the number surely stands as a bare 1, without a
        // fraction.
        QTest::addRow("confidence as the integer 1")
            << QStringLiteral(R"({"category":"Factures","priority":"high","confidence":1,"language":"fr",)"
                              R"("summary":"Facture de mars à régler.","action_required":true,)"
                              R"("suggested_action":"Payer avant vendredi."})")
            << with([](auto& c) { c.confidence = 1.0; });
        // Trimming comes before the length check, so the three outer characters do not push the
        // summary over its limit of 1000. The accents do not count on their own either, or the
        // length would be 2000.
        QTest::addRow("summary of exactly 1000 characters, trimmed")
            << answer({{QStringLiteral("summary"),
                        QString(QStringLiteral(" \n") + decomposed(1000) + QStringLiteral("\t"))}})
            << with([](auto& c) { c.summary = decomposed(1000); });
        QTest::addRow("language in capitals, trimmed")
            << answer({{QStringLiteral("language"), QStringLiteral(" EN ")}})
            << with([](auto& c) { c.language = QStringLiteral("en"); });
        // The whole code is put in lower case, the region included.
        QTest::addRow("regional language code of five characters")
            << answer({{QStringLiteral("language"), QStringLiteral("pt-BR")}})
            << with([](auto& c) { c.language = QStringLiteral("pt-br"); });
        // Twelve characters is the longest language accepted; the row with thirteen is in the
        // table of refusals.
        QTest::addRow("language of twelve characters")
            << answer({{QStringLiteral("language"), QStringLiteral("zh-hant-twxx")}})
            << with([](auto& c) { c.language = QStringLiteral("zh-hant-twxx"); });
        // This field is optional: leaving it out and sending null both give an empty text. A value
        // of another type, such as the number 2, is refused further down.
        QTest::addRow("suggested action absent") << answer({}, {QStringLiteral("suggested_action")})
                                                 << with([](auto& c) { c.suggestedAction.clear(); });
        QTest::addRow("suggested action null")
            << answer({{QStringLiteral("suggested_action"), QJsonValue::Null}})
            << with([](auto& c) { c.suggestedAction.clear(); });
        // An overlong action is shortened, whereas an overlong summary is refused. The leading
        // spaces go first, and the cut counts whole characters, so the 300 that remain fill 600
        // code units and no letter loses its accent.
        QTest::addRow("suggested action of 400 characters is cut to 300")
            << answer({{QStringLiteral("suggested_action"), QString(QStringLiteral("  ") + decomposed(400))}})
            << with([](auto& c) { c.suggestedAction = decomposed(300); });
        // Keys that the parser does not know are ignored, whatever they hold.
        QTest::addRow("no action required, other keys ignored")
            << answer({{QStringLiteral("action_required"), false}, {QStringLiteral("extra"), 3}})
            << with([](auto& c) { c.actionRequired = false; });
    }
    void parse_readsTheObjectAndNormalisesItsFields()
    {
        QFETCH(QString, text);
        QFETCH(MailClassification, result);
        QCOMPARE(ClassificationParser::parse(text, kAllowed), result);
    }

    void parse_rejectsAtTheFirstFailingCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<ClassificationError>("error");
        const ClassificationError notJSON = ClassificationError::notJSON();
        // Names the JSON key that an invalidField error is expected to carry, so a row checks
        // which field was blamed and not just that parsing failed.
        const auto field = [](const char* key) {
            return ClassificationError::invalidField(QString::fromLatin1(key));
        };

        QTest::addRow("prose only") << QStringLiteral("Je ne sais pas.") << kAllowed << notJSON;
        // The last closing brace lies before the first opening one, so a cut between them has no
        // valid length and the case must be turned away first.
        QTest::addRow("only closing brace before the opening one")
            << QStringLiteral("} puis {") << kAllowed << notJSON;
        // Neither object is picked. A cut from the first opening brace to the last closing one
        // holds both, and that is not a single JSON value.
        QTest::addRow("two objects in a row")
            << answer() + QStringLiteral("\n") + answer() << kAllowed << notJSON;
        // A required key that is absent, null or of the wrong type counts as an unusable answer,
        // notJSON. The error invalidField is kept for values of the right type that break a rule.
        QTest::addRow("missing action_required")
            << answer({}, {QStringLiteral("action_required")}) << kAllowed << notJSON;
        QTest::addRow("null summary")
            << answer({{QStringLiteral("summary"), QJsonValue::Null}}) << kAllowed << notJSON;
        QTest::addRow("confidence as text")
            << answer({{QStringLiteral("confidence"), QStringLiteral("0.5")}}) << kAllowed << notJSON;
        QTest::addRow("suggested action of another type")
            << answer({{QStringLiteral("suggested_action"), 2}}) << kAllowed << notJSON;
        // The comma before the closing brace makes the text invalid JSON, so the unknown category
        // inside it is not looked at.
        QTest::addRow("not JSON beats an unknown category")
            << QStringLiteral(R"({"category":"Inconnue",})") << kAllowed << notJSON;

        // The error carries a trimmed and shortened name: the space goes, then 80 letters are cut
        // to 60. Cutting first would leave the space and 59 letters.
        const QString longName = QString(80, QLatin1Char('x'));
        QTest::addRow("unknown category of 80 characters")
            << answer({{QStringLiteral("category"), QString(QStringLiteral(" ") + longName)}}) << kAllowed
            << ClassificationError::unknownCategory(QString(60, QLatin1Char('x')));
        // With nothing allowed, even the category of the valid answer is unknown.
        QTest::addRow("empty allowed list")
            << answer() << QStringList() << ClassificationError::unknownCategory(QStringLiteral("Factures"));
        // Both fields are wrong; the expected error shows that the category is checked before the
        // priority.
        QTest::addRow("unknown category and bad priority report the category")
            << answer({{QStringLiteral("category"), QStringLiteral("Divers")},
                       {QStringLiteral("priority"), QStringLiteral("haute")}})
            << kAllowed << ClassificationError::unknownCategory(QStringLiteral("Divers"));

        // The priority ignores case but is not trimmed, unlike the category, the summary and the
        // language.
        QTest::addRow("priority with a leading space")
            << answer({{QStringLiteral("priority"), QStringLiteral(" high")}}) << kAllowed
            << field("priority");
        QTest::addRow("priority outside the scale")
            << answer({{QStringLiteral("priority"), QStringLiteral("critical")}}) << kAllowed
            << field("priority");
        // Just past the accepted ends, 1.01 and -0.01 are refused and not pulled back to 1 and 0.
        QTest::addRow("confidence above 1")
            << answer({{QStringLiteral("confidence"), 1.01}}) << kAllowed << field("confidence");
        QTest::addRow("negative confidence")
            << answer({{QStringLiteral("confidence"), -0.01}}) << kAllowed << field("confidence");
        // One character more than the accepted limit, and the answer is refused instead of being
        // cut.
        QTest::addRow("summary of 1001 characters")
            << answer({{QStringLiteral("summary"), decomposed(1001)}}) << kAllowed << field("summary");
        // The no-break space counts as white space as well, so trimming leaves nothing and an
        // empty summary is invalid.
        QTest::addRow("summary of white space only")
            << answer({{QStringLiteral("summary"), QStringLiteral(" \n\t\u00A0")}}) << kAllowed
            << field("summary");
        // Two empty fields, one error: the summary is checked before the language.
        QTest::addRow("bad summary and bad language report the summary")
            << answer({{QStringLiteral("summary"), QString()}, {QStringLiteral("language"), QString()}})
            << kAllowed << field("summary");
        // The length is taken after trimming. Three characters shrink to one, which is below the
        // two letters of a code such as "fr".
        QTest::addRow("one-letter language")
            << answer({{QStringLiteral("language"), QStringLiteral(" f ")}}) << kAllowed << field("language");
        QTest::addRow("13-character language")
            << answer({{QStringLiteral("language"), QStringLiteral("abcdefghijklm")}}) << kAllowed
            << field("language");
    }
    void parse_rejectsAtTheFirstFailingCheck()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, allowed);
        QFETCH(ClassificationError, error);
        // The result of parse is dropped, as the thrown error is what counts. Comparing the whole
        // error checks its kind together with the field or category it names.
        QCOMPARE(Testing::errorOf<ClassificationError>([&] { ClassificationParser::parse(text, allowed); }),
                 error);
    }

    void parse_returnsTheFirstAllowedNameThatMatches()
    {
        // "Réunions" and "Reunions" fold alike: the first in the list wins.
        const auto c = ClassificationParser::parse(
            answer({{QStringLiteral("category"), QStringLiteral("reunions")}}), kAllowed);
        QCOMPARE(c.category, QStringLiteral("Réunions"));
    }

    void errors_describeTheRejection()
    {
        // The category comes from the model and may contain "%1"; it has to appear in the message
        // unchanged.
        QCOMPARE(ClassificationError::unknownCategory(QStringLiteral("Divers %1")).description(),
                 QStringLiteral(
                     "L'IA a proposé une catégorie qui n'existe pas (« Divers %1 »). Résultat rejeté."));
        QCOMPARE(ClassificationError::invalidField(QStringLiteral("confidence")).description(),
                 QStringLiteral("Résultat de l'IA invalide (champ « confidence »). Résultat rejeté."));
        QCOMPARE(
            ClassificationError::notJSON().description(),
            QStringLiteral("L'IA n'a pas renvoyé un résultat exploitable. Réessayez, ou changez de modèle."));
    }

    void priority_rawValuesAndNamesInOrder()
    {
        QStringList raw;
        QStringList names;
        // Walks the scale once and collects both spellings, so the two lists below also fix the
        // order of allCases(), from low to urgent.
        for (MailPriority p : MailPriorities::allCases()) {
            raw.append(MailPriorities::rawValue(p));
            names.append(MailPriorities::displayName(p));
            // Reading the raw value back must give the same priority. The right side is wrapped in
            // std::optional because QCOMPARE wants both sides of one type.
            QCOMPARE(MailPriorities::fromRawValue(raw.last()), std::optional(p));
        }
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // between macro arguments.
        QCOMPARE(raw, (QStringList{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                                   QStringLiteral("urgent")}));
        QCOMPARE(names, (QStringList{QStringLiteral("Basse"), QStringLiteral("Normale"),
                                     QStringLiteral("Haute"), QStringLiteral("Urgente")}));
        // The lookup is exact: "high" is a raw value, "High" gives no priority.
        QCOMPARE(MailPriorities::fromRawValue(QStringLiteral("High")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestClassificationParser)
#include "tst_ClassificationParser.moc"
