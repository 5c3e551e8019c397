/*
 * Turns a hand-built mail reading into a WorkItem and checks the resulting fields, then the sender
 * helpers and equality. Most tests start from message(), change the one or two fields under study
 * and pass the copy to WorkItem::fromReading with a value for now. Functions ending in _data fill
 * a table, and Qt Test runs the function of the same name once per row, where QFETCH reads the
 * columns by name. The expected labels and placeholders are French, so the language is set before
 * the tests run.
 */
#include "Core/Mail/ReadMessage.h"
#include "Core/Models/WorkItem.h"
#include "Core/Persistence/PreferencesStore.h"

#include <QtTest>

using namespace Corvelle;

namespace {

// Returns a fresh value on each call, so a test can alter its copy without touching the others.
// Reply-to is left unset here, and tests that need it fill it in.
ReadMessage message()
{
    ReadMessage m;
    m.mailID = 42;
    m.messageID = QStringLiteral("abc@example.test");
    m.account = QStringLiteral("Travail");
    m.mailbox = QStringLiteral("INBOX/Clients");
    m.sender = QStringLiteral("\"Anne Martin\" <anne@example.test>");
    m.subject = QStringLiteral("Devis");
    // One hour before readAt: 15:30 less 3600 seconds gives the 14:30 expected as the reception
    // time.
    m.ageSeconds = 3600;
    // A greeting, an empty line and a line padded with spaces and a tab come before the closing
    // word, so the summary has to skip two lines and trim the third.
    m.body = QStringLiteral("Bonjour Paul,\n\n   Pouvez-vous m'envoyer le devis ?\t\nMerci");
    m.readAt = QDateTime(QDate(2026, 5, 12), QTime(15, 30));
    return m;
}

} // namespace

class TestWorkItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the first test function, so French is chosen before
    // any label is built.
    void initTestCase() { PreferencesStore::setPreferredLocalizations(QStringList{QStringLiteral("fr")}); }

    void fromReading_buildsAnUnanalysedRealItem()
    {
        const ReadMessage m = message();
        // The year 2030 is far from readAt on purpose: if now were used, neither the date nor the
        // "Aujourd'hui" label below would match.
        const WorkItem item = WorkItem::fromReading(m, QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        // The id joins account, mailbox and message ID with bars after a "mail:" prefix. The
        // numeric mailID, 42 here, is not part of it.
        QCOMPARE(item.id, QStringLiteral("mail:Travail|INBOX/Clients|abc@example.test"));
        QCOMPARE(item.account, m.account);
        QCOMPARE(item.folder, m.mailbox);
        QCOMPARE(item.senderName, QStringLiteral("Anne Martin"));
        QCOMPARE(item.senderAddress, QStringLiteral("anne@example.test"));
        QCOMPARE(item.replyTo, QString());
        QCOMPARE(item.summary, QStringLiteral("Pouvez-vous m'envoyer le devis ?"));
        // Dated from the reading time, not from `now`.
        QCOMPARE(item.receivedAt, QDateTime(QDate(2026, 5, 12), QTime(14, 30)));
        // "Today" is relative to the moment of reading, 12 May 2026, since reception falls on the
        // same day one hour earlier.
        QCOMPARE(item.receivedLabel, QStringLiteral("Aujourd'hui, 14 h 30"));
        QCOMPARE(item.contentHash, m.contentHash());
        QCOMPARE(item.mailMessageID, m.messageID);
        QCOMPARE(item.mailID, m.mailID);
        QCOMPARE(item.nature, MailNature::unclassified);
        QCOMPARE(item.action, ExpectedAction::toDetermine);
        QCOMPARE(item.urgency, Urgency::unspecified);
        QCOMPARE(item.urgencyReason, UrgencyReason());
        // These four are optionals, and a mail that was only read must leave them without a value,
        // which is not the same as holding an empty one.
        QVERIFY(!item.urgencyCorrectedFrom && !item.deadline && !item.missingInfo && !item.uncertainty);
        QCOMPARE(item.dossier, DossierProposal());
        QCOMPARE(item.state, WorkState::toDecide);
        QCOMPARE(item.processing, ProcessingStatus::notAnalysed());
        QCOMPARE(item.threadVersion, 1);
        QVERIFY(item.isReal);
        // Without an analysis or a corrected urgency there is nothing to rank by, so the level is
        // unknown rather than low.
        QCOMPARE(item.priorityLevel(), PriorityLevel::unknown);
    }

    void fromReading_keepsReplyToOnlyForAnotherAddress_data()
    {
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("expected");
        // Addresses are compared without regard to case, so this reply-to adds nothing to the
        // sender and is dropped.
        QTest::addRow("same address, other case") << QStringLiteral("ANNE@Example.test") << QString();
        // Only the address part decides; a different display name does not make it another
        // recipient.
        QTest::addRow("same address, other name")
            << QStringLiteral("Compta <anne@example.test>") << QString();
        QTest::addRow("other address keeps the whole text") << QStringLiteral("Compta <compta@example.test>")
                                                            << QStringLiteral("Compta <compta@example.test>");
        QTest::addRow("empty") << QString() << QString();
    }
    void fromReading_keepsReplyToOnlyForAnotherAddress()
    {
        QFETCH(QString, replyTo);
        QFETCH(QString, expected);
        ReadMessage m = message();
        m.replyTo = replyTo;
        QCOMPARE(WorkItem::fromReading(m, QDateTime::currentDateTime()).replyTo, expected);
    }

    void fromReading_subjectAndTruncatedBody()
    {
        ReadMessage m = message();
        // An empty subject gets the placeholder, while the single space tested further down is
        // kept as it is: the subject is not trimmed before the check.
        m.subject.clear();
        m.bodyWasTruncated = true;
        m.body = QStringLiteral("Merci pour tout");
        WorkItem item = WorkItem::fromReading(m, QDateTime::currentDateTime());
        QCOMPARE(item.subject, QStringLiteral("(sans objet)"));
        QCOMPARE(item.body, QStringLiteral("Merci pour tout\n\n[… texte tronqué à la lecture]"));
        // The truncation notice is added to the body after a blank line and does not show up in
        // the summary.
        QCOMPARE(item.summary, QStringLiteral("Merci pour tout"));

        m.subject = QStringLiteral(" ");
        QCOMPARE(WorkItem::fromReading(m, QDateTime::currentDateTime()).subject, QStringLiteral(" "));
    }

    void fromReading_summarySkipsGreetings_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("summary");
        // The \r\n pair counts as a line end, so no stray carriage return is left in the summary.
        QTest::addRow("singular cher skipped")
            << QStringLiteral("Cher Paul,\r\nVoici le point.") << QStringLiteral("Voici le point.");
        QTest::addRow("plural chers kept")
            << QStringLiteral("Chers collègues,\nVoici.") << QStringLiteral("Chers collègues,");
        // Greetings match in any case, and U+2028 and U+2029 split lines as \n does. "BONSOIR" and
        // "Salut toi" are skipped, then the leading space of the third line is trimmed.
        QTest::addRow("capitals skipped")
            << QStringLiteral("BONSOIR\u2028Salut toi\u2029 Le texte") << QStringLiteral("Le texte");
        QTest::addRow("other English greeting kept")
            << QStringLiteral("Hi Paul,\nx") << QStringLiteral("Hi Paul,");
        // When each line is a greeting the summary is empty; it does not fall back to the first
        // line.
        QTest::addRow("only greetings") << QStringLiteral("Bonjour\nMadame,\nhello") << QString();
        QTest::addRow("only blank lines") << QStringLiteral("\n \t\n\r\n") << QString();
        QTest::addRow("chère with accent")
            << QStringLiteral("Chère Anne,\u0085Texte") << QStringLiteral("Texte");
        QTest::addRow("space separators trimmed")
            << QStringLiteral("\u00a0\tVoici.\u2003\nx") << QStringLiteral("Voici.");
        // Trimming comes before the greeting check, otherwise the no-break space would hide
        // "Bonjour".
        QTest::addRow("greeting after a no-break space")
            << QStringLiteral("\u00a0Bonjour,\nTexte") << QStringLiteral("Texte");
        // 300 letters go in and exactly 160 come out, with no ellipsis added.
        QTest::addRow("long line cut to 160")
            << QString(300, QLatin1Char('a')) << QString(160, QLatin1Char('a'));
    }
    void fromReading_summarySkipsGreetings()
    {
        QFETCH(QString, body);
        QFETCH(QString, summary);
        ReadMessage m = message();
        m.body = body;
        QCOMPARE(WorkItem::fromReading(m, QDateTime::currentDateTime()).summary, summary);
    }

    void fromReading_unknownAgeHasNoDate()
    {
        ReadMessage m = message();
        // A negative age means the age is unknown, so no date is worked out even though a value
        // for now is passed.
        m.ageSeconds = -1;
        m.readAt.reset();
        const WorkItem item = WorkItem::fromReading(m, QDateTime::currentDateTime());
        QVERIFY(!item.receivedAt);
        QCOMPARE(item.receivedLabel, QStringLiteral("Date inconnue"));

        // Zero is a known age. With readAt still unset, now becomes the base, and now less 0
        // seconds is now itself.
        m.ageSeconds = 0;
        const QDateTime now(QDate(2026, 2, 3), QTime(8, 0));
        QCOMPARE(WorkItem::fromReading(m, now).receivedAt, now);
    }

    void senderAndFirstName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("firstName");
        QTest::addRow("no name") << QString() << QStringLiteral("a@b.test") << QString();
        QTest::addRow("name") << QStringLiteral("Anne Martin") << QStringLiteral("Anne Martin <a@b.test>")
                              << QStringLiteral("Anne");
        QTest::addRow("leading and repeated spaces")
            << QStringLiteral("  Jean   Dupont") << QStringLiteral("  Jean   Dupont <a@b.test>")
            << QStringLiteral("Jean");
        // The name is not empty, so it is used as it stands: three spaces plus the separating one
        // give four before the bracket. No word is found in it, so firstName() returns the whole
        // name.
        QTest::addRow("spaces only") << QStringLiteral("   ") << QStringLiteral("    <a@b.test>")
                                     << QStringLiteral("   ");
    }
    void senderAndFirstName()
    {
        QFETCH(QString, name);
        QFETCH(QString, sender);
        QFETCH(QString, firstName);
        WorkItem item;
        item.senderName = name;
        item.senderAddress = QStringLiteral("a@b.test");
        QCOMPARE(item.sender(), sender);
        QCOMPARE(item.firstName(), firstName);
    }

    void equality_comparesEveryField()
    {
        WorkItem a = WorkItem::fromReading(message(), QDateTime::currentDateTime());
        WorkItem b = a;
        QVERIFY(a == b);
        // An optional holding an empty Deadline differs from one holding nothing, so equality must
        // look at presence as well as content. The empty confirmed dossier below follows the same
        // rule.
        b.deadline = Deadline{};
        QVERIFY(a != b);
        b = a;
        b.dossier.confirmed = QString();
        QVERIFY(a != b);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestWorkItem)
#include "tst_WorkItem.moc"
