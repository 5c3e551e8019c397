/*
 * Runs the application's mail service against a store on disk instead of Mail. Calls go from
 * MailAutomationService through StandInScriptHost to the files under the store root, while the
 * test prepares and inspects the same files with its own MailStore. Every test and data row gets a
 * fresh store, host and service. Failures are provoked by fault settings written under that root,
 * or by the state of the store itself, and the expected result is a particular MailError. Most
 * refusals are followed by a look at the folders, to show that nothing was moved or drafted.
 */
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/MailSafety.h"
#include "Core/Mail/MailScriptSupport.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MessageText.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/ErrorOf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;

namespace {

const QString pro = QStringLiteral("Pro");
const QString gmail = QStringLiteral("Gmail");
const QString inbox = QStringLiteral("INBOX");

// Builds a message with CRLF line ends. An empty id leaves the Message-ID line out, which lets a
// test supply its own spelling through extra. extra must consist of whole header lines, each with
// its CRLF, because the blank line that ends the headers follows directly.
QByteArray rawMessage(const QByteArray& id, const QByteArray& subject, const QByteArray& from,
                      const QByteArray& extra = {}, const QByteArray& body = "Bonjour,\r\nune question.\r\n")
{
    QByteArray raw = "From: " + from +
                     "\r\nTo: Claire <claire@pro.example>, Paul <paul@pro.example>\r\n"
                     "Cc: marie@client.example\r\nSubject: " +
                     subject + "\r\n";
    if (!id.isEmpty())
        raw += "Message-ID: <" + id + ">\r\n";
    return raw + extra + "\r\n" + body;
}

// The time is in seconds since 1970, so a larger number is a newer message; the tests depend on
// this order, not on the Date header, which rawMessage does not write.
NewMessage at(const QByteArray& raw, qint64 secs)
{
    NewMessage m;
    m.raw = raw;
    m.dateReceived = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    return m;
}

// Leaves mailID unset, so an action has only Message-ID, account and folder to find the message
// by. Tests that want one exact message set mailID themselves.
MailMessageSnapshot snapshotOf(const QString& id, const QString& account, const QString& folder,
                               const QString& sender = QStringLiteral("Jean <jean@client.example>"))
{
    MailMessageSnapshot m;
    m.messageID = id;
    m.accountName = account;
    m.mailboxName = folder;
    m.sender = sender;
    return m;
}

// Empty when python3 is not installed; the caller then skips its test.
QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

class TestStandInMail : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The test's own handle on the store. The host is given only the root path, so what one side
    // changes reaches the other through the files.
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<StandInScriptHost> m_host;
    std::unique_ptr<MailAutomationService> m_service;
    // The length in milliseconds of each pause the host asked for, in order. Pauses are recorded
    // and not slept, so waiting code runs at once and its waits can be counted.
    QList<int> m_pauses;
    // Store ids by a short test name. A move gives the message a new id, so an entry is only good
    // until its message is moved.
    QHash<QString, qint64> m_ids;

    // Replaces the whole set of faults: an empty object brings back normal behaviour.
    void setFaults(const QJsonObject& faults) { FaultControl::write(m_store->root(), faults); }

private Q_SLOTS:
    // Faults take effect only while this variable is "1"; without it the fault tests would see
    // ordinary answers.
    void initTestCase() { qputenv("CORVELLE_STANDIN_FAULTS", "1"); }

    // Qt Test calls this before every test and every data row, so no row sees what another one
    // moved, deleted or selected.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path() + QStringLiteral("/store"));
        AccountRecord a;
        a.name = pro;
        a.addresses = {QStringLiteral("claire@pro.example")};
        a.trashFolder = QStringLiteral("Corbeille");
        a.draftsFolder = QStringLiteral("Brouillons");
        AccountRecord g;
        g.name = gmail;
        g.addresses = {QStringLiteral("claire@gmail.example")};
        g.trashFolder = QStringLiteral("[Gmail]/Corbeille");
        g.draftsFolder = QStringLiteral("[Gmail]/Brouillons");
        // The local account has no name and gets no folders.
        AccountRecord local;
        local.type = QStringLiteral("local");
        m_store->create({a, g, local});
        // Only the nested path is created here, so "Clients" itself holds no messages and is not a
        // valid destination.
        for (const char* f : {"INBOX", "Clients/2024", "Brouillons", "Spam", "Corbeille"})
            m_store->createFolder(pro, QString::fromUtf8(f));
        for (const char* f :
             {"INBOX", "Voyages", "[Gmail]/Corbeille", "[Gmail]/Brouillons", "[Gmail]/Tous les messages"})
            m_store->createFolder(gmail, QString::fromUtf8(f));

        // Five messages go into the Pro inbox, a number that later tests compare with after a
        // refused move. They are not added in date order: the times are 1000, 3000, 2000, 4000 and
        // 500, so picking the newest cannot succeed by taking the first or the last.
        m_ids.clear();
        m_ids[QStringLiteral("old")] = m_store->addMessage(
            pro, inbox, at(rawMessage("old@x", "Ancien", "Jean <jean@client.example>"), 1000));
        // Covers several decodings at once: an encoded subject that reads "Été 2024", a Reply-To
        // that differs from the sender, and a quoted-printable windows-1252 body in which =80 is
        // the euro sign.
        m_ids[QStringLiteral("new")] = m_store->addMessage(
            pro, inbox,
            at(rawMessage("new@x", "=?UTF-8?Q?=C3=89t=C3=A9_2024?=", "Jean <jean@client.example>",
                          "Reply-To: Support <support@client.example>\r\nContent-Type: text/plain; "
                          "charset=windows-1252\r\n"
                          "Content-Transfer-Encoding: quoted-printable\r\n",
                          "Prix : 10 =80, d=E9j=E0 pay=E9.\r\n"),
               3000));
        m_ids[QStringLiteral("mid")] = m_store->addMessage(
            pro, inbox, at(rawMessage("mid@x", "Milieu", "Jean <jean@client.example>"), 2000));
        m_ids[QStringLiteral("noid")] = m_store->addMessage(
            pro, inbox, at(rawMessage("", "Sans id", "Jean <jean@client.example>"), 4000));
        m_ids[QStringLiteral("noreply")] = m_store->addMessage(
            pro, inbox, at(rawMessage("auto@x", "Colis", "Colis <no-reply@colis.example>"), 500));
        m_ids[QStringLiteral("spam")] = m_store->addMessage(
            pro, QStringLiteral("Spam"), at(rawMessage("spam@x", "Promo", "p@x.example"), 10));

        m_host = std::make_shared<StandInScriptHost>(m_store->root());
        m_pauses.clear();
        // Must be set before the service is used, or a test that waits for a move would really
        // wait.
        m_host->setPause([this](int ms) { m_pauses.append(ms); });
        m_service = std::make_unique<MailAutomationService>(m_host);
        setFaults({});
    }

    void listAccounts_endsWithLocalAndListsNestedPaths()
    {
        const QList<MailAccountInfo> accounts = m_service->listAccounts();
        QCOMPARE(accounts.size(), 3);
        QCOMPARE(accounts.at(0).name, pro);
        // The folders come back sorted and not in the order in which init created them; a nested
        // folder is listed by its full path.
        QCOMPARE(accounts.at(0).mailboxes,
                 QStringList({QStringLiteral("Brouillons"), QStringLiteral("Clients/2024"),
                              QStringLiteral("Corbeille"), QStringLiteral("INBOX"), QStringLiteral("Spam")}));
        QVERIFY(accounts.at(1).isGmail());
        // "[Gmail]" exists only as the parent of other folders, so it is left out while its
        // children are listed.
        QVERIFY(!accounts.at(1).mailboxes.contains(QStringLiteral("[Gmail]")));
        QVERIFY(accounts.at(1).mailboxes.contains(QStringLiteral("[Gmail]/Tous les messages")));
        QCOMPARE(accounts.at(2), (MailAccountInfo{QString(), QStringLiteral("local"), true, {}}));
    }

    // A folder's path is built from its own name and at most 12 parents, so 13 names at most. For
    // 1/2/…/15 the two outermost names are lost and 3/…/15 is listed, while 1/…/13 just fits and
    // stays whole.
    void listAccounts_namesAtMostTwelveLevelsAboveAFolder()
    {
        QStringList deep;
        for (int i = 1; i <= 15; ++i)
            deep.append(QString::number(i));
        m_store->createFolder(gmail, deep.join(QLatin1Char('/')));
        m_store->createFolder(gmail, deep.mid(0, 13).join(QLatin1Char('/')));
        const QStringList boxes = m_service->listAccounts().at(1).mailboxes;
        QVERIFY(boxes.contains(deep.mid(2).join(QLatin1Char('/'))));
        QVERIFY(boxes.contains(deep.mid(0, 13).join(QLatin1Char('/'))));
    }

    void readSelection_readsNewestOfSeveralAndCountsThem()
    {
        m_store->setSelection(
            {{m_ids[QStringLiteral("old")], m_ids[QStringLiteral("new")], m_ids[QStringLiteral("mid")]}, {}});
        // The limit of 12 counts decoded characters: "Prix : 10 €," is exactly 12, whereas in the
        // raw bytes the euro sign alone takes three. The rest of the body is cut off, which the
        // flag below reports.
        const MailMessageSnapshot m = m_service->readSelectedMessage(12);
        QCOMPARE(m.messageID, QStringLiteral("new@x"));
        QCOMPARE(m.subject, QStringLiteral("Été 2024"));
        QCOMPARE(m.sender, QStringLiteral("Jean <jean@client.example>"));
        QCOMPARE(m.accountName, pro);
        QCOMPARE(m.mailboxName, inbox);
        QCOMPARE(m.body, QStringLiteral("Prix : 10 €,"));
        QVERIFY(m.bodyWasTruncated);
        QCOMPARE(m.selectedCount, 3);
        QCOMPARE(m.replyTo, QStringLiteral("Support <support@client.example>"));
    }

    void readSelection_fallsBackToViewersWhenApplicationSelectionIsEmpty()
    {
        // An empty application selection and a first viewer without a list are both passed over;
        // the second viewer supplies the message, and the count is taken from its list.
        m_store->setSelection({{}, {std::nullopt, QList<qint64>{m_ids[QStringLiteral("mid")]}}});
        const MailMessageSnapshot m = m_service->readSelectedMessage(1000);
        QCOMPARE(m.messageID, QStringLiteral("mid@x"));
        QVERIFY(!m.bodyWasTruncated);
        QCOMPARE(m.selectedCount, 1);
    }

    void readSelection_withNothingSelectedIsNoSelection_data()
    {
        QTest::addColumn<bool>("selectGone");
        QTest::addRow("empty everywhere") << false;
        QTest::addRow("selected message deleted since") << true;
    }
    void readSelection_withNothingSelectedIsNoSelection()
    {
        QFETCH(bool, selectGone);
        if (selectGone) {
            // The selection is stored first and the message deleted after, so the stored selection
            // still names an id that no longer exists. That has to count as nothing selected, not
            // as an unreadable answer.
            m_store->setSelection({{m_ids[QStringLiteral("mid")]}, {std::nullopt}});
            m_store->deleteMessages(pro, inbox, {m_ids[QStringLiteral("mid")]});
        } else {
            m_store->setSelection({{}, {std::nullopt, QList<qint64>{}}});
        }
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->readSelectedMessage(10); }),
                 MailError::noSelection());
    }

    // A message without a Message-ID gives an error, never a snapshot with an empty messageID.
    void readSelection_ofMessageWithoutIdIsUnreadable()
    {
        m_store->setSelection({{m_ids[QStringLiteral("noid")]}, {}});
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->readSelectedMessage(10); }),
                 MailError::script(-1, QStringLiteral("réponse de Mail illisible")));
    }

    // The refusal goes by the name alone and comes before any look-up. Pro has no folder spelled
    // "CORBEILLE", none called "Indésirables" and no "[Gmail]/Tous les messages", yet none of
    // these rows may end in mailboxNotFound. The last row writes é as e plus a combining accent,
    // so names have to be normalized as well as compared without regard to case.
    void move_refusesForbiddenDestinationsWithoutTouchingTheStore_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addRow("trash upper case") << QStringLiteral("CORBEILLE");
        QTest::addRow("gmail all mail") << QStringLiteral("[Gmail]/Tous les messages");
        QTest::addRow("drafts mixed case") << QStringLiteral("BrouilLons");
        QTest::addRow("decomposed junk")
            << QStringLiteral("Indésirables").normalized(QString::NormalizationForm_D);
    }
    void move_refusesForbiddenDestinationsWithoutTouchingTheStore()
    {
        QFETCH(QString, destination);
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, inbox), destination);
                 }),
                 MailError::forbiddenDestination(destination));
        QCOMPARE(m_store->messages(pro, inbox).size(), 5);
    }

    // Here the destination is valid and the source is the reason for the refusal.
    void move_fromJunkIsUnreliable()
    {
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->moveMessage(snapshotOf(QStringLiteral("spam@x"), pro, QStringLiteral("Spam")),
                                            QStringLiteral("Clients/2024"));
                 }),
                 MailError::unreliableSource(QStringLiteral("Spam")));
        QCOMPARE(m_store->messages(pro, QStringLiteral("Spam")).size(), 1);
    }

    void move_arrivesWithANewId()
    {
        m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, inbox),
                               QStringLiteral("Clients/2024"));
        const QList<MessageRecord> moved = m_store->messages(pro, QStringLiteral("Clients/2024"));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().messageId, QStringLiteral("mid@x"));
        // Code that keeps the old id cannot find the message after a move; the Message-ID is what
        // stays the same.
        QVERIFY(moved.first().id != m_ids[QStringLiteral("mid")]);
        QCOMPARE(m_store->messages(pro, inbox).size(), 4);
        // A move that is confirmed at the first check needs no waiting.
        QVERIFY(m_pauses.isEmpty());
    }

    void move_toMissingDestinationNamesThePath_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addRow("absent") << QStringLiteral("Clients/2025");
        // "Voyages" does exist, but in the Gmail account: a destination is looked up only in the
        // account of the message. The next row must not reach that account by way of ".." either.
        QTest::addRow("other account's folder") << QStringLiteral("Voyages");
        QTest::addRow("escape attempt") << QStringLiteral("../Gmail/INBOX");
        QTest::addRow("container only") << QStringLiteral("Clients");
    }
    void move_toMissingDestinationNamesThePath()
    {
        QFETCH(QString, destination);
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, inbox), destination);
                 }),
                 MailError::mailboxNotFound(destination));
        QCOMPARE(m_store->messages(pro, inbox).size(), 5);
    }

    // In the first row the message now lies in Clients/2024 while the snapshot still says INBOX;
    // it is not searched for elsewhere. In the second the source folder does not exist, which is
    // reported as a missing message, unlike a missing destination.
    void move_ofMessageThatLeftItsFolderIsNotFound_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addRow("moved away") << inbox;
        QTest::addRow("folder gone") << QStringLiteral("Archives");
    }
    void move_ofMessageThatLeftItsFolderIsNotFound()
    {
        QFETCH(QString, folder);
        m_store->moveMessage(pro, inbox, m_ids[QStringLiteral("mid")], pro, QStringLiteral("Clients/2024"));
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, folder),
                                            QStringLiteral("Clients/2024"));
                 }),
                 MailError::messageNotFound());
    }

    // The message's file name is at the file system's limit, so it cannot take its ":2," info in the
    // destination's cur/: the move fails. A copy with the same Message-ID already in the destination
    // must not pass for the moved message.
    void move_thatFailsIsAnErrorEvenWithACopyAlreadyThere()
    {
        const QString clients = QStringLiteral("Clients/2024");
        m_store->addMessage(pro, clients,
                            at(rawMessage("dup@x", "Copie", "Jean <jean@client.example>"), 100));
        // The prefix is 14 bytes long, so 241 x fill it up to 255, the usual limit for one file
        // name. Adding ":2," would make 258.
        QByteArray name = "1700000000.M1.";
        name += QByteArray(255 - name.size(), 'x');
        // Written straight into new/ rather than through addMessage, because the test has to
        // decide the file name.
        QFile file(m_store->folderDirectory(pro, inbox) + QStringLiteral("/new/") +
                   QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rawMessage("dup@x", "Original", "Jean <jean@client.example>"));
        file.close();

        const std::optional<MailError> error = Testing::errorOf<MailError>(
            [&] { m_service->moveMessage(snapshotOf(QStringLiteral("dup@x"), pro, inbox), clients); });
        QVERIFY(error);
        // Only the part of the description that comes from the error number is compared; the text
        // after it is left open.
        QVERIFY2(error->description().startsWith(MailError::script(-10000, QString()).description()),
                 qPrintable(error->description()));
        // The original stays where it was, and the destination still holds just the copy that was
        // there before. No pause was asked for, so the error came from the move itself and not
        // from waiting in vain for the message to arrive.
        QVERIFY(file.exists());
        QCOMPARE(m_store->messages(pro, clients).size(), 1);
        QVERIFY(m_pauses.isEmpty());
    }

    void move_thatNeverArrivesIsNotConfirmedAfterTwentyChecks()
    {
        // The interval of 7 ms is an unusual value, chosen here so that the recorded pauses show
        // it was read from the settings.
        setFaults({{QStringLiteral("moveCheckIntervalMs"), 7},
                   {QStringLiteral("inProcess"), QJsonObject{{QStringLiteral("moveNeverArrives"), true}}}});
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, inbox),
                                            QStringLiteral("Clients/2024"));
                 }),
                 MailError::moveNotConfirmed());
        // Round brackets matter: this is a list of twenty sevens, whereas braces would give a list
        // of the two numbers 20 and 7.
        QCOMPARE(m_pauses, QList<int>(20, 7));
    }

    // Each row is the "inProcess" part of the settings. An "error" object gives the number and
    // optionally a message; "handler" names the handler it is meant for, here the one listAccounts
    // uses. Known numbers become errors of their own, such as -600 for a Mail that is not running,
    // while 1234 is passed on with its text.
    void faults_mapToMailErrors_data()
    {
        QTest::addColumn<QJsonObject>("inProcess");
        QTest::addColumn<MailError>("expected");
        QTest::addRow("automation refused")
            << QJsonObject{{QStringLiteral("automationRefused"), true}} << MailError::automationDenied();
        QTest::addRow("not running") << QJsonObject{{QStringLiteral("error"),
                                                     QJsonObject{{QStringLiteral("number"), -600}}}}
                                     << MailError::mailNotRunning();
        QTest::addRow("any number for this handler")
            << QJsonObject{{QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("number"), 1234},
                                        {QStringLiteral("message"), QStringLiteral("panne")},
                                        {QStringLiteral("handler"), QStringLiteral("list_accounts")}}}}
            << MailError::script(1234, QStringLiteral("panne"));
        QTest::addRow("compile failure")
            << QJsonObject{{QStringLiteral("compileFails"), true}}
            << MailError::script(-2741,
                                 QStringLiteral("Erreur de syntaxe : le script ne peut pas être compilé."));
    }
    void faults_mapToMailErrors()
    {
        QFETCH(QJsonObject, inProcess);
        QFETCH(MailError, expected);
        setFaults({{QStringLiteral("inProcess"), inProcess}});
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->listAccounts(); }), expected);
        // The fault cleared, the same service works again (a failed compilation is retried).
        setFaults({});
        QCOMPARE(m_service->listAccounts().size(), 3);
    }

    void faults_areIgnoredUnlessEnabled()
    {
        setFaults({{QStringLiteral("inProcess"), QJsonObject{{QStringLiteral("automationRefused"), true}}}});
        qputenv("CORVELLE_STANDIN_FAULTS", "0");
        // The variable belongs to the whole process. The guard sets it back even when the check
        // below fails and returns early; otherwise the fault tests that follow would run without
        // faults.
        const auto restore = qScopeGuard([] { qputenv("CORVELLE_STANDIN_FAULTS", "1"); });
        QCOMPARE(m_service->listAccounts().size(), 3);
    }

    void missingStore_isMailNotRunning()
    {
        // Needs a service of its own, since the one from init points at a store that exists.
        MailAutomationService service(
            std::make_shared<StandInScriptHost>(m_dir->path() + QStringLiteral("/absent")));
        QCOMPARE(Testing::errorOf<MailError>([&] { service.listAccounts(); }), MailError::mailNotRunning());
    }

    void unknownProgramText_doesNotCompile()
    {
        // This is well-formed AppleScript, yet the host refuses it, with the same number as a
        // forced compile failure: being valid is not enough for a program to be accepted.
        auto script = m_host->makeScript(QStringLiteral("on run\nend run"));
        std::optional<QVariantMap> info;
        QVERIFY(!script->compile(info));
        QCOMPARE(info->value(ScriptErrorKeys::number).toInt(), -2741);
    }

    void replyDraft_toNoReplyOnlyTargetOpensNoDraft()
    {
        // The snapshot has no Reply-To, so the sender is the only possible recipient, and it is a
        // no-reply address. The error names that address, and the drafts folder must stay empty.
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->createReplyDraft(snapshotOf(QStringLiteral("auto@x"), pro, inbox,
                                                            QStringLiteral("Colis <no-reply@colis.example>")),
                                                 QStringLiteral("Merci"), false);
                 }),
                 MailError::noReplyAddress(QStringLiteral("Colis <no-reply@colis.example>")));
        QVERIFY(m_store->messages(pro, QStringLiteral("Brouillons")).isEmpty());
    }

    void replyDraft_ofVanishedMessageIsNotFound()
    {
        // The snapshot outlives its message, as when mail is deleted between reading and replying.
        m_store->deleteMessages(pro, inbox, {m_ids[QStringLiteral("mid")]});
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->createReplyDraft(snapshotOf(QStringLiteral("mid@x"), pro, inbox),
                                                 QStringLiteral("x"), false);
                 }),
                 MailError::messageNotFound());
        QVERIFY(m_store->messages(pro, QStringLiteral("Brouillons")).isEmpty());
    }

    // A sender may reuse the Message-ID of another message of the thread: given only the Message-ID,
    // the message the user acted on cannot be told from the other one, so neither a move nor a draft
    // touches either of them. A message with that Message-ID in another folder is outside the search
    // and changes nothing.
    void actions_onAMessageIdHeldTwiceInTheFolderDoNothing_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("sharedInFolder");
        QTest::addRow("move, two in the folder") << false << true;
        QTest::addRow("draft, two in the folder") << true << true;
        QTest::addRow("move, other one elsewhere") << false << false;
        QTest::addRow("draft, other one elsewhere") << true << false;
    }
    void actions_onAMessageIdHeldTwiceInTheFolderDoNothing()
    {
        QFETCH(bool, draft);
        QFETCH(bool, sharedInFolder);
        const QString clients = QStringLiteral("Clients/2024");
        // The second message has the same Message-ID but another sender, and sits either beside
        // the first or in the folder that the move goes to.
        m_store->addMessage(pro, sharedInFolder ? inbox : clients,
                            at(rawMessage("mid@x", "Re: Milieu", "Intrus <intrus@ailleurs.example>",
                                          "Reply-To: intrus@ailleurs.example\r\n"),
                               2500));
        const QList<MessageRecord> inboxBefore = m_store->messages(pro, inbox);
        // One action for both kinds of row, so that the success and the refusal below run exactly
        // the same call.
        const auto act = [&] {
            if (draft)
                m_service->createReplyDraft(snapshotOf(QStringLiteral("mid@x"), pro, inbox),
                                            QStringLiteral("Merci"), false);
            else
                m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, inbox), clients);
        };
        if (!sharedInFolder) {
            act();
            // A draft gives one message in the drafts folder. A move gives two in Clients/2024,
            // because the other message with this Message-ID was already there.
            QCOMPARE(m_store->messages(pro, draft ? QStringLiteral("Brouillons") : clients).size(),
                     draft ? 1 : 2);
            return;
        }
        QCOMPARE(Testing::errorOf<MailError>(act), MailError::ambiguousMessage());
        // Compares the whole records and not just their number, so a changed flag or id would show
        // as well.
        QCOMPARE(m_store->messages(pro, inbox), inboxBefore);
        QVERIFY(m_store->messages(pro, clients).isEmpty());
        QVERIFY(m_store->messages(pro, QStringLiteral("Brouillons")).isEmpty());
    }

    // Given the picked message's Mail id, the action reaches that message alone, whatever else in the
    // folder holds its Message-ID as the application reads it: a look-alike spelling of it, or a copy
    // of the same message received twice (directly and through a list), which is not refused.
    void actions_reachThePickedMessageAlone_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QByteArray>("otherHeader"); // the other message's Message-ID line
        QTest::addColumn<bool>("pickOther");
        // The encoded word spells <mid@x>: =3C is <, =40 is @ and =3E is >. With six spellings,
        // two actions and two choices of message the loops below make 24 rows.
        const QList<std::pair<const char*, QByteArray>> spellings = {
            {"doubled brackets", "Message-ID: <<mid@x>>\r\n"},
            {"extra closing bracket", "Message-ID: <mid@x>>\r\n"},
            {"extra opening bracket", "Message-ID: <<mid@x>\r\n"},
            {"encoded word", "Message-ID: =?utf-8?q?=3Cmid=40x=3E?=\r\n"},
            {"after a byte order mark", "Message-ID: \xEF\xBB\xBF<mid@x>\r\n"},
            {"copy received twice", "Message-ID: <mid@x>\r\n"},
        };
        for (const auto& [name, header] : spellings) {
            for (const bool draft : {false, true}) {
                for (const bool pickOther : {false, true})
                    QTest::addRow("%s, %s, %s picked", name, draft ? "draft" : "move",
                                  pickOther ? "other" : "genuine")
                        << draft << header << pickOther;
            }
        }
    }
    void actions_reachThePickedMessageAlone()
    {
        QFETCH(bool, draft);
        QFETCH(QByteArray, otherHeader);
        QFETCH(bool, pickOther);
        const QString clients = QStringLiteral("Clients/2024");
        const qint64 genuine = m_ids[QStringLiteral("mid")];
        // The id argument is empty, so otherHeader is the message's only Message-ID line.
        const qint64 other = m_store->addMessage(
            pro, inbox,
            at(rawMessage("", "Re: Milieu", "Intrus <intrus@ailleurs.example>", otherHeader), 2500));
        // Checks the premise first: the store must read both messages as mid@x. Were one spelling
        // read differently, the rest would pass without any ambiguity to resolve.
        for (const MessageRecord& r : m_store->messages(pro, inbox)) {
            if (r.id == genuine || r.id == other)
                QCOMPARE(r.messageId, QStringLiteral("mid@x"));
        }
        const qint64 picked = pickOther ? other : genuine;
        MailMessageSnapshot m = snapshotOf(QStringLiteral("mid@x"), pro, inbox);
        // This is what separates the two messages; without it the action would be refused as
        // ambiguous.
        m.mailID = picked;
        if (draft) {
            m_service->createReplyDraft(m, QStringLiteral("Merci"), false);
            const QList<MessageRecord> drafts = m_store->messages(pro, QStringLiteral("Brouillons"));
            QCOMPARE(drafts.size(), 1);
            const QByteArray headers = MessageText::headerBlock(
                m_store->rawMessage(pro, QStringLiteral("Brouillons"), drafts.first()));
            // The snapshot names Jean as the sender in every row, yet the draft must go to the
            // other sender when that message was picked. So the recipient shows which stored
            // message was answered.
            const QString to = MessageText::header(headers, "To");
            QVERIFY2(to.contains(pickOther ? QStringLiteral("intrus@ailleurs.example")
                                           : QStringLiteral("jean@client.example")),
                     qPrintable(to));
            return;
        }
        m_service->moveMessage(m, clients);
        // Ids are compared because the Message-ID is the same for both and would not tell which of
        // them left.
        QList<qint64> left;
        for (const MessageRecord& r : m_store->messages(pro, inbox))
            left.append(r.id);
        QVERIFY(!left.contains(picked));
        QVERIFY(left.contains(pickOther ? genuine : other));
        QCOMPARE(m_store->messages(pro, clients).size(), 1);
    }

    // A Mail id that no longer holds the Message-ID read (the message left and another took the id) or
    // that the folder does not hold is not the picked message: nothing happens.
    void actions_onAMailIdThatIsNotThePickedMessageDoNothing_data()
    {
        // Each row breaks one of two conditions. In the first, the id is a message of the inbox
        // whose Message-ID is mid@x, not old@x. In the second, id and Message-ID belong together,
        // but the message is in Spam while the snapshot says INBOX.
        QTest::addColumn<QString>("messageID");
        QTest::addColumn<QString>("idName");
        QTest::addRow("other Message-ID") << QStringLiteral("old@x") << QStringLiteral("mid");
        QTest::addRow("message of another folder") << QStringLiteral("spam@x") << QStringLiteral("spam");
    }
    void actions_onAMailIdThatIsNotThePickedMessageDoNothing()
    {
        QFETCH(QString, messageID);
        QFETCH(QString, idName);
        MailMessageSnapshot m = snapshotOf(messageID, pro, inbox);
        m.mailID = m_ids[idName];
        const QList<MessageRecord> before = m_store->messages(pro, inbox);
        QCOMPARE(
            Testing::errorOf<MailError>([&] { m_service->moveMessage(m, QStringLiteral("Clients/2024")); }),
            MailError::messageNotFound());
        QCOMPARE(
            Testing::errorOf<MailError>([&] { m_service->createReplyDraft(m, QStringLiteral("x"), false); }),
            MailError::messageNotFound());
        QCOMPARE(m_store->messages(pro, inbox), before);
        QVERIFY(m_store->messages(pro, QStringLiteral("Brouillons")).isEmpty());
    }

    // The reading and the store's look-up read one Message-ID alike, stray characters after it
    // included: a caller that gives only the Message-ID the reading produced reaches the message.
    void actions_byTheMessageIdReadReachAMessageWithStrayCharacters_data()
    {
        // The stray characters are a second carriage return, a no-break space in UTF-8 (C2 A0),
        // and plain blanks on both sides of the id.
        QTest::addColumn<QByteArray>("header");
        QTest::addRow("carriage return, carriage return, line feed")
            << QByteArray("Message-ID: <odd@x>\r\r\n");
        QTest::addRow("no-break space") << QByteArray("Message-ID: <odd@x>\xC2\xA0\r\n");
        QTest::addRow("spaces and tab") << QByteArray("Message-ID:  \t<odd@x> \t\r\n");
    }
    void actions_byTheMessageIdReadReachAMessageWithStrayCharacters()
    {
        QFETCH(QByteArray, header);
        const qint64 id = m_store->addMessage(
            pro, inbox, at(rawMessage("", "Bizarre", "Jean <jean@client.example>", header), 2600));
        const QString source = MessageText::sourceText(m_store->rawMessage(pro, inbox, id));
        // Puts together by hand the kind of reply the reading service parses: fields joined by the
        // unit separator, with the store id first and the message source last. The Message-ID used
        // below is therefore the one the application itself extracted.
        const QList<ReadMessage> read = AppleScriptReadingService::parseDetails(
            QString::number(id) + MailScripts::unitSeparator + QStringLiteral("false") +
                MailScripts::unitSeparator + source,
            {}, pro, inbox, 8000);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().messageID, QStringLiteral("odd@x"));
        // The draft has to come before the move: both look for the message in the inbox, and the
        // move takes it away.
        m_service->createReplyDraft(snapshotOf(read.first().messageID, pro, inbox), QStringLiteral("Merci"),
                                    false);
        m_service->moveMessage(snapshotOf(read.first().messageID, pro, inbox),
                               QStringLiteral("Clients/2024"));
        QCOMPARE(m_store->messages(pro, QStringLiteral("Brouillons")).size(), 1);
        QCOMPARE(m_store->messages(pro, QStringLiteral("Clients/2024")).size(), 1);
    }

    // The selection is read with its Mail id, so the assistant's actions reach that very message even
    // with a copy of it in the folder.
    void readSelection_givesTheMailIdTheActionsUse()
    {
        // Same Message-ID as "mid" in the same folder, so an action that went by Message-ID alone
        // would be refused.
        const qint64 copy = m_store->addMessage(
            pro, inbox, at(rawMessage("mid@x", "Milieu", "Liste <liste@client.example>"), 2001));
        Selection s;
        s.application = {m_ids[QStringLiteral("mid")]};
        m_store->setSelection(s);
        const MailMessageSnapshot m = m_service->readSelectedMessage(100);
        QCOMPARE(m.mailID, m_ids[QStringLiteral("mid")]);
        // The snapshot is passed on just as it was read; the test does not fill in mailID.
        m_service->moveMessage(m, QStringLiteral("Clients/2024"));
        QList<qint64> left;
        for (const MessageRecord& r : m_store->messages(pro, inbox))
            left.append(r.id);
        QVERIFY(left.contains(copy));
        QVERIFY(!left.contains(m_ids[QStringLiteral("mid")]));
    }

    // A store whose lock a stuck holder keeps answers as a Mail that does not respond, after a bound,
    // and nothing is moved or written; the lock is not taken from the holder however long it has held
    // it.
    void actions_onAStoreHeldByAStuckHolderTimeOut()
    {
        // The waiting time is shared by all stores in the process. It is cut to 50 ms to keep the
        // test short, and the guard restores it even if a check fails.
        MailStore::setLockWaitMs(50);
        const auto restore = qScopeGuard([] { MailStore::setLockWaitMs(20000); });
        const QList<MessageRecord> before = m_store->messages(pro, inbox);
        // The holder: another program, stuck in the middle of a change for an hour. It keeps the lock
        // file's native lock, as QLockFile does, for as long as it runs.
        QFile lockFile(m_store->metadataDir() + QStringLiteral("/lock"));
        QProcess holder;
        // The shell receives the file name as $0, opens it as descriptor 9 and locks it without
        // waiting. The final exec replaces the shell with sleep, so the process id stays the same,
        // the descriptor stays open, and the lock ends when that process is killed.
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9<>\"$0\" && flock -n 9 && echo held && exec sleep 60"),
                      lockFile.fileName()});
        QVERIFY(holder.waitForStarted());
        // Also ends the holder when a check fails early; without it the sleeping process could
        // outlast the test. Killing it a second time does no harm.
        const auto stopHolder = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished();
        });
        QByteArray said; // once it holds the native lock
        // The output may arrive in pieces, so it is collected over the repeated tries. The file
        // may only be filled in once the lock is held, or the store could find an unlocked file.
        QTRY_VERIFY((said += holder.readAllStandardOutput()).contains("held\n"));
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        // Process id, program name and host name, one per line, as QLockFile writes them. They
        // have to match the live process: QLockFile compares the name with that of the running
        // program, so a wrong one would make the lock look abandoned.
        lockFile.write(QByteArray::number(holder.processId()) + "\nsleep\n" +
                       QSysInfo::machineHostName().toUtf8() + '\n');
        QVERIFY(lockFile.flush());
        // An hour is far beyond the 30 seconds after which QLockFile by default may treat a lock
        // as stale, so a store that judged by age would take it.
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        lockFile.close();
        const MailError timedOut =
            MailError::script(-1712, QStringLiteral("Mail got an error: AppleEvent timed out."));
        // The move and the draft must both give up with the timeout error, each after its own wait
        // for the lock.
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->moveMessage(snapshotOf(QStringLiteral("mid@x"), pro, inbox),
                                            QStringLiteral("Clients/2024"));
                 }),
                 timedOut);
        QCOMPARE(Testing::errorOf<MailError>([&] {
                     m_service->createReplyDraft(snapshotOf(QStringLiteral("mid@x"), pro, inbox),
                                                 QStringLiteral("x"), false);
                 }),
                 timedOut);
        QVERIFY(QFileInfo::exists(lockFile.fileName())); // still the holder's
        holder.kill(); // a holder that is gone leaves a stale lock, which the next change takes
        holder.waitForFinished();
        QCOMPARE(m_store->messages(pro, inbox), before);
        QVERIFY(m_store->messages(pro, QStringLiteral("Clients/2024")).isEmpty());
        QVERIFY(m_store->messages(pro, QStringLiteral("Brouillons")).isEmpty());
    }

    void replyDraft_isAMessageAStandardParserReads_data()
    {
        QTest::addColumn<bool>("replyAll");
        QTest::addColumn<QString>("cc");
        QTest::addRow("reply") << false << QString();
        QTest::addRow("reply all leaves own address out")
            << true << QStringLiteral("Paul <paul@pro.example>, marie@client.example");
    }
    void replyDraft_isAMessageAStandardParserReads()
    {
        QFETCH(bool, replyAll);
        QFETCH(QString, cc);
        if (python().isEmpty())
            QSKIP("python3 is not installed");
        MailMessageSnapshot m = snapshotOf(QStringLiteral("new@x"), pro, inbox);
        // Differs from the sender Jean, so the To check below shows that Reply-To takes
        // precedence.
        m.replyTo = QStringLiteral("Support <support@client.example>");
        m.body = QStringLiteral("Prix : 10 €");
        // The 120 x make a line longer than quoted-printable allows, and the accents need a
        // charset: the text survives only if folding, encoding and the declared headers agree.
        const QString reply =
            QStringLiteral("Bonjour,\n\nC'est noté, réglé à 100 %. Une ligne très longue ") +
            QString(120, QLatin1Char('x')) + QStringLiteral("\n\nClaire");
        m_service->createReplyDraft(m, reply, replyAll);
        const QList<MessageRecord> drafts = m_store->messages(pro, QStringLiteral("Brouillons"));
        QCOMPARE(drafts.size(), 1);
        const QByteArray raw = m_store->rawMessage(pro, QStringLiteral("Brouillons"), drafts.first());

        QProcess parser;
        // The strict policy raises an error on a malformed message, so a defect shows up as a
        // non-zero exit code as well as in the count.
        parser.start(
            python(),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, json, email\n"
                 "from email import policy\n"
                 "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.strict)\n"
                 "print(json.dumps({'to': str(m['To']), 'cc': str(m['Cc'] or ''), 'subject': "
                 "str(m['Subject']),\n"
                 " 'irt': str(m['In-Reply-To']), 'refs': str(m['References']), 'from': str(m['From']),\n"
                 " 'defects': len(m.defects), 'body': "
                 "m.get_body(preferencelist=('plain',)).get_content()}))\n")});
        QVERIFY(parser.waitForStarted(30000));
        parser.write(raw);
        // Signals end of input; the parser reads everything before it prints.
        parser.closeWriteChannel();
        QVERIFY(parser.waitForFinished(30000));
        QCOMPARE(parser.exitCode(), 0);
        const QJsonObject parsed = QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
        QCOMPARE(parsed.value(QStringLiteral("to")).toString(),
                 QStringLiteral("Support <support@client.example>"));
        QCOMPARE(parsed.value(QStringLiteral("cc")).toString(), cc);
        QCOMPARE(parsed.value(QStringLiteral("from")).toString(), QStringLiteral("claire@pro.example"));
        QCOMPARE(parsed.value(QStringLiteral("subject")).toString(), QStringLiteral("Re: Été 2024"));
        QCOMPARE(parsed.value(QStringLiteral("irt")).toString(), QStringLiteral("<new@x>"));
        // The original has no References of its own, so the list holds only its Message-ID.
        QCOMPARE(parsed.value(QStringLiteral("refs")).toString(), QStringLiteral("<new@x>"));
        QCOMPARE(parsed.value(QStringLiteral("defects")).toInt(), 0);
        // Line ends are brought to \n first, as the test is about the text and not its line ends.
        // The draft has one line feed more than the quoted reply body.
        QCOMPARE(parsed.value(QStringLiteral("body"))
                     .toString()
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 MailQuote::replyBody(reply, m) + QLatin1Char('\n'));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStandInMail)
#include "tst_StandInMail.moc"
