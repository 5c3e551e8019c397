/*
 * Table-driven checks pin down the mail safety rules: which folder paths are forbidden or system,
 * how an address is split and recognised as no-reply, when a reply is unavailable, how a reply
 * quotes the original, and the exact French error texts. Qt Test takes a slot whose name ends in
 * _data as the table for the slot of the same name and runs that slot once per row. QFETCH reads
 * the columns by name, so names, types and the order of the << values must agree between the two.
 * The rows share no state; the inputs are literals, and small messages are built by a local
 * helper.
 */
#include "Core/Mail/MailSafety.h"
#include "Core/Mail/MailTypes.h"

#include <QTest>

using namespace Corvelle;

namespace {

// Sets the fields that the reply and quoting checks vary and leaves the rest at the defaults of
// MailMessageSnapshot, so a failure points to the sender, reply-to, body or truncation flag.
MailMessageSnapshot snapshot(const QString& sender, const QString& replyTo = {}, const QString& body = {},
                             bool truncated = false)
{
    MailMessageSnapshot m;
    m.sender = sender;
    m.replyTo = replyTo;
    m.body = body;
    m.bodyWasTruncated = truncated;
    return m;
}

} // namespace

// Qt Test finds the slots through the meta-object, so a new check has to stand under private
// Q_SLOTS to run at all. Because Q_OBJECT is used in a .cpp file, the .moc include at the end is
// needed as well.
class TestMailSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leaf_isLastNonEmptyComponentLowerCased_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("leaf");
        // Splitting at the slashes gives INBOX, Factures and an empty last part; the empty part is
        // skipped, which leaves "factures".
        QTest::addRow("nested with slash") << QStringLiteral("INBOX/Factures/") << QStringLiteral("factures");
        QTest::addRow("gmail trash") << QStringLiteral("[Gmail]/Corbeille") << QStringLiteral("corbeille");
        // The year stays part of the leaf. The folder rules below depend on this to tell an
        // archive of sent mail from the sent folder itself.
        QTest::addRow("year suffix") << QStringLiteral("Archives/Envoyés 2023")
                                     << QStringLiteral("envoyés 2023");
        // With no component that holds text, the path itself comes back instead of an empty leaf.
        QTest::addRow("only slashes") << QStringLiteral("//") << QStringLiteral("//");
        QTest::addRow("empty") << QString() << QString();
    }
    void leaf_isLastNonEmptyComponentLowerCased()
    {
        QFETCH(QString, path);
        QFETCH(QString, leaf);
        QCOMPARE(MailSafety::leaf(path), leaf);
    }

    // Each row states both flags for one path, so a folder that slips from one group into the
    // other fails even if it is still recognised.
    void folderRules_matchLeafInAnyCaseAndNormalization_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<bool>("system");
        QTest::addRow("trash upper") << QStringLiteral("[Gmail]/CORBEILLE") << true << false;
        QTest::addRow("spam") << QStringLiteral("Spam") << true << false;
        // Form D stores é as the letter e followed by a combining accent. A plain comparison with
        // the composed spelling would miss the folder, so the rule has to normalise before it
        // compares.
        QTest::addRow("decomposed accent")
            << QStringLiteral("Indésirables").normalized(QString::NormalizationForm_D) << true << false;
        QTest::addRow("sent") << QStringLiteral("Sent") << false << true;
        // The leaf decides, not the "[Gmail]" parent: two rows with the same parent land in
        // different groups, the trash as forbidden and this one as system.
        QTest::addRow("all mail french") << QStringLiteral("[Gmail]/Tous les messages") << false << true;
        QTest::addRow("envoyés decomposed")
            << QStringLiteral("Envoyés").normalized(QString::NormalizationForm_D) << false << true;
        // The whole leaf has to match. "envoyés 2023" begins with a system name but is longer, so
        // neither flag is set.
        QTest::addRow("envoyés 2023 is ordinary")
            << QStringLiteral("Archives/Envoyés 2023") << false << false;
        QTest::addRow("ordinary") << QStringLiteral("Factures") << false << false;
    }
    void folderRules_matchLeafInAnyCaseAndNormalization()
    {
        QFETCH(QString, path);
        QFETCH(bool, forbidden);
        QFETCH(bool, system);
        QCOMPARE(MailSafety::isForbidden(path), forbidden);
        QCOMPARE(MailSafety::isSystem(path), system);
    }

    void addressParts_takeTheBracketedAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("domain");
        QTest::addRow("display name ignored") << QStringLiteral("\"No Reply\" <Jean@Example.org>")
                                              << QStringLiteral("jean") << QStringLiteral("example.org");
        QTest::addRow("spaces trimmed")
            << QStringLiteral("  a@b.c\t") << QStringLiteral("a") << QStringLiteral("b.c");
        // The split is at the first @, so the second one stays in the domain: "a@b@c" gives "a"
        // and "b@c".
        QTest::addRow("two at signs")
            << QStringLiteral("a@b@c") << QStringLiteral("a") << QStringLiteral("b@c");
        // Without an @ the whole text becomes the local part, in lower case but with its spaces
        // kept, and the domain is empty. The trimming seen in the row above belongs to the case
        // where a split takes place.
        QTest::addRow("no at keeps untrimmed")
            << QStringLiteral(" NoReply ") << QStringLiteral(" noreply ") << QString();
        // An @ in first position does not split, since the local part would be empty; the whole
        // text is returned as the local part.
        QTest::addRow("nothing before at") << QStringLiteral("@b") << QStringLiteral("@b") << QString();
        // A > that comes before the < does not form a pair. The text is then split as it stands,
        // at its @, and the stray brackets remain in the domain.
        QTest::addRow("brackets reversed")
            << QStringLiteral("a@b > c <") << QStringLiteral("a") << QStringLiteral("b > c <");
    }
    void addressParts_takeTheBracketedAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, local);
        QFETCH(QString, domain);
        const AddressParts parts = splitAddressParts(text);
        QCOMPARE(parts.local, local);
        QCOMPARE(parts.domain, domain);
    }

    void isNoReply_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("noReply");
        QTest::addRow("no-reply") << QStringLiteral("no-reply@x.com") << true;
        // Letter case and the separator between the two words make no difference: hyphen, dot,
        // underscore and nothing at all are covered by the neighbouring rows.
        QTest::addRow("No.Reply") << QStringLiteral("No.Reply@x.com") << true;
        QTest::addRow("no_reply") << QStringLiteral("no_reply@x.com") << true;
        // A no-reply word counts as a prefix here, so "noreply-billing" is recognised by its
        // beginning.
        QTest::addRow("prefix") << QStringLiteral("noreply-billing@x.com") << true;
        // Accents are folded, so "répondre" and "repondre" give the same answer.
        QTest::addRow("french accent") << QStringLiteral("ne-pas-répondre@x.fr") << true;
        QTest::addRow("french") << QStringLiteral("Ne-Pas-Repondre@x.fr") << true;
        QTest::addRow("mailer daemon") << QStringLiteral("MAILER-DAEMON@x.com") << true;
        QTest::addRow("postmaster") << QStringLiteral("postmaster@x.com") << true;
        // Unlike the no-reply words, "postmaster" is not matched as a prefix: one more character
        // makes the address ordinary.
        QTest::addRow("postmaster2 is not") << QStringLiteral("postmaster2@x.com") << false;
        // A text without an @ is still judged, as the split hands over the whole text as the local
        // part.
        QTest::addRow("bare noreply") << QStringLiteral("noreply") << true;
        QTest::addRow("display name ignored") << QStringLiteral("No Reply <jean@x.com>") << false;
        QTest::addRow("ordinary") << QStringLiteral("jean@x.com") << false;
        QTest::addRow("empty") << QString() << false;
    }
    void isNoReply()
    {
        QFETCH(QString, address);
        QFETCH(bool, noReply);
        QCOMPARE(ReplySafety::isNoReply(address), noReply);
    }

    void splitAddresses_ignoresCommasInQuotesAndBrackets()
    {
        // The comma inside the quoted name must not split the first entry. The pieces are trimmed
        // and blank ones dropped, so the ",, " at the end adds nothing and two entries remain,
        // each with its display name.
        QCOMPARE(ReplySafety::splitAddresses(QStringLiteral("\"Dupont, Jean\" <jean@x.fr>, marie@y.fr ,, ")),
                 QStringList({QStringLiteral("\"Dupont, Jean\" <jean@x.fr>"), QStringLiteral("marie@y.fr")}));
    }

    void replyUnavailable_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<bool>("unavailable");
        QTest::addRow("one ordinary address among no-reply")
            << QStringLiteral("x@y.z") << QStringLiteral("no-reply@a.com, jean@b.com") << false;
        QTest::addRow("all no-reply")
            << QStringLiteral("x@y.z") << QStringLiteral("noreply@a.com, ne-pas-repondre@b.fr") << true;
        // A reply-to of white space counts as absent. The sender is judged instead, by its
        // bracketed address and not by the name "Service".
        QTest::addRow("blank reply-to falls back to sender")
            << QStringLiteral("Service <noreply@a.com>") << QStringLiteral("  \n ") << true;
        // The sender is not consulted once a reply-to holds an address, even when the sender alone
        // would make the reply unavailable.
        QTest::addRow("reply-to wins over no-reply sender")
            << QStringLiteral("noreply@a.com") << QStringLiteral("support@a.com") << false;
        // "All addresses are no-reply" is trivially true for an empty list. This row demands
        // false, so the empty case needs its own test in the rule.
        QTest::addRow("empty target") << QString() << QString() << false;
    }
    void replyUnavailable()
    {
        QFETCH(QString, sender);
        QFETCH(QString, replyTo);
        QFETCH(bool, unavailable);
        QCOMPARE(ReplySafety::replyUnavailable(snapshot(sender, replyTo)), unavailable);
    }

    void unfilledFields_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QStringList>("fields");
        // Fields come back with their brackets and in the order of the text, not sorted.
        QTest::addRow("placeholders in order")
            << QStringLiteral("Bonjour [Prénom],\nle [date] ?")
            << QStringList({QStringLiteral("[Prénom]"), QStringLiteral("[date]")});
        // A field needs at least one character and may not contain a line break: "[a\nb]" is
        // broken by \n, "[]" is empty and "[\r]" holds nothing but a break.
        QTest::addRow("no line-spanning or empty brackets")
            << QStringLiteral("[a\nb] [] [\r]") << QStringList();
    }
    void unfilledFields()
    {
        QFETCH(QString, draft);
        QFETCH(QStringList, fields);
        QCOMPARE(ReplySafety::unfilledFields(draft), fields);
    }

    void replyBody_quotesCollapsedLines_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("expected");
        // The draft is passed as "  Merci.\n" and is expected here without the outer white space,
        // followed by one blank line and the sender exactly as the message gives it.
        const QString head = QStringLiteral("Merci.\n\nJean <j@x.fr> a écrit :\n");
        // Blank lines at both ends disappear, and the three between the words shrink to one bare
        // ">" without a trailing space. Each line is trimmed too, which removes the two spaces,
        // the tab and the \r around "Merci".
        QTest::addRow("blank runs collapse") << QStringLiteral("\n\nBonjour\n\n\n\n  Merci \t\r\n\n") << false
                                             << head + QStringLiteral("> Bonjour\n>\n> Merci\n\n");
        // U+2028 and U+0085 break lines just as \n does. If they were missed, b and c would stand
        // in the reply without a quote mark.
        QTest::addRow("unicode breaks")
            << QStringLiteral("a\u2028b\u0085c") << false << head + QStringLiteral("> a\n> b\n> c\n\n");
        // The truncation flag adds a marker line inside the quote, after the last line of the
        // body.
        QTest::addRow("truncated") << QStringLiteral("a") << true << head + QStringLiteral("> a\n> […]\n\n");
        // An empty body yields no ">" line at all; the attribution and the closing line breaks are
        // still written.
        QTest::addRow("empty body") << QString() << false << head + QStringLiteral("\n\n");
    }
    void replyBody_quotesCollapsedLines()
    {
        QFETCH(QString, body);
        QFETCH(bool, truncated);
        QFETCH(QString, expected);
        QCOMPARE(MailQuote::replyBody(QStringLiteral("  Merci.\n"),
                                      snapshot(QStringLiteral("Jean <j@x.fr>"), {}, body, truncated)),
                 expected);
    }

    void isGmail_needsBracketedPrefix_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("gmail");
        // One mailbox with the prefix is enough; INBOX in the same list does not count against it.
        QTest::addRow("gmail") << QStringList({QStringLiteral("INBOX"), QStringLiteral("[Gmail]/Spam")})
                               << true;
        QTest::addRow("google mail") << QStringList({QStringLiteral("[Google Mail]/Sent Mail")}) << true;
        QTest::addRow("without brackets") << QStringList({QStringLiteral("Gmail/Sent")}) << false;
        // The prefix is compared with its exact letter case, unlike the folder rules above, which
        // ignore case.
        QTest::addRow("lower case") << QStringList({QStringLiteral("[gmail]/Sent")}) << false;
        QTest::addRow("empty") << QStringList() << false;
    }
    void isGmail_needsBracketedPrefix()
    {
        QFETCH(QStringList, boxes);
        QFETCH(bool, gmail);
        MailAccountInfo a;
        a.mailboxes = boxes;
        QCOMPARE(a.isGmail(), gmail);
    }

    void errors_describeInFrench_data()
    {
        // The errors are turned into text while the table is built, so a row carries two strings
        // and the error types need no column of their own.
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::addRow("forbidden")
            << MailError::forbiddenDestination(QStringLiteral("Corbeille")).description()
            << QStringLiteral("Le déplacement automatique vers « Corbeille » est interdit.");
        // The folder name itself holds "%1". It must come out literally, so the name may not be
        // read again as a format once it is inserted.
        QTest::addRow("path with percent")
            << MailError::mailboxNotFound(QStringLiteral("100%1")).description()
            << QStringLiteral("Dossier « 100%1 » introuvable dans ce compte.");
        // Here two values go into the text and the second one contains "%1". Chained QString::arg
        // calls in the wrong order would put the number into that mark instead of keeping "%1
        // boom".
        QTest::addRow("script") << MailError::script(-1728, QStringLiteral("%1 boom")).description()
                                << QStringLiteral("Erreur Mail (-1728) : %1 boom");
        QTest::addRow("automation") << MailError::automationDenied().description()
                                    << QStringLiteral(
                                           "Brivane n'est pas autorisé à piloter Mail. Réglages Système › "
                                           "Confidentialité et sécurité › Automatisation.");
        QTest::addRow("unreliable source")
            << MailError::unreliableSource(QStringLiteral("Indésirables")).description()
            << QStringLiteral(
                   "Ce message est dans « Indésirables ». Sortez-le d'abord de ce dossier à la "
                   "main : un déplacement depuis la Corbeille ou les Indésirables n'est pas fiable.");
        QTest::addRow("no-reply address")
            << MailError::noReplyAddress(QStringLiteral("noreply@example.test")).description()
            << QStringLiteral("« noreply@example.test » est une adresse automatique sans réponse. Aucun "
                              "brouillon créé : utilisez le canal de contact indiqué dans le message.");
        QTest::addRow("mail not running")
            << MailError::mailNotRunning().description() << QStringLiteral("Mail n'est pas ouvert.");
        QTest::addRow("no selection") << MailError::noSelection().description()
                                      << QStringLiteral("Aucun message n'est sélectionné dans Mail.");
        QTest::addRow("multiple selection")
            << MailError::multipleSelection().description()
            << QStringLiteral("Plusieurs messages sont sélectionnés. Sélectionnez-en un seul.");
        QTest::addRow("message not found")
            << MailError::messageNotFound().description()
            << QStringLiteral("Le message n'est plus dans le dossier où il a été lu. Opération annulée.");
        QTest::addRow("cross account")
            << MailError::crossAccount().description()
            << QStringLiteral(
                   "Le dossier de destination n'appartient pas au compte du message. Opération annulée.");
        QTest::addRow("move not confirmed")
            << MailError::moveNotConfirmed().description()
            << QStringLiteral("Mail a accepté l'ordre, mais le message n'a pas été retrouvé dans le dossier "
                              "de destination. Vérifiez à la main.");
        QTest::addRow("unreadable scan")
            << CleanupError::unreadableScan().description()
            << QStringLiteral("Mail a renvoyé une liste de messages illisible. Réessayez.");
        QTest::addRow("scan changed")
            << CleanupError::mailboxChanged().description()
            << QStringLiteral(
                   "Le dossier a changé pendant l'analyse (nouveau message ?). Relancez l'analyse.");
    }
    void errors_describeInFrench()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(description, expected);
    }
};

// Runs the slots under a QCoreApplication, so the checks need no display.
QTEST_GUILESS_MAIN(TestMailSafety)
#include "tst_MailSafety.moc"
