/*
 * Checks the French reply texts that DraftSimulator::draft composes from a work item, an intent
 * and optional slots, with no service or network involved. The first test compares whole texts:
 * each row alters a fresh sample item through a function stored in the table, then drafts from it.
 * The second passes drafts to ReplySafety::unfilledFields to see which placeholders are left. The
 * last one drafts for the demonstration items with each intent and checks the greeting, the
 * closing and the quoted missing document.
 */
#include "Core/Mail/MailSafety.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/DraftSimulator.h"

#include <QtTest>
#include <functional>

using namespace Corvelle;

namespace {

using Change = std::function<void(WorkItem&)>;

// The dossier has a candidate but no confirmed value, and missingInfo is unset, so drafts cite the
// subject between « » unless a row confirms a dossier. Each call returns a new item, which keeps
// one row's change out of the next.
WorkItem applicant()
{
    WorkItem item;
    item.id = QStringLiteral("demo-01");
    item.senderName = QStringLiteral("Claire Dumas");
    item.senderAddress = QStringLiteral("claire.dumas@example.com");
    item.subject = QStringLiteral("Candidature appartement");
    item.dossier.candidates = QStringList{QStringLiteral("Appartement rue des Lavandières")};
    return item;
}

// Frames an expected body the way a draft is framed, with a blank line on each side. The greeting
// brings its own comma, and the text stops at the closing's comma with no signature after it.
QString reply(const QString& greeting, const QString& body)
{
    return greeting % QStringLiteral("\n\n") % body % QStringLiteral("\n\nCordialement,");
}

} // namespace

// Lets a test table store the function type. It stands outside the unnamed namespace because the
// macro specializes a Qt template.
Q_DECLARE_METATYPE(Change)

class TestDraftSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void draft_data()
    {
        QTest::addColumn<int>("intent");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("slots");
        QTest::addColumn<QString>("expected");
        // Declared as Change and not auto: a table cell must have exactly its column's type, and a
        // bare lambda has a type of its own. The rows below wrap their lambdas in Change(...) for
        // the same reason.
        const Change same = [](WorkItem&) {};
        const QString hello = QStringLiteral("Bonjour Claire,");

        QTest::addRow("acknowledge greets the first name")
            << int(ReplyIntent::acknowledge) << same << QString()
            << reply(hello,
                     QStringLiteral(
                         "Nous avons bien reçu votre message concernant « Candidature appartement »."));
        // Without a name, the space before the comma goes too: "Bonjour," and not "Bonjour ,".
        QTest::addRow("no sender name")
            << int(ReplyIntent::acknowledge) << Change([](WorkItem& i) { i.senderName.clear(); }) << QString()
            << reply(QStringLiteral("Bonjour,"),
                     QStringLiteral(
                         "Nous avons bien reçu votre message concernant « Candidature appartement »."));
        // Leading spaces must not count as an empty first word: "  Jean   Morel" gives "Jean".
        QTest::addRow("name with leading and repeated spaces")
            << int(ReplyIntent::acknowledge)
            << Change([](WorkItem& i) { i.senderName = QStringLiteral("  Jean   Morel"); }) << QString()
            << reply(QStringLiteral("Bonjour Jean,"),
                     QStringLiteral(
                         "Nous avons bien reçu votre message concernant « Candidature appartement »."));
        // The marks keep their inner spaces, so an empty subject leaves two spaces between them.
        QTest::addRow("empty subject keeps both marks")
            << int(ReplyIntent::acknowledge) << Change([](WorkItem& i) { i.subject.clear(); }) << QString()
            << reply(hello, QStringLiteral("Nous avons bien reçu votre message concernant «  »."));

        // The candidate dossier is not cited: until one is confirmed, the text falls back on the
        // quoted subject.
        QTest::addRow("document with missing information, no confirmed dossier")
            << int(ReplyIntent::requestDocument)
            << Change([](WorkItem& i) { i.missingInfo = QStringLiteral("le bulletin de salaire de mars"); })
            << QString()
            << reply(hello, QStringLiteral(
                                "Merci pour votre dossier concernant « Candidature appartement ». Pour le "
                                "compléter, pourriez-vous nous transmettre le bulletin de salaire de "
                                "mars ?"));
        // A confirmed dossier replaces the subject and is written without the « » marks.
        QTest::addRow("document with missing information and a confirmed dossier")
            << int(ReplyIntent::requestDocument) << Change([](WorkItem& i) {
                   i.missingInfo = QStringLiteral("l'avis d'imposition");
                   i.dossier.confirmed = QStringLiteral("Appartement rue des Lavandières");
               })
            << QString()
            << reply(hello, QStringLiteral(
                                "Merci pour votre dossier concernant Appartement rue des Lavandières. Pour "
                                "le compléter, pourriez-vous nous transmettre l'avis d'imposition ?"));
        // Assigning an empty string still sets the optional, so the sentence for known information
        // is chosen and nothing fills the gap, hence the two spaces before the question mark. Only
        // an unset value leads to the placeholder of the next row.
        QTest::addRow("document with empty missing information")
            << int(ReplyIntent::requestDocument) << Change([](WorkItem& i) { i.missingInfo = QString(); })
            << QString()
            << reply(hello, QStringLiteral(
                                "Merci pour votre dossier concernant « Candidature appartement ». Pour le "
                                "compléter, pourriez-vous nous transmettre  ?"));
        // With missingInfo unset the wording changes as well: "message" instead of "dossier", and
        // "avancer" instead of "le compléter".
        QTest::addRow("document without missing information")
            << int(ReplyIntent::requestDocument) << Change([](WorkItem& i) {
                   i.dossier.confirmed = QStringLiteral("Appartement rue des Lavandières");
               })
            << QString()
            << reply(hello, QStringLiteral(
                                "Merci pour votre message concernant Appartement rue des Lavandières. Pour "
                                "avancer, pourriez-vous nous transmettre [pièce à préciser] ?"));

        // Spaces, tabs and line breaks are stripped from both ends, so the slots fit inside the
        // sentence and its full stop follows directly.
        QTest::addRow("slots trimmed of blank lines")
            << int(ReplyIntent::proposeSlots) << same
            << QStringLiteral("\n \n mardi 10 h ou jeudi 15 h\t\n\n")
            << reply(hello, QStringLiteral(
                                "Pour « Candidature appartement », nous pouvons vous proposer : mardi 10 h "
                                "ou jeudi 15 h. Merci de nous indiquer celui qui vous convient."));
        // Slots made only of whitespace count as none given and yield the placeholder.
        QTest::addRow("blank slots")
            << int(ReplyIntent::proposeSlots) << same << QStringLiteral("  \n\r\n ")
            << reply(hello, QStringLiteral(
                                "Pour « Candidature appartement », nous pouvons vous proposer : [créneaux "
                                "à valider]. Merci de nous indiquer celui qui vous convient."));
        // The slots text is passed on purpose: a follow-up must not mention it.
        QTest::addRow("follow-up")
            << int(ReplyIntent::followUp) << same << QStringLiteral("ignored")
            << reply(hello, QStringLiteral(
                                "Je me permets de revenir vers vous au sujet de « Candidature appartement "
                                "». Avez-vous pu avancer de votre côté ?"));
    }

    void draft()
    {
        QFETCH(int, intent);
        QFETCH(Change, change);
        QFETCH(QString, slots);
        WorkItem item = applicant();
        change(item);
        // The intent travels through the table as an int and is cast back here. QTEST compares the
        // result with the row's "expected" column.
        QTEST(DraftSimulator::draft(ReplyIntent(intent), item, slots), "expected");
    }

    // The review refuses a text with a bracketed placeholder: exactly the texts that lack a piece.
    void placeholders_markOnlyWhatIsMissing_data()
    {
        QTest::addColumn<int>("intent");
        QTest::addColumn<bool>("withMissingInfo");
        QTest::addColumn<QString>("slots");
        QTest::addColumn<QStringList>("placeholders");
        const QStringList none;
        QTest::addRow("document, missing info known")
            << int(ReplyIntent::requestDocument) << true << QString() << none;
        QTest::addRow("document, nothing known") << int(ReplyIntent::requestDocument) << false << QString()
                                                 << QStringList{QStringLiteral("[pièce à préciser]")};
        // No missing document is known here, yet no placeholder is expected: a slots reply does
        // not ask for one.
        QTest::addRow("slots given") << int(ReplyIntent::proposeSlots) << false << QStringLiteral("lundi 9 h")
                                     << none;
        QTest::addRow("slots blank") << int(ReplyIntent::proposeSlots) << false << QString()
                                     << QStringList{QStringLiteral("[créneaux à valider]")};
    }

    void placeholders_markOnlyWhatIsMissing()
    {
        QFETCH(int, intent);
        QFETCH(bool, withMissingInfo);
        QFETCH(QString, slots);
        WorkItem item = applicant();
        if (withMissingInfo)
            item.missingInfo = QStringLiteral("le bulletin de salaire");
        // The fields come back with their brackets, as the expected lists spell them. An empty
        // list means the draft has no gap left to fill.
        QTEST(ReplySafety::unfilledFields(DraftSimulator::draft(ReplyIntent(intent), item, slots)),
              "placeholders");
    }

    void demonstrationItems_getAGreetedAndClosedReplyForEveryIntent()
    {
        for (const WorkItem& item : DemoMailbox::items()) {
            for (ReplyIntent intent : ReplyIntents::allCases()) {
                // The same slots go to each intent, so a proposeSlots draft has real content here
                // instead of a placeholder.
                const QString text = DraftSimulator::draft(intent, item, QStringLiteral("mardi 10 h"));
                // Relies on each demonstration item having a first name. An empty one would give
                // "Bonjour ," here while the draft begins with "Bonjour,", and the check would
                // fail.
                const QString greeting = QStringLiteral("Bonjour ") % item.firstName() % QLatin1Char(',');
                // The item id is the failure message, since a loop inside one test function has no
                // row name to show which item broke.
                QVERIFY2(text.startsWith(greeting % QStringLiteral("\n\n")), qPrintable(item.id));
                QVERIFY2(text.endsWith(QStringLiteral("\n\nCordialement,")), qPrintable(item.id));
            }
            // The application files quote the missing document as they state it.
            if (item.missingInfo)
                QVERIFY(DraftSimulator::draft(ReplyIntent::requestDocument, item, {})
                            .contains(*item.missingInfo));
        }
    }
};

// A core application is enough, as the drafts are plain strings. The moc include that follows
// supplies the meta-object code for the test class defined above.
QTEST_GUILESS_MAIN(TestDraftSimulator)
#include "tst_DraftSimulator.moc"
