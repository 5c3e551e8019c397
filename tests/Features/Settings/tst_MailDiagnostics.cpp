#include "Features/Settings/DiagnosticsFixture.h"
#include "Features/Settings/FolderTiming.h"
#include "Features/Settings/MailDiagnosticsModel.h"
#include "support/HangBound.h"
#include "support/LoopTurns.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;

// Lets a Measurement be a column of the data table of report_formatsAndCompares. The macro
// specialises a template, so it stands at global scope and spells out the namespace.
Q_DECLARE_METATYPE(Corvelle::FolderTiming::Measurement)

namespace {

// Turns the event loop until the run ends, since its result arrives through that loop. On a
// timeout the macro leaves this helper only: the failure is recorded, and the calling test goes on
// to its next statement.
void awaitMeasurement(MailDiagnosticsModel& model)
{
    QTRY_VERIFY_WITH_TIMEOUT(!model.isMeasuring(), 30000);
}

QStringList benchmarkLines(const MailDiagnosticsModel& model)
{
    // Without a benchmark, splitting the null string still gives a list of one empty line, so a
    // size check against 4 or 2 fails plainly instead of indexing an empty list.
    return model.benchmark().value_or(QString()).split(QLatin1Char('\n'));
}

} // namespace

class TestMailDiagnostics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- the four Mail actions

    void nothingRead_offersNoDestinationAndActionsDoNothing()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        QCOMPARE(model.replyText(), QStringLiteral("Bonjour,\n\nCeci est un brouillon de test créé par "
                                                   "Brivane.\n\nCordialement,"));
        // The text has 72 characters and each of the two é takes two bytes, which makes 74. With
        // decomposed accents it would be 76, so this also pins the precomposed form.
        QCOMPARE(model.replyText().toUtf8().size(), 74);
        QVERIFY(model.destinations().isEmpty());
        QVERIFY(!model.canMove());
        QVERIFY(!model.canDraft());
        // Both actions are called although canMove() and canDraft() are false: the model must
        // refuse by itself and not rely on a disabled button.
        model.move();
        model.createDraft();
        QCOMPARE(model.log().size(), 2);
        // The journal is newest first, so the draft, asked for last, is at index 0 and the move at
        // index 1.
        QCOMPARE(m.topLine(model), QStringLiteral("Brouillon : rien à faire"));
        QCOMPARE(model.log()[1].text, QStringLiteral("Déplacement : rien à faire"));
        // Having nothing to do counts as a success, not as a failure.
        QVERIFY(model.log()[0].ok && model.log()[1].ok);

        // Every entry has an id of its own, also the second of two equal presses.
        model.move();
        // The new entry goes to the front: the log is now move, draft, move, and the two equal
        // texts are at 0 and 2.
        QCOMPARE(model.log().size(), 3);
        QCOMPARE(model.log()[0].text, model.log()[2].text);
        QVERIFY(!model.log()[0].id.isNull());
        QVERIFY(model.log()[0].id != model.log()[1].id);
        QVERIFY(model.log()[0].id != model.log()[2].id);
    }

    void loadAccounts_listsEveryAccountWithItsNestedFolders()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        QSignalSpy inserted(&model, &MailDiagnosticsModel::logInserted);
        model.loadAccounts();
        // One action gives one journal entry, whatever the number of accounts it lists.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m.topLine(model), QStringLiteral("Comptes : 3 comptes"));
        const QList<MailAccountInfo>& accounts = model.accounts();
        QCOMPARE(accounts.size(), 3);
        // Nested folders come as one path joined with slashes. This one is in upper case and
        // reappears below as a system folder that must not be offered as a destination.
        QVERIFY(accounts[0].mailboxes.contains(QStringLiteral("Clients/Acme/SENT ITEMS")));
        QCOMPARE(MailDiagnosticsModel::accountLabel(accounts[0].name), kWork);
        QCOMPARE(MailDiagnosticsModel::accountLabel(accounts[2].name), QStringLiteral("Sur mon Mac"));
        QVERIFY(MailDiagnosticsModel::accountValue(accounts[2]).startsWith(QStringLiteral("local · ")));
        // The third field is the enabled flag: false is what adds « désactivé » at the end of the
        // value.
        MailAccountInfo off{
            QStringLiteral("Ancien"), QStringLiteral("pop"), false, {QStringLiteral("INBOX")}};
        // The noun is not inflected, so a single folder still reads « 1 dossiers ».
        QCOMPARE(MailDiagnosticsModel::accountValue(off), QStringLiteral("pop · 1 dossiers · désactivé"));
    }

    void readSelection_listsAccountsOnceAndLeavesUnsafeFoldersOut()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.readSelection();
        QCOMPARE(m.topLine(model), QStringLiteral("Lecture : message lu (15 caractères)"));
        QVERIFY(model.log()[0].ok);
        QCOMPARE(model.message()->subject, QStringLiteral("Devis Acme"));
        QCOMPARE(MailDiagnosticsModel::placeValue(*model.message()), QStringLiteral("Travail / INBOX"));
        QCOMPARE(MailDiagnosticsModel::bodyValue(*model.message()), QStringLiteral("15 caractères"));
        // loadAccounts() was not called: the first read lists the accounts itself, because the
        // destinations are worked out from them.
        QCOMPARE(model.accounts().size(), 3);
        // Neither the folder it is in, nor trash, junk or system folders, also nested, in any case.
        QCOMPARE(model.destinations(),
                 (QStringList{QStringLiteral("Archives"), QStringLiteral("Archives/2024"),
                              QStringLiteral("Clients/Acme")}));
        // A draft needs only a message, while a move also needs a chosen destination.
        QVERIFY(model.canDraft());
        QVERIFY(!model.canMove());

        // A second read does not list the accounts again: a new folder gets no destination.
        m.store.store().createFolder(kWork, QStringLiteral("Nouveau"));
        model.setDestination(QStringLiteral("Archives"));
        model.readSelection();
        // Each read drops the chosen destination, even one that is still on offer, so a choice
        // made for one message is not carried over to the next.
        QCOMPARE(model.destination(), std::nullopt);
        QVERIFY(!model.destinations().contains(QStringLiteral("Nouveau")));
    }

    // A folder name Mail stores with decomposed accents is the same folder as its precomposed form.
    void destinations_leaveOutDecomposedTrashAndSystemNames()
    {
        MailAccountInfo account;
        account.name = kWork;
        // U+0301 is a combining accent, so these names differ code unit by code unit from their
        // precomposed spelling. Comparing them without normalising would let the trash, sent and
        // junk folders through.
        account.mailboxes = {QStringLiteral("INBOX"), QStringLiteral("Archives"),
                             QString::fromUtf8("E\u0301le\u0301ments supprime\u0301s"),
                             QString::fromUtf8("Messages envoye\u0301s"),
                             QString::fromUtf8("Inde\u0301sirables")};
        MailMessageSnapshot message;
        message.accountName = kWork;
        message.mailboxName = QStringLiteral("INBOX");
        // INBOX is left out for another reason than the three accented names: it is the folder the
        // message is already in.
        QCOMPARE(MailDiagnosticsModel::destinations({account}, message),
                 QStringList{QStringLiteral("Archives")});
    }

    void readSelection_cutsALongBody()
    {
        // The body is 1000 characters over the limit of 8000 that the next lines expect.
        Mail m(QString(9000, QLatin1Char('a')));
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.readSelection();
        QCOMPARE(m.topLine(model), QStringLiteral("Lecture : message lu (8000 caractères)"));
        // Only the value shown for the message says that the body was cut. The journal line gives
        // the shortened length without a remark.
        QCOMPARE(MailDiagnosticsModel::bodyValue(*model.message()),
                 QStringLiteral("8000 caractères (tronqué)"));
    }

    void move_clearsTheMessageAndReportsWhereItWent()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.readSelection();
        model.setDestination(QStringLiteral("Archives/2024"));
        QVERIFY(model.canMove());
        model.move();
        QCOMPARE(m.topLine(model),
                 QStringLiteral("Déplacement : message retrouvé dans « Archives/2024 » après déplacement"));
        QVERIFY(model.log()[0].ok);
        // A confirmed move leaves nothing to act on: message, destination and list of destinations
        // go together, and another move needs a new read first.
        QCOMPARE(model.message(), std::nullopt);
        QCOMPARE(model.destination(), std::nullopt);
        QVERIFY(model.destinations().isEmpty());
        // Looks in the store itself, so the journal line is not the only evidence of the move.
        QCOMPARE(m.store.store().messages(kWork, QStringLiteral("Archives/2024")).size(), 1);
        // One entry for the read and one for the move: the listing of accounts made during the
        // read has no line of its own.
        QCOMPARE(model.log().size(), 2);
    }

    void draft_sendsTheTextAsItIsAndKeepsTheMessage()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.readSelection();
        // An empty text is legal. The draft below must be created with it and not be refused or
        // filled with the default text.
        model.setReplyText(QString());
        // A reply to the sender alone unless asked.
        QVERIFY(!model.replyAll());
        model.setReplyAll(true);
        QVERIFY(model.replyAll());
        model.setReplyAll(false);
        QVERIFY(!model.replyAll());
        model.createDraft();
        QCOMPARE(m.topLine(model),
                 QStringLiteral("Brouillon : réponse ouverte dans Mail avec le texte et une "
                                "citation en texte brut — relisez avant d'envoyer"));
        QVERIFY(model.canDraft());
        // Unlike a move, a draft leaves the message in place, so it can be repeated. Each press
        // adds a draft instead of replacing the last, hence two in the folder.
        model.createDraft();
        QCOMPARE(m.store.store().messages(kWork, m.store.store().draftsFolder(kWork)).size(), 2);
    }

    // Each row names the action to run, the faults set just before it, the journal line expected
    // and whether a message is still held afterwards. A failed read drops the message, while a
    // failure that comes after or beside the read keeps it.
    void failures_areJournalledWithTheirDescription_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("keepsMessage");
        QTest::addRow("automation refused")
            << QStringLiteral("accounts") << QJsonObject{{QStringLiteral("automationRefused"), true}}
            << QStringLiteral("Comptes : ") + MailError::automationDenied().description() << true;
        QTest::addRow("mail not running")
            << QStringLiteral("read")
            << QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("number"), -600}}}}
            << QStringLiteral("Lecture : Mail n'est pas ouvert.") << false;
        // The handler key limits the error to the listing of accounts, so the message itself is
        // read. The line still starts with « Lecture », the action that was asked for, and the
        // message stays.
        QTest::addRow("listing fails after the read")
            << QStringLiteral("readThenList")
            << QJsonObject{{QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("number"), -1728},
                                        {QStringLiteral("message"), QStringLiteral("Pas de liste.")},
                                        {QStringLiteral("handler"), QStringLiteral("list_accounts")}}}}
            << QStringLiteral("Lecture : Erreur Mail (-1728) : Pas de liste.") << true;
        // The opposite of a confirmed move: as long as the arrival is not established, the model
        // keeps the message.
        QTest::addRow("move never confirmed")
            << QStringLiteral("move") << QJsonObject{{QStringLiteral("moveNeverArrives"), true}}
            << QStringLiteral("Déplacement : ") + MailError::moveNotConfirmed().description() << true;
    }
    void failures_areJournalledWithTheirDescription()
    {
        QFETCH(QString, action);
        QFETCH(QJsonObject, faults);
        QFETCH(QString, line);
        QFETCH(bool, keepsMessage);
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        // Once a read has listed the accounts, later reads skip that step and the listing fault
        // would not be met. That row therefore starts with a fresh model, while the others first
        // get a message and a destination.
        if (action != u"readThenList") {
            model.readSelection();
            model.setDestination(QStringLiteral("Archives"));
        }
        // Set only after the preparation above, which has to succeed.
        m.setInProcessFaults(faults);
        // Both "read" and "readThenList" end in the last branch. They differ only in the
        // preparation.
        if (action == u"accounts")
            model.loadAccounts();
        else if (action == u"move")
            model.move();
        else
            model.readSelection();
        QCOMPARE(m.topLine(model), line);
        QVERIFY(!model.log()[0].ok);
        QCOMPARE(model.message().has_value(), keepsMessage);
    }

    void noSelection_clearsThePreviousMessage()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.readSelection();
        model.setDestination(QStringLiteral("Archives"));
        // Empties the selection while the model still holds the message read before.
        m.store.store().setSelection({});
        model.readSelection();
        QCOMPARE(m.topLine(model), QStringLiteral("Lecture : Aucun message n'est sélectionné dans Mail."));
        // The earlier message must not survive a read that found none, or a move or draft would
        // act on something no longer selected in Mail.
        QCOMPARE(model.message(), std::nullopt);
        QCOMPARE(model.destination(), std::nullopt);
        QCOMPARE(model.log().size(), 2);
    }

    // --- the folder-listing timing

    void measure_identicalResultsWithTheReReadAccount()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        QSignalSpy measuring(&model, &MailDiagnosticsModel::measuringChanged);
        model.measureFolders();
        // measureFolders() only starts the run and returns, so the flag is already true here.
        QVERIFY(model.isMeasuring());
        awaitMeasurement(model);
        // One signal for the start and one for the end.
        QCOMPARE(measuring.count(), 2);
        // A complete report has four lines: old method, new method, bulk reading alone, then the
        // verdict with the gain. Durations vary from run to run, so the patterns fix only their
        // form, one decimal after a point.
        const QStringList lines = benchmarkLines(model);
        QCOMPARE(lines.size(), 4);
        const QRegularExpression old(QStringLiteral("^Ancienne méthode : (\\d+\\.\\d) s, (\\d+) dossiers$"));
        const QRegularExpression fresh(
            QStringLiteral("^Nouvelle méthode : (\\d+\\.\\d) s, (\\d+) dossiers$"));
        const auto o = old.match(lines[0]);
        const auto n = fresh.match(lines[1]);
        QVERIFY2(o.hasMatch(), qPrintable(lines[0]));
        QVERIFY2(n.hasMatch(), qPrintable(lines[1]));
        // Both methods must count the same number of folders. The lower bound of 13 that follows
        // keeps two empty listings from passing as equal.
        QCOMPARE(o.captured(2), n.captured(2));
        QVERIFY(o.captured(2).toInt() >= 13);
        // « Ambigu » is the account whose folders the bulk listing cannot rebuild, so the new
        // method lists it the old way and names it here.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^Lecture en bloc seule : \\d+\\.\\d s ; comptes repris par "
                                              "l'ancienne méthode : Ambigu$"))
                .match(lines[2])
                .hasMatch(),
            qPrintable(lines[2]));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^Résultats identiques. Gain : \\d+\\.\\d fois plus rapide\\.$"))
                     .match(lines[3])
                     .hasMatch(),
                 qPrintable(lines[3]));
    }

    // When the new method fails, the report has two lines only: the old method's and the refusal
    // with its reason. Faults are keyed by script name, with * for all programs, which lets a row
    // break one listing and leave the other working.
    void measure_failuresOfTheListings_data()
    {
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<bool>("closeMail");
        QTest::addColumn<QStringList>("expected"); // patterns, one per line
        // A failed old listing is still reported with its duration, counted as 0 folders. The next
        // pattern demands at least one folder and so proves that the old listing worked.
        const QString old0 = QStringLiteral("^Ancienne méthode : \\d+\\.\\d s, 0 dossiers$");
        const QString oldSome = QStringLiteral("^Ancienne méthode : \\d+\\.\\d s, [1-9]\\d* dossiers$");
        // This row closes Mail itself instead of injecting an error, so its faults stay empty.
        QTest::addRow("mail not running")
            << QJsonObject{} << true
            << QStringList{
                   old0, QStringLiteral("^Nouvelle méthode refusée par Mail \\(Mail n'est pas ouvert\\.\\) : "
                                        "l'ancienne reste utilisée\\.$")};
        QTest::addRow("automation refused everywhere")
            << QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("error"), -1743}}}} << false
            << QStringList{old0, QStringLiteral("^Nouvelle méthode refusée par Mail \\(") +
                                     QRegularExpression::escape(MailError::automationDenied().description()) +
                                     QStringLiteral("\\) : l'ancienne reste utilisée\\.$")};
        QTest::addRow("bulk listing fails with a script error")
            << QJsonObject{{QStringLiteral("ListFolders.applescript"),
                            QJsonObject{{QStringLiteral("error"), -1728},
                                        {QStringLiteral("message"), QStringLiteral("Liste impossible.")}}}}
            << false
            << QStringList{oldSome,
                           QStringLiteral("^Nouvelle méthode refusée par Mail \\(Erreur Mail \\(-1728\\) : "
                                          ".*Liste impossible.*\\) : l'ancienne reste utilisée\\.$")};
        // The program succeeds here but its output cannot be parsed. The reason in brackets is
        // left open, as it is only required not to be empty.
        QTest::addRow("bulk listing unreadable")
            << QJsonObject{{QStringLiteral("ListFolders.applescript"),
                            QJsonObject{{QStringLiteral("output"), QStringLiteral("n'importe quoi")}}}}
            << false
            << QStringList{oldSome, QStringLiteral("^Nouvelle méthode refusée par Mail \\(.+\\) : "
                                                   "l'ancienne reste utilisée\\.$")};
        // The new method re-reads the tangled account with the old program, so it fails with it.
        QTest::addRow("old program fails")
            << QJsonObject{{QStringLiteral("ListFoldersSlow.applescript"),
                            QJsonObject{{QStringLiteral("error"), -1728}}}}
            << false
            << QStringList{
                   old0, QStringLiteral("^Nouvelle méthode refusée par Mail \\(Erreur Mail \\(-1728\\) .*$")};
    }
    void measure_failuresOfTheListings()
    {
        QFETCH(QJsonObject, faults);
        QFETCH(bool, closeMail);
        QFETCH(QStringList, expected);
        Mail m;
        if (closeMail)
            m.store.closeMail();
        else
            m.store.setProgramFaults(faults);
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.measureFolders();
        awaitMeasurement(model);
        const QStringList lines = benchmarkLines(model);
        // The size is checked first because the loop uses one index for both lists.
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(QRegularExpression(expected[i]).match(lines[i]).hasMatch(), qPrintable(lines[i]));
        // Nothing goes to the journal.
        QVERIFY(model.log().isEmpty());
    }

    void measure_slowListingsKeepTheWindowResponsive()
    {
        Mail m;
        // Every program gets the delay, which keeps the run going long enough to look at the model
        // meanwhile.
        m.store.setProgramFaults(
            QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("delayMs"), 400}}}});
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.measureFolders();
        // During a first run there is no text at all, not even an empty one.
        QCOMPARE(model.benchmark(), std::nullopt);
        // The event loop keeps turning while the listings run: timers fire and the Mail actions work.
        const Testing::LoopTurns turns(std::chrono::milliseconds(20));
        // Ten turns of 20 ms take about 200 ms, less than the 400 ms of a single program, so the
        // run should still be going at the next check.
        QTRY_VERIFY_WITH_TIMEOUT(turns.count() >= 10, Testing::hangBoundMs);
        QVERIFY(model.isMeasuring());
        model.loadAccounts();
        QCOMPARE(m.topLine(model), QStringLiteral("Comptes : 3 comptes"));
        // A second press while it runs does nothing.
        model.measureFolders();
        awaitMeasurement(model);
        QCOMPARE(benchmarkLines(model).size(), 4);
        // The old listing alone waited for its child's delay.
        QVERIFY(benchmarkLines(model)[0].contains(
            QRegularExpression(QStringLiteral(" : (0\\.[4-9]|[1-9]\\d*\\.\\d) s, "))));
    }

    void measure_previousResultStaysUntilTheNextEnds()
    {
        Mail m;
        MailDiagnosticsModel model(m.mail, m.cleanup);
        model.measureFolders();
        awaitMeasurement(model);
        const QString first = *model.benchmark();
        // Created after the first run, so it counts only what the second one does.
        QSignalSpy changed(&model, &MailDiagnosticsModel::benchmarkChanged);
        m.store.closeMail();
        model.measureFolders();
        // The start of a run does not clear the earlier text.
        QCOMPARE(model.benchmark(), first);
        awaitMeasurement(model);
        // A single change, at the end: the text goes straight from the first report to the second.
        // Mail being closed, that one has the two lines of a refusal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(benchmarkLines(model).size(), 2);
    }

    void measure_isUnavailableWithAnotherService()
    {
        Mail m;
        OtherCleanupService other;
        MailDiagnosticsModel model(m.mail, other);
        QSignalSpy measuring(&model, &MailDiagnosticsModel::measuringChanged);
        model.measureFolders();
        // No waiting here: with a service that cannot be timed the text is set during the call,
        // and no run starts or signals one.
        QCOMPARE(model.benchmark(), QStringLiteral("Mesure indisponible avec ce service."));
        QCOMPARE(measuring.count(), 0);
        QVERIFY(!model.isMeasuring());
    }

    void measure_outlivesTheModel()
    {
        Mail m;
        m.store.countRequests();
        // Held by pointer so that the model can be destroyed in the middle of its run.
        auto model = std::make_unique<MailDiagnosticsModel>(m.mail, m.cleanup);
        model->measureFolders();
        model.reset();
        // The listings run on to their end without touching the model that is gone: the old
        // listing, the bulk listing, then the new method's, which lists the account the bulk
        // listing cannot rebuild the old way.
        const QString slow = QStringLiteral("ListFoldersSlow.applescript");
        const QString fast = QStringLiteral("ListFolders.applescript");
        // The old listing makes one slow request, the bulk listing one fast request, and the new
        // method one of each: two and two.
        QTRY_VERIFY_WITH_TIMEOUT(m.store.requests(fast).size() == 2 && m.store.requests(slow).size() == 2,
                                 30000);

        // A new model measures as usual meanwhile.
        MailDiagnosticsModel next(m.mail, m.cleanup);
        next.measureFolders();
        awaitMeasurement(next);
        QCOMPARE(benchmarkLines(next).size(), 4);
        // The second run adds the same two and two. A total of four also shows that the abandoned
        // run asked for nothing more.
        QCOMPARE(m.store.requests(slow).size(), 4);
        QCOMPARE(m.store.requests(fast).size(), 4);
    }

    // --- the result text

    void report_formatsAndCompares_data()
    {
        using L = QList<CleanupAccount>;
        QTest::addColumn<FolderTiming::Measurement>("measurement");
        QTest::addColumn<QString>("expected");
        // Account a has two folders and b has one, which gives the 3 folders in the expected
        // texts. aReordered has the same paths in another order and must compare equal to a.
        const CleanupAccount a{QStringLiteral("A"), {QStringLiteral("INBOX"), QStringLiteral("Archives")}};
        const CleanupAccount aReordered{QStringLiteral("A"),
                                        {QStringLiteral("Archives"), QStringLiteral("INBOX")}};
        const CleanupAccount b{QString(), {QStringLiteral("Notes")}};
        FolderTiming::Measurement same;
        same.oldSeconds = 6.0;
        same.old = L{a, b};
        // 1.25 is exact in binary, hence a true tie at one decimal. The expected texts print it as
        // 1.2, not 1.3.
        same.bulkSeconds = 1.25;
        same.newSeconds = 2.0;
        same.fresh = L{b, aReordered};
        // The report of the same three folders, three in each list: only the durations and the gain vary.
        const auto identical = [](const char* oldSeconds, const char* newSeconds, const char* gain) {
            return QStringLiteral(
                       "Ancienne méthode : %1 s, 3 dossiers\nNouvelle méthode : %2 s, 3 dossiers\n"
                       "Lecture en bloc seule : 1.2 s ; comptes repris par l'ancienne méthode : aucun\n"
                       "Résultats identiques. Gain : %3 fois plus rapide.")
                .arg(QLatin1String(oldSeconds), QLatin1String(newSeconds), QLatin1String(gain));
        };
        QTest::addRow("same, in another order") << same << identical("6.0", "2.0", "3.0");
        // 0.5 / 0.004 would be 125, but the new duration is raised to 0.01 before dividing, which
        // gives 50.0. The duration itself is printed unraised, as 0.0.
        FolderTiming::Measurement fast = same;
        fast.oldSeconds = 0.5;
        fast.newSeconds = 0.004;
        fast.ambiguous = {QStringLiteral("A"), QStringLiteral("B")};
        QTest::addRow("gain over the 0.01 s floor")
            << fast
            << QStringLiteral("Ancienne méthode : 0.5 s, 3 dossiers\nNouvelle méthode : 0.0 s, 3 dossiers\n"
                              "Lecture en bloc seule : 1.2 s ; comptes repris par l'ancienne méthode : A, B\n"
                              "Résultats identiques. Gain : 50.0 fois plus rapide.");
        const auto timed = [&same](double oldSeconds, double newSeconds) {
            FolderTiming::Measurement result = same;
            result.oldSeconds = oldSeconds;
            result.newSeconds = newSeconds;
            return result;
        };
        // A slower new method reads as a gain below 1.0, in the same sentence.
        QTest::addRow("new method slower") << timed(1.4, 2.0) << identical("1.4", "2.0", "0.7");
        // 0.0 / 0.5 is a gain of 0.0, and the lists still count as identical: speed has no part in
        // that verdict.
        QTest::addRow("old method instant") << timed(0.0, 0.5) << identical("0.0", "0.5", "0.0");
        // The folder count adds up all entries, 2 + 1 + 2 = 5, while the comparison goes by
        // account, so the results are still identical.
        FolderTiming::Measurement twice = same;
        twice.fresh = L{a, b, a};
        QTest::addRow("an account listed twice counts once")
            << twice
            << QStringLiteral(
                   "Ancienne méthode : 6.0 s, 3 dossiers\nNouvelle méthode : 2.0 s, 5 dossiers\n"
                   "Lecture en bloc seule : 1.2 s ; comptes repris par l'ancienne méthode : aucun\n"
                   "Résultats identiques. Gain : 3.0 fois plus rapide.");
        // Within one account a repeated path does matter: INBOX, INBOX, Archives is not the same
        // as INBOX, Archives. The count becomes 3 + 1 = 4.
        FolderTiming::Measurement duplicatePath = same;
        duplicatePath.fresh =
            L{CleanupAccount{QStringLiteral("A"),
                             {QStringLiteral("INBOX"), QStringLiteral("INBOX"), QStringLiteral("Archives")}},
              b};
        QTest::addRow("a path listed twice counts twice")
            << duplicatePath
            << QStringLiteral(
                   "Ancienne méthode : 6.0 s, 3 dossiers\nNouvelle méthode : 2.0 s, 4 dossiers\n"
                   "Lecture en bloc seule : 1.2 s ; comptes repris par l'ancienne méthode : aucun\n"
                   "Résultats différents : à examiner avant d'utiliser la nouvelle méthode.");
        FolderTiming::Measurement noOld = same;
        // No old listing at all counts as 0 folders and as a difference. As the new method was not
        // refused, the report keeps its four lines and gives no gain.
        noOld.old.reset();
        QTest::addRow("old method failed")
            << noOld
            << QStringLiteral(
                   "Ancienne méthode : 6.0 s, 0 dossiers\nNouvelle méthode : 2.0 s, 3 dossiers\n"
                   "Lecture en bloc seule : 1.2 s ; comptes repris par l'ancienne méthode : aucun\n"
                   "Résultats différents : à examiner avant d'utiliser la nouvelle méthode.");
        // A refusal alone selects the two-line form, so the fields of the new method can stay
        // unset. 0.04 s rounds to 0.0.
        FolderTiming::Measurement refused;
        refused.oldSeconds = 0.04;
        refused.refusal = QStringLiteral("Mail n'est pas ouvert.");
        QTest::addRow("refused")
            << refused
            << QStringLiteral(
                   "Ancienne méthode : 0.0 s, 0 dossiers\nNouvelle méthode refusée par Mail (Mail n'est "
                   "pas ouvert.) : l'ancienne reste utilisée.");
    }
    void report_formatsAndCompares()
    {
        QFETCH(FolderTiming::Measurement, measurement);
        QFETCH(QString, expected);
        QCOMPARE(FolderTiming::report(measurement), expected);
    }

    void oneDecimal_ignoresTheLocale()
    {
        // French writes a decimal comma, so a conversion that followed the default locale would
        // give 2,2 here.
        QLocale::setDefault(QLocale(QLocale::French));
        // 2.25 is another exact tie that goes down to 2.2, while 12.96 rounds up and carries into
        // 13.0.
        QCOMPARE(FolderTiming::oneDecimal(2.25), QStringLiteral("2.2"));
        QCOMPARE(FolderTiming::oneDecimal(12.96), QStringLiteral("13.0"));
        // The default locale belongs to the whole process, so it must not stay French for whatever
        // runs next.
        QLocale::setDefault(QLocale::c());
    }
};

// The model needs an event loop but no widgets, so a core application is enough. The .moc include
// below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMailDiagnostics)
#include "tst_MailDiagnostics.moc"
