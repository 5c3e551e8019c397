/*
 * Checks the functions that turn the assistant's state into French labels, control states, folder
 * choices and display steps. They are called with plain values and their results compared, so no
 * widget or model is built. Several tests are data-driven: a slot ending in _data fills a table,
 * and the slot of the same name runs once for each row, reading the columns with QFETCH. Column
 * names and types must therefore agree between the two slots of a pair.
 */
#include "AssistantFixtures.h"
#include "Features/Assistant/AssistantPresentation.h"

#include <QTest>

using namespace Corvelle;
using namespace Corvelle::AssistantPresentation;

class TestAssistantPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show which parts of the line are optional: the truncation note follows the flag,
    // and the conversation part appears from two selected messages on, so a count of 1 adds
    // nothing.
    void metaLine_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("bodyLength");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");
        QTest::addRow("one message read whole")
            << QStringLiteral("Travail") << QStringLiteral("Clients/2024") << 1532 << false << 1
            << QStringLiteral("Travail › Clients/2024 · 1532 caractères");
        // An empty account name is shown as "Sur mon Mac", so the line still starts with a place.
        QTest::addRow("local, cut, conversation")
            << QString() << QStringLiteral("Archives") << 8000 << true << 3
            << QStringLiteral(
                   "Sur mon Mac › Archives · 8000 caractères, tronqué · conversation de 3, le plus récent");
        QTest::addRow("two selected")
            << QStringLiteral("Perso") << QStringLiteral("INBOX") << 0 << false << 2
            << QStringLiteral("Perso › INBOX · 0 caractères · conversation de 2, le plus récent");
    }
    void metaLine()
    {
        QFETCH(QString, account);
        QFETCH(QString, folder);
        QFETCH(int, bodyLength);
        QFETCH(bool, truncated);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        // The body alternates a plain "a" with an "e" followed by a combining accent. For 1532
        // characters that makes 766 + 2 × 766 = 2298 UTF-16 units, so a count taken from
        // QString::size() would fail the first row.
        MailMessageSnapshot m;
        m.accountName = account;
        m.mailboxName = folder;
        // Characters as the user sees them: an accented letter in two code points counts once.
        for (int i = 0; i < bodyLength; ++i)
            m.body += i % 2 ? QStringLiteral("e\u0301") : QStringLiteral("a");
        m.bodyWasTruncated = truncated;
        m.selectedCount = selected;
        // The namespace is spelled out because this slot has the same name as the function under
        // test; an unqualified call would find the slot, which takes no argument, and would not
        // compile.
        QCOMPARE(AssistantPresentation::metaLine(m), expected);
    }

    // The placeholder replaces an empty subject only. Three spaces come back unchanged, so the
    // function must not trim before it decides.
    void subjectTitle_namesAMissingSubject()
    {
        QCOMPARE(subjectTitle(QString()), QStringLiteral("(sans objet)"));
        QCOMPARE(subjectTitle(QStringLiteral("   ")), QStringLiteral("   "));
    }

    void confidenceText_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("number");
        // 0.125 is exact in binary and gives 12.5 %, a true tie: 13 proves rounding up, where
        // rounding to the even neighbour would give 12. The next row would show 99 if the value
        // were cut instead of rounded.
        QTest::addRow("half up") << 0.125 << QStringLiteral("13");
        QTest::addRow("0.995") << 0.995 << QStringLiteral("100");
        QTest::addRow("zero") << 0.0 << QStringLiteral("0");
        QTest::addRow("one") << 1.0 << QStringLiteral("100");
    }
    void confidenceText()
    {
        QFETCH(double, confidence);
        QFETCH(QString, number);
        QCOMPARE(AssistantPresentation::confidenceText(confidence),
                 number + QStringLiteral(" % — estimation du modèle, non calibrée"));
    }

    void usageLine_data()
    {
        QTest::addColumn<std::optional<qint64>>("input");
        QTest::addColumn<std::optional<qint64>>("output");
        QTest::addColumn<QString>("expected");
        // A typed empty optional, because the values streamed into a row must have exactly the
        // type of the column; std::nullopt has a type of its own.
        const std::optional<qint64> none;
        QTest::addRow("both") << std::optional<qint64>(12345) << std::optional<qint64>(678)
                              << QStringLiteral("OpenAI · gpt-x · tokens : 12345 en entrée, 678 en sortie");
        // With neither count known the whole token part goes, label and separator included. With
        // one known, the label stays and the other side is left out without a stray comma.
        QTest::addRow("none") << none << none << QStringLiteral("OpenAI · gpt-x");
        QTest::addRow("output only") << none << std::optional<qint64>(5)
                                     << QStringLiteral("OpenAI · gpt-x · tokens : 5 en sortie");
    }
    void usageLine()
    {
        QFETCH(std::optional<qint64>, input);
        QFETCH(std::optional<qint64>, output);
        QFETCH(QString, expected);
        AIResponse r;
        r.provider = AIProviderKind::openAI;
        r.model = QStringLiteral("gpt-x");
        r.usage.inputTokens = input;
        r.usage.outputTokens = output;
        QCOMPARE(AssistantPresentation::usageLine(r), expected);
    }

    void texts()
    {
        QCOMPARE(toneTitle(ReplyTone::professional), QStringLiteral("Ton : Professionnel"));
        QCOMPARE(rememberTitle(QStringLiteral("Factures")), QStringLiteral("Retenir pour « Factures »"));
        QCOMPARE(lastCallLine(QStringLiteral("x")), QStringLiteral("Dernier appel : x"));
        // Only brackets with some text on a single line count as passages to fill in: "[a\nb]"
        // runs over a line break and "[]" is empty, so both are left out of the list.
        QCOMPARE(bracketsWarning(QStringLiteral("Bonjour [Prénom], le [date]. [a\nb] []")),
                 QStringLiteral("Passages entre crochets à compléter ou retirer : [Prénom] · [date]"));
        // When no bracket qualifies the result is empty rather than the introductory words with
        // nothing after them.
        QCOMPARE(bracketsWarning(QStringLiteral("Bonjour [\n] []")), QString());
    }

    // Two categories share a name, so the order of the list decides: "doc" comes before "star" and
    // wins. The name is compared with its case, so "factures" finds nothing and gets the fallback
    // "tray".
    void categorySymbol_takesTheFirstCategoryOfThatName()
    {
        using AssistantFixtures::category;
        const QList<MailCategory> categories{
            category(QStringLiteral("Factures"), QStringLiteral("doc"), false),
            category(QStringLiteral("Factures"), QStringLiteral("star"))};
        QCOMPARE(categorySymbol(categories, QStringLiteral("Factures")), QStringLiteral("doc"));
        QCOMPARE(categorySymbol(categories, QStringLiteral("factures")), QStringLiteral("tray"));
    }

    void replyHint_noReplyWinsOverNoAction()
    {
        MailMessageSnapshot m = AssistantFixtures::message();
        MailClassification noAction;
        noAction.actionRequired = false;
        // With no message and no classification there is nothing to hint at.
        QCOMPARE(replyHint(std::nullopt, std::nullopt), ReplyHint::none);
        QCOMPARE(replyHint(m, noAction), ReplyHint::noActionRequested);
        MailClassification action;
        action.actionRequired = true;
        QCOMPARE(replyHint(m, action), ReplyHint::none);
        // Only the Reply-To changes here, and the same classification now gives another hint. A
        // no-reply address is thus recognised in Reply-To as well as in the sender, and is
        // considered before the missing action.
        m.replyTo = QStringLiteral("ne-pas-repondre@banque.example");
        QCOMPARE(replyHint(m, noAction), ReplyHint::noReplyAddress);
    }

    void replyTargetIfDifferent_data()
    {
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<bool>("reported");
        QTest::addRow("absent") << QString() << false;
        QTest::addRow("spaces and tabs") << QStringLiteral(" \t ") << false;
        QTest::addRow("same text") << QStringLiteral("Anne Roy <anne@client.example>") << false;
        // The comparison is on the exact text, not on the mailbox it designates: a change of case,
        // or a display name left out, is enough to report the target. Blank values count as no
        // Reply-To.
        QTest::addRow("case differs") << QStringLiteral("Anne Roy <ANNE@client.example>") << true;
        QTest::addRow("bare address") << QStringLiteral("anne@client.example") << true;
    }
    void replyTargetIfDifferent()
    {
        QFETCH(QString, replyTo);
        QFETCH(bool, reported);
        MailMessageSnapshot m = AssistantFixtures::message();
        m.replyTo = replyTo;
        QCOMPARE(AssistantPresentation::replyTargetIfDifferent(m),
                 reported ? std::optional(replyTo) : std::nullopt);
        QCOMPARE(AssistantPresentation::replyTargetIfDifferent(std::nullopt), std::nullopt);
    }

    void canExportDraft_data()
    {
        // Stored as an int and cast to AssistantActivity in the test, so the numbers in the rows
        // depend on the order of the enumerators: 1 is classifying and 2 is writing.
        QTest::addColumn<int>("activity");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<bool>("noReply");
        QTest::addColumn<bool>("expected");
        QTest::addRow("plain draft") << 0 << QStringLiteral("Bonjour") << false << false << true;
        QTest::addRow("writing") << 2 << QStringLiteral("Bonjour") << false << false << false;
        QTest::addRow("classifying") << 1 << QStringLiteral("Bonjour") << false << false << false;
        // Acknowledged on purpose: ticking the box lifts the objection to brackets, but does not
        // make a blank draft exportable.
        QTest::addRow("blank") << 0 << QStringLiteral(" \n\t") << true << false << false;
        QTest::addRow("brackets") << 0 << QStringLiteral("Bonjour [Prénom]") << false << false << false;
        QTest::addRow("brackets acknowledged")
            << 0 << QStringLiteral("Bonjour [Prénom]") << true << false << true;
        QTest::addRow("no-reply message") << 0 << QStringLiteral("Bonjour") << false << true << false;
    }
    void canExportDraft()
    {
        QFETCH(int, activity);
        QFETCH(QString, draft);
        QFETCH(bool, acknowledged);
        QFETCH(bool, noReply);
        QFETCH(bool, expected);
        MailMessageSnapshot m = AssistantFixtures::message();
        if (noReply)
            m.sender = QStringLiteral("noreply@shop.example");
        QCOMPARE(AssistantPresentation::canExportDraft(AssistantActivity(activity), m, draft, acknowledged),
                 expected);
    }

    void controls_followTheActivity()
    {
        // Starts from the default inputs, with no destination and no draft, and changes them step
        // by step. Each stage inherits the values set before it, so the order of the blocks
        // matters.
        ControlInputs in;
        in.message = AssistantFixtures::message();
        Controls idle = controls(in);
        QVERIFY(idle.readEnabled && idle.classifyEnabled && idle.draftEnabled && idle.toneEnabled);
        QVERIFY(!idle.moveEnabled && !idle.showsDraftBlock && !idle.retouchEnabled && !idle.showsRegenerate);

        // Two spaces are enough for the draft block, retouching and regeneration to appear,
        // although canExportDraft refuses a blank draft: here the question is whether text exists,
        // not whether it can be sent.
        in.hasDestination = true;
        in.draft = QStringLiteral("  ");
        const Controls spaces = controls(in);
        QVERIFY(spaces.moveEnabled && spaces.showsRegenerate && spaces.showsDraftBlock &&
                spaces.retouchEnabled);

        // The draft is cleared so that the block can only be showing because a reply is being
        // written.
        in.activity = AssistantActivity::writing;
        in.draft.clear();
        const Controls writing = controls(in);
        QVERIFY(writing.showsDraftBlock);
        QVERIFY(!writing.readEnabled && !writing.classifyEnabled && !writing.moveEnabled &&
                !writing.draftEnabled && !writing.toneEnabled && !writing.editorEnabled &&
                !writing.retouchEnabled);

        // Back to idle, so the no-reply sender alone accounts for drafting being off.
        in.activity = AssistantActivity::idle;
        in.message->sender = QStringLiteral("noreply@shop.example");
        QVERIFY(!controls(in).draftEnabled);
    }

    void proposedDestination_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QStringList>("mailboxes");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        // "Réunions" matches "reunions" and "RÉUNIONS", since case and accents are ignored, and
        // the first in the list wins. "Archives/Réunions" is not a match although it comes
        // earlier, because the whole path is compared and not its last part.
        const QStringList folders{QStringLiteral("Archives/Réunions"), QStringLiteral("reunions"),
                                  QStringLiteral("RÉUNIONS")};
        QTest::addRow("whole path, first of two")
            << QString() << folders << QStringLiteral("Réunions") << QStringLiteral("reunions");
        QTest::addRow("remembered allowed")
            << QStringLiteral("Archives/Réunions") << folders << QStringLiteral("Réunions")
            << QStringLiteral("Archives/Réunions");
        // A remembered folder counts only while it is still in the list; otherwise the search by
        // category name takes over.
        QTest::addRow("remembered gone")
            << QStringLiteral("Vieux") << folders << QStringLiteral("Réunions") << QStringLiteral("reunions");
        QTest::addRow("nothing matches") << QString() << folders << QStringLiteral("Factures") << QString();
        QTest::addRow("no folder at all")
            << QString() << QStringList() << QStringLiteral("Factures") << QString();
    }
    void proposedDestination()
    {
        QFETCH(QString, remembered);
        QFETCH(QStringList, mailboxes);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        // The table holds plain strings, so an empty one stands for "no value" both in the
        // remembered folder and in the expected result.
        const auto result = AssistantPresentation::proposedDestination(
            remembered.isEmpty() ? std::nullopt : std::optional(remembered), mailboxes, category);
        QCOMPARE(result, expected.isEmpty() ? std::nullopt : std::optional(expected));
    }

    void destinations_leaveOutUnsafeFoldersWhateverTheirCase()
    {
        MailAccountInfo a{QStringLiteral("Travail"),
                          QStringLiteral("imap"),
                          true,
                          {QStringLiteral("INBOX"), QStringLiteral("Projets/TRASH"), QStringLiteral("Junk"),
                           QStringLiteral("SENT MESSAGES"), QStringLiteral("Éléments Supprimés"),
                           QStringLiteral("Projets"), QStringLiteral("inbox")}};
        // "Projets/TRASH" goes because of its last part, and "SENT MESSAGES" whatever its case.
        // "INBOX" goes while "inbox" stays, so that one exclusion does respect case.
        const Destinations d = destinations({a}, AssistantFixtures::message());
        QCOMPARE(d.mailboxes, QStringList({QStringLiteral("Projets"), QStringLiteral("inbox")}));
    }

    void revealLengths_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("step");
        // The expected values fit a step of characters / 60 in whole numbers, at least 1, with the
        // number of steps rounded up. For 121: step 2, then 60.5 rounded to 61. For 10000: step
        // 166, then 60.2 rounded to 61.
        QTest::addRow("0") << 0 << 0 << 1;
        QTest::addRow("1") << 1 << 1 << 1;
        QTest::addRow("59") << 59 << 59 << 1;
        QTest::addRow("60") << 60 << 60 << 1;
        QTest::addRow("120") << 120 << 60 << 2;
        QTest::addRow("121") << 121 << 61 << 2;
        QTest::addRow("10000") << 10000 << 61 << 166;
    }
    void revealLengths()
    {
        QFETCH(int, characters);
        QFETCH(int, steps);
        QFETCH(int, step);
        const QList<qsizetype> lengths = AssistantPresentation::revealLengths(characters);
        QCOMPARE(lengths.size(), steps);
        QCOMPARE(revealStep(characters), step);
        // Zero characters give an empty list, on which first() and last() must not be called.
        // Otherwise the lengths are running totals, so the last one is the full text even when the
        // final step is shorter.
        if (characters > 0) {
            QCOMPARE(lengths.first(), std::min<qsizetype>(step, characters));
            QCOMPARE(lengths.last(), characters);
        }
    }
};

// Runs on a QCoreApplication, which needs no display. The generated .moc is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAssistantPresentation)
#include "tst_AssistantPresentation.moc"
