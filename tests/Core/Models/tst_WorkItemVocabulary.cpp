/*
 * Checks the small value types that describe a work item: their identifiers, JSON forms, French
 * labels, ordering and equality. The enumerations are walked through allCases(), whose order the
 * tests fix, and values are sent through id and fromId or toJson and fromJson to see that they
 * come back unchanged. Bad input has two outcomes: fromId gives no value, while fromJson throws
 * Json::DecodeError. The last tests cover the records for reason, deadline, dossier and processing
 * status.
 */
#include "Core/Models/WorkItemVocabulary.h"
#include "Core/Support/Json.h"

#include <QJsonArray>
#include <QtTest>
#include <algorithm>

using namespace Corvelle;

// Qt Test finds the private slots through the meta-object and calls them one after another. The
// slots share no fields, so each can be run alone from the command line.
class TestWorkItemVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void natureAndAction_identifiersRoundTripThroughJson()
    {
        // Looping over allCases() brings a newly listed value into the round trip without a change
        // here. A duplicate identifier would show up too, since fromId could return only one of
        // the two values.
        for (MailNature n : MailNatures::allCases()) {
            QCOMPARE(MailNatures::fromId(MailNatures::id(n)), n);
            QCOMPARE(MailNatures::fromJson(MailNatures::toJson(n)), n);
        }
        for (ExpectedAction a : ExpectedActions::allCases()) {
            QCOMPARE(ExpectedActions::fromId(ExpectedActions::id(a)), a);
            QCOMPARE(ExpectedActions::fromJson(ExpectedActions::toJson(a)), a);
        }
        // Urgency goes through JSON as an integer, unlike the two text-based enumerations above;
        // its fromId is tested with the sort order.
        for (Urgency u : Urgencies::allCases())
            QCOMPARE(Urgencies::fromJson(Urgencies::toJson(u)), u);
    }

    void identifiers_inDeclarationOrder()
    {
        QStringList natures;
        for (MailNature n : MailNatures::allCases())
            natures << MailNatures::id(n);
        // Pins both the spelling and the order. Renaming an identifier would keep the round trip
        // passing but leave JSON written earlier unreadable, and this comparison is what catches
        // it. The parentheses around the braces keep the commas from splitting the macro's
        // arguments.
        QCOMPARE(natures, QStringList({QStringLiteral("clientRequest"), QStringLiteral("incident"),
                                       QStringLiteral("invoice"), QStringLiteral("document"),
                                       QStringLiteral("appointment"), QStringLiteral("notification"),
                                       QStringLiteral("advertising"), QStringLiteral("administrative"),
                                       QStringLiteral("unclassified")}));
        QStringList actions;
        for (ExpectedAction a : ExpectedActions::allCases())
            actions << ExpectedActions::id(a);
        QCOMPARE(actions,
                 QStringList({QStringLiteral("reply"), QStringLiteral("verify"), QStringLiteral("call"),
                              QStringLiteral("delegate"), QStringLiteral("wait"), QStringLiteral("none"),
                              QStringLiteral("toDetermine")}));
    }

    void unknownIdentifiers_giveNoValue_data()
    {
        QTest::addColumn<QString>("text");
        // Matching is exact: no change of case and no trimming, as the padded row shows.
        QTest::addRow("capitalised") << QStringLiteral("Invoice");
        QTest::addRow("empty") << QString();
        QTest::addRow("padded") << QStringLiteral(" reply");
        // Belongs to neither vocabulary, so both lookups must refuse it.
        QTest::addRow("other word") << QStringLiteral("urgent");
    }
    void unknownIdentifiers_giveNoValue()
    {
        QFETCH(QString, text);
        QVERIFY(!MailNatures::fromId(text));
        QVERIFY(!ExpectedActions::fromId(text));
        // The QString converts implicitly to a string QJsonValue, so the type is right and it is
        // the content that gets refused.
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, MailNatures::fromJson(text));
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, ExpectedActions::fromJson(text));
    }

    void urgency_decodesOnlyIntegersZeroToThree_data()
    {
        // The column holds a QJsonValue rather than an int so that fractions, strings and null can
        // go through the same decoder.
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<int>("expected"); // -1: fails
        QTest::addRow("0") << QJsonValue(0) << 0;
        QTest::addRow("3") << QJsonValue(3) << 3;
        // First value past the end: the identifiers run from 0 to 3.
        QTest::addRow("4") << QJsonValue(4) << -1;
        QTest::addRow("-1") << QJsonValue(-1) << -1;
        QTest::addRow("7") << QJsonValue(7) << -1;
        // Must fail rather than be cut down to 1, which is a valid urgency.
        QTest::addRow("fraction") << QJsonValue(1.5) << -1;
        // The text "1" is not converted to the number 1; the JSON type has to be numeric.
        QTest::addRow("string") << QJsonValue(QStringLiteral("1")) << -1;
        // A default-built QJsonValue is JSON null, which must not be read as 0, the most urgent
        // value.
        QTest::addRow("null") << QJsonValue() << -1;
    }
    void urgency_decodesOnlyIntegersZeroToThree()
    {
        QFETCH(QJsonValue, json);
        QFETCH(int, expected);
        // A negative expectation marks a row that must throw. No valid identifier is negative, so
        // the marker cannot clash with a real result.
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Urgencies::fromJson(json));
        } else {
            QCOMPARE(Urgencies::id(Urgencies::fromJson(json)), expected);
        }
    }

    void urgency_sortsMostUrgentFirst()
    {
        // The most urgent value is the smallest, so a plain ascending sort puts it first.
        // Reordering the enumerators would change both this order and the stored integers.
        QVERIFY(Urgency::now < Urgency::today);
        QVERIFY(Urgency::today < Urgency::planned);
        QVERIFY(Urgency::planned < Urgency::unspecified);
        QList<Urgency> list{Urgency::unspecified, Urgency::today, Urgency::now, Urgency::planned};
        std::sort(list.begin(), list.end());
        // Sorting unspecified, today, now, planned gives now, today, planned, unspecified, which
        // is also the order of allCases().
        QCOMPARE(list, Urgencies::allCases());
        // The negation tests whether a value is present, not what it is, so identifier 0 would
        // still count as found.
        QVERIFY(!Urgencies::fromId(4));
        QVERIFY(!Urgencies::fromId(-1));
    }

    void labels_areTheFrenchTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // Listed in the order of MailNatures::allCases(), because the loop pairs the two lists by
        // index.
        const QStringList natures{
            QStringLiteral("Demande client"), QStringLiteral("Incident"),      QStringLiteral("Facture"),
            QStringLiteral("Document"),       QStringLiteral("Rendez-vous"),   QStringLiteral("Notification"),
            QStringLiteral("Publicité"),      QStringLiteral("Administratif"), QStringLiteral("Non classé")};
        // The bound comes from the expected texts, so allCases() must have at least as many
        // entries: QList::at needs an index in range. The index also goes into the row name, since
        // Qt Test identifies rows by name.
        for (int i = 0; i < natures.size(); ++i)
            QTest::addRow("nature %d", i)
                << MailNatures::label(MailNatures::allCases().at(i)) << natures.at(i);
        const QStringList actions{QStringLiteral("Répondre"),    QStringLiteral("Vérifier"),
                                  QStringLiteral("Appeler"),     QStringLiteral("Déléguer"),
                                  QStringLiteral("Attendre"),    QStringLiteral("Aucune"),
                                  QStringLiteral("À déterminer")};
        for (int i = 0; i < actions.size(); ++i)
            QTest::addRow("action %d", i)
                << ExpectedActions::label(ExpectedActions::allCases().at(i)) << actions.at(i);
        const QStringList urgencies{QStringLiteral("À examiner maintenant"), QStringLiteral("Aujourd'hui"),
                                    QStringLiteral("Planifié"), QStringLiteral("Non indiquée")};
        for (int i = 0; i < urgencies.size(); ++i)
            QTest::addRow("urgency %d", i)
                << Urgencies::label(Urgencies::allCases().at(i)) << urgencies.at(i);
        // WorkStates appears in these tests only through its labels, so this list is also what
        // holds its order in place.
        const QStringList states{QStringLiteral("À décider"), QStringLiteral("Brouillon prêt"),
                                 QStringLiteral("En attente"), QStringLiteral("Traité")};
        for (int i = 0; i < states.size(); ++i)
            QTest::addRow("state %d", i) << WorkStates::label(WorkStates::allCases().at(i)) << states.at(i);
    }
    void labels_areTheFrenchTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }

    void reasonAndDeadline_roundTripAndRequireBothKeys()
    {
        const UrgencyReason reason{QStringLiteral("Échéance demain"), QStringLiteral("avant jeudi")};
        QCOMPARE(UrgencyReason::fromJson(reason.toJson()), reason);
        // The quote is empty but its key is still written, which is why the deadline survives the
        // round trip although both keys are required.
        const Deadline deadline{QStringLiteral("jeudi 12"), QString()};
        QCOMPARE(Deadline::fromJson(deadline.toJson()), deadline);

        // The explanation is there but the quote is missing, and a missing key is an error rather
        // than an empty text.
        QVERIFY_THROWS_EXCEPTION(
            Json::DecodeError,
            UrgencyReason::fromJson(QJsonObject{{QStringLiteral("explanation"), QStringLiteral("x")}}));
        // Both keys are present, but the quote is the number 3, which is not turned into text.
        QVERIFY_THROWS_EXCEPTION(
            Json::DecodeError, Deadline::fromJson(QJsonObject{{QStringLiteral("label"), QStringLiteral("x")},
                                                              {QStringLiteral("sourceQuote"), 3}}));
        // An array is not an object, so decoding fails before any key matters.
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Deadline::fromJson(QJsonArray()));
    }

    void dossier_ambiguousOnlyWithTwoCandidatesAndNoneConfirmed_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("ambiguous");
        const QStringList two{QStringLiteral("Dupont"), QStringLiteral("Martin")};
        // No candidate at all is not ambiguous, and therefore counts as resolved.
        QTest::addRow("none") << QStringList() << false << false;
        QTest::addRow("one") << QStringList{QStringLiteral("Dupont")} << false << false;
        QTest::addRow("two") << two << false << true;
        // Confirming one candidate settles the matter even though both stay in the list.
        QTest::addRow("two, one confirmed") << two << true << false;
    }
    void dossier_ambiguousOnlyWithTwoCandidatesAndNoneConfirmed()
    {
        QFETCH(QStringList, candidates);
        QFETCH(bool, confirmed);
        QFETCH(bool, ambiguous);
        DossierProposal dossier{candidates, std::nullopt};
        // first() needs a non-empty list, so a row may set confirmed only if it has candidates.
        if (confirmed)
            dossier.confirmed = candidates.first();
        QCOMPARE(dossier.isAmbiguous(), ambiguous);
        // Resolved is the exact opposite of ambiguous, so it does not imply that a dossier was
        // confirmed.
        QCOMPARE(dossier.isResolved(), !ambiguous);
    }

    void processingStatus_failedComparesItsReason()
    {
        QVERIFY(ProcessingStatus::failed(QStringLiteral("a")) !=
                ProcessingStatus::failed(QStringLiteral("b")));
        QVERIFY(ProcessingStatus::failed(QStringLiteral("a")) ==
                ProcessingStatus::failed(QStringLiteral("a")));
        // The kind of status counts as well as the reason: a failure with an empty reason is still
        // a failure.
        QVERIFY(ProcessingStatus::failed(QString()) != ProcessingStatus::notAnalysed());
        // A default-built status means not analysed, so a new item never looks analysed by
        // accident.
        QVERIFY(ProcessingStatus() == ProcessingStatus::notAnalysed());
        QVERIFY(ProcessingStatus::analysed() != ProcessingStatus::notAnalysed());
    }
};

// Generates main(). The .moc include after it is needed because a class with Q_OBJECT is defined
// in a source file rather than a header.
QTEST_GUILESS_MAIN(TestWorkItemVocabulary)
#include "tst_WorkItemVocabulary.moc"
