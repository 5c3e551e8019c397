/*
 * Runs the mail automation service against an in-memory script host, so no real mail program is
 * contacted. A test sets the host's answer or failure, calls one service method, then checks the
 * returned value or thrown MailError together with the handler calls and compile count the host
 * recorded. The fake never executes the library, so the library's own rules are checked separately
 * by searching its source text. Both sides have to agree on argument order and on the error
 * numbers 9001 to 9006. A fresh host and service are built before each test function and data row,
 * so no recorded state carries over.
 */
#include "Core/Mail/MailAutomationService.h"
#include "support/ErrorOf.h"

#include <QTest>
#include <functional>
#include <limits>

using namespace Corvelle;
using D = ScriptDescriptor;

namespace {

// A host whose handlers answer what the test sets; it records every call that reached it.
struct FakeHost : ScriptHost
{
    // One executed handler, with its argument list unpacked so that tests can compare arguments by
    // position.
    struct Call
    {
        QString handler;
        QList<D> arguments;
    };
    QList<Call> calls;
    // Counts attempts, failed ones included, which lets a test tell a retry from the reuse of a
    // compiled script.
    int compiles = 0;
    // While set, compilation fails and hands this dictionary back as the error info.
    std::optional<QVariantMap> compileError;
    bool refuseCreation = false;
    // Left empty, a handler answers boolean true. To act out a failing handler, fill the
    // dictionary and return nullopt.
    std::function<std::optional<D>(const QString&, std::optional<QVariantMap>&)> answer;

    // Defined after FakeScript, because make_unique needs the complete type.
    std::unique_ptr<HostScript> makeScript(const QString& source) override;
};

struct FakeScript : HostScript
{
    // Plain back pointer without ownership: the script must not be compiled or run once its host
    // is gone.
    FakeHost* host;
    explicit FakeScript(FakeHost* h) : host(h) {}
    bool compile(std::optional<QVariantMap>& info) override
    {
        // Incremented before the error check so that a refused compilation is counted too.
        ++host->compiles;
        if (host->compileError) {
            info = host->compileError;
            return false;
        }
        return true;
    }
    std::optional<D> executeSubroutine(const QString& handler, const D& args,
                                       std::optional<QVariantMap>& info) override
    {
        QList<D> items;
        // Descriptor lists count from 1, so the loop includes numberOfItems() itself. atIndex
        // gives an optional that is dereferenced unchecked, which relies on an item being present
        // at each of these positions.
        for (qsizetype i = 1; i <= args.numberOfItems(); ++i)
            items.append(*args.atIndex(i));
        // Recorded before the answer is computed, so a handler that goes on to fail still appears
        // in calls. moveMessage_mapsAnswers depends on this when it expects exactly one call in
        // its error rows.
        host->calls.append({handler, items});
        return host->answer ? host->answer(handler, info) : std::optional<D>(D::boolean(true));
    }
};

// The source text is ignored; what a script answers comes from the host's fields alone.
std::unique_ptr<HostScript> FakeHost::makeScript(const QString&)
{
    if (refuseCreation)
        return nullptr;
    return std::make_unique<FakeScript>(this);
}

// Builds the dictionary a failing script hands back. An invalid QVariant leaves its key out
// altogether, and a valid one keeps its type, so the number 9001 and the text "9001" remain
// distinguishable for mapError.
QVariantMap errorInfo(const QVariant& number, const QVariant& message)
{
    QVariantMap m;
    if (number.isValid())
        m.insert(ScriptErrorKeys::number, number);
    if (message.isValid())
        m.insert(ScriptErrorKeys::message, message);
    return m;
}

D texts(const QStringList& list)
{
    QList<D> items;
    for (const QString& s : list)
        items.append(D::text(s));
    return D::list(items);
}

// A message that both actions accept. mailID is left at its default, which moveMessage_mapsAnswers
// expects to be sent as 0, meaning unknown.
MailMessageSnapshot message(const QString& folder = QStringLiteral("INBOX"))
{
    MailMessageSnapshot m;
    m.messageID = QStringLiteral("abc@x");
    m.accountName = QStringLiteral("Pro");
    m.mailboxName = folder;
    m.sender = QStringLiteral("Jean <jean@x.fr>");
    return m;
}

} // namespace

class TestMailAutomationService : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeHost> m_host;
    // Declared after m_host, so it is destroyed first and the fixture's host outlives it.
    std::unique_ptr<MailAutomationService> m_service;

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, which is why tests
    // can compare calls and compiles with absolute numbers.
    void init()
    {
        m_host = std::make_shared<FakeHost>();
        m_service = std::make_unique<MailAutomationService>(m_host);
    }

    void library_isBundledAndNamesEveryHandler()
    {
        const QString text = MailAutomationService::libraryText();
        // The opening parenthesis is part of the searched text, so "on box_paths(" cannot satisfy
        // the check for box_path.
        for (const char* handler : {"box_path", "box_paths", "list_accounts", "account_name_of",
                                    "selected_message", "selection_count", "read_selection", "find_message",
                                    "find_picked", "move_message", "echo_text", "reply_draft"})
            QVERIFY2(text.contains(QStringLiteral("on ") + QLatin1String(handler) + QLatin1Char('(')),
                     handler);
    }

    // The library's own text: a caller that gives only a Message-ID gets the one message holding it,
    // 9003 when none does and 9006 as soon as more than one does; a caller that gives the picked
    // message's Mail id gets that message alone, and both actions go through it.
    void library_findsThePickedMessageAndRefusesAnAmbiguousMessageId()
    {
        const QString text = MailAutomationService::libraryText();
        // Cuts one handler out of the library, from its "on" line up to its "end" line. The
        // leading newline in both patterns ties them to the start of a line. A handler that is not
        // found gives an empty string, so the later comparisons fail instead of slicing at a
        // negative position.
        const auto handler = [&text](const QString& name) {
            const qsizetype begin = text.indexOf(QStringLiteral("\non ") + name + QLatin1Char('('));
            const qsizetype end = text.indexOf(QStringLiteral("\nend ") + name, begin);
            return begin < 0 || end < 0 ? QString() : text.sliced(begin, end - begin);
        };
        // Reduces a handler to its trimmed statements, dropping blank lines and lines that are
        // only a comment. For example "\non f(a)\n  -- note\n  return a" becomes {"on f(a)",
        // "return a"}, so index 0 is the signature and index 1 the first statement.
        const auto statements = [](const QString& body) {
            QStringList lines;
            for (const QString& line : body.split(QLatin1Char('\n'))) {
                const QString t = line.trimmed();
                if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
                    lines.append(t);
            }
            return lines;
        };
        const QStringList find = statements(handler(QStringLiteral("find_message")));
        QVERIFY(
            find.contains(QStringLiteral("set hits to (messages of src whose message id is expectedID)")));
        QVERIFY(find.contains(
            QStringLiteral("if (count of hits) is 0 then error \"MESSAGE_NOT_FOUND\" number 9003")));
        QVERIFY(find.contains(
            QStringLiteral("if (count of hits) > 1 then error \"AMBIGUOUS_MESSAGE\" number 9006")));
        // Order matters here: returning the first hit before the count check would silently pick
        // one of several messages. A missing return line gives -1 and fails as well.
        QVERIFY(find.indexOf(QStringLiteral("return item 1 of hits")) >
                find.indexOf(
                    QStringLiteral("if (count of hits) > 1 then error \"AMBIGUOUS_MESSAGE\" number 9006")));

        const QStringList picked = statements(handler(QStringLiteral("find_picked")));
        // Has to be the first statement, so that an unknown id (0) falls back to the Message-ID
        // search before any lookup by id. value() gives an empty string for a handler that is too
        // short, where at() would assert.
        QCOMPARE(
            picked.value(1),
            QStringLiteral("if mailID is 0 then return my find_message(expectedID, accountName, boxName)"));
        QVERIFY(picked.contains(QStringLiteral("set hits to (messages of src whose id is mailID)")));
        // Unlike find_message, zero hits and several hits both end in 9003 here; 9006 is kept for
        // an ambiguous Message-ID.
        QVERIFY(picked.contains(
            QStringLiteral("if (count of hits) is not 1 then error \"MESSAGE_NOT_FOUND\" number 9003")));
        // Finding the id is not enough: the message must also still carry the expected Message-ID,
        // otherwise the action could land on a different message.
        QVERIFY(picked.contains(QStringLiteral("if expectedID is not \"\" and (message id of m) is not "
                                               "expectedID then error \"MESSAGE_NOT_FOUND\" number 9003")));

        // Handler parameters are positional, so this signature fixes the order in which
        // moveMessage must build its argument list, with mailID last.
        QCOMPARE(statements(handler(QStringLiteral("move_message"))).value(0),
                 QStringLiteral("on move_message(expectedID, accountName, boxName, destName, mailID)"));
        // Note the changed order: find_picked takes mailID first, although both actions receive it
        // last.
        QCOMPARE(statements(handler(QStringLiteral("move_message"))).value(1),
                 QStringLiteral("set m to my find_picked(mailID, expectedID, accountName, boxName)"));
        QCOMPARE(
            statements(handler(QStringLiteral("reply_draft"))).value(0),
            QStringLiteral("on reply_draft(expectedID, accountName, boxName, replyText, toAll, mailID)"));
        QCOMPARE(statements(handler(QStringLiteral("reply_draft"))).value(1),
                 QStringLiteral("set m to my find_picked(mailID, expectedID, accountName, boxName)"));
        // The Mail id must close the returned list, right after rt, because readSelectedMessage
        // takes it from the tenth position.
        QVERIFY(statements(handler(QStringLiteral("read_selection")))
                    .filter(QStringLiteral("return {message id of m,"))
                    .value(0)
                    .endsWith(QStringLiteral(", rt, id of m}")));
    }

    void mapError_table_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<MailError>("expected");
        QTest::addRow("-1743") << -1743 << MailError::automationDenied();
        QTest::addRow("-600") << -600 << MailError::mailNotRunning();
        QTest::addRow("9001") << 9001 << MailError::noSelection();
        QTest::addRow("9002") << 9002 << MailError::multipleSelection();
        QTest::addRow("9003") << 9003 << MailError::messageNotFound();
        QTest::addRow("9004") << 9004 << MailError::crossAccount();
        // The number alone does not say which mailbox is missing, so the name stays empty at this
        // level; moveMessage fills in the destination it was asked for.
        QTest::addRow("9005 carries no name") << 9005 << MailError::mailboxNotFound(QString());
        QTest::addRow("9006 several messages hold the id") << 9006 << MailError::ambiguousMessage();
        // Being in the 9000 range is not enough: a number without its own case keeps both its code
        // and its text in a script error.
        QTest::addRow("9010 is not special here") << 9010 << MailError::script(9010, QStringLiteral("m"));
        QTest::addRow("other") << -1728 << MailError::script(-1728, QStringLiteral("m"));
    }
    void mapError_table()
    {
        QFETCH(int, code);
        QFETCH(MailError, expected);
        QCOMPARE(MailAutomationService::mapError(code, QStringLiteral("m")), expected);
    }

    // Number and message are read independently, each with its own default: -1 for the code and
    // "erreur inconnue" for the text. One unusable entry therefore does not discard the other.
    void mapError_dictionary_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("info");
        QTest::addColumn<MailError>("expected");
        QTest::addRow("none") << std::optional<QVariantMap>()
                              << MailError::script(-1, QStringLiteral("erreur inconnue"));
        QTest::addRow("number and text")
            << std::optional(errorInfo(9001, QStringLiteral("x"))) << MailError::noSelection();
        // A plain QVariant::toInt would turn the text "9001" into 9001 and report noSelection, so
        // the stored type has to be checked before the value is used.
        QTest::addRow("number as text is ignored")
            << std::optional(errorInfo(QStringLiteral("9001"), QStringLiteral("x")))
            << MailError::script(-1, QStringLiteral("x"));
        // The same rule for the message: 12 could be converted to "12", but only real text is
        // accepted.
        QTest::addRow("message not text")
            << std::optional(errorInfo(-50, 12)) << MailError::script(-50, QStringLiteral("erreur inconnue"));
    }
    void mapError_dictionary()
    {
        QFETCH(std::optional<QVariantMap>, info);
        QFETCH(MailError, expected);
        QCOMPARE(MailAutomationService::mapError(info), expected);
    }

    void listAccounts_skipsUnreadableRowsSortsFoldersAndEndsWithLocal()
    {
        m_host->answer = [](const QString&, std::optional<QVariantMap>&) -> std::optional<D> {
            // Six rows go in and three survive. A row needs four items and a readable name; a
            // missing type or flag is tolerated and becomes empty text or false. The local row
            // comes first here so that its last place in the result must be the service's doing.
            return D::list({
                D::list(
                    {D::text(QString()), D::text(QStringLiteral("local")), D::boolean(true), D::list({})}),
                D::list({D::text(QStringLiteral("Pro")), D::text(QStringLiteral("imap")), D::boolean(true),
                         texts({QStringLiteral("dossier 10"), QStringLiteral("Dossier 9"),
                                QStringLiteral("archive")})}),
                D(),                                                         // missing row
                D::list({D::text(QStringLiteral("three items")), D(), D()}), // wrong size
                D::list(
                    {D(), D::text(QStringLiteral("imap")), D::boolean(true), D::list({})}), // missing name
                D::list({D::text(QStringLiteral("Perso")), D(), D(),
                         D::list({D::text(QStringLiteral("INBOX")), D::list({})})}),
            });
        };
        const QList<MailAccountInfo> accounts = m_service->listAccounts();
        QCOMPARE(accounts.size(), 3);
        QCOMPARE(accounts.at(0).name, QStringLiteral("Pro"));
        // Folder order ignores case and compares digits as numbers: plain character order would
        // put "Dossier 9" before "archive", and 10 before 9.
        QCOMPARE(accounts.at(0).mailboxes,
                 QStringList(
                     {QStringLiteral("archive"), QStringLiteral("Dossier 9"), QStringLiteral("dossier 10")}));
        // Perso stays behind Pro, so accounts keep the order of the answer and are not sorted by
        // name.
        QCOMPARE(accounts.at(1).name, QStringLiteral("Perso"));
        QCOMPARE(accounts.at(1).type, QString());
        QVERIFY(!accounts.at(1).isEnabled);
        // The second entry of that row's folder list is a list instead of text, and is dropped
        // without losing the account.
        QCOMPARE(accounts.at(1).mailboxes, QStringList{QStringLiteral("INBOX")});
        QCOMPARE(accounts.last().name, QString());
        QCOMPARE(accounts.last().type, QStringLiteral("local"));
        QVERIFY(accounts.last().isEnabled);
    }

    void readSelectedMessage_readsNineItemsWithDefaults()
    {
        m_host->answer = [](const QString&, std::optional<QVariantMap>&) -> std::optional<D> {
            return D::list({D::text(QStringLiteral("id@x")), D::text(QStringLiteral("Objet")), D(),
                            D::text(QString()), D::text(QStringLiteral("INBOX")),
                            D::text(QStringLiteral("corps")), D(), D(), D()});
        };
        const MailMessageSnapshot m = m_service->readSelectedMessage(4000);
        QCOMPARE(m.messageID, QStringLiteral("id@x"));
        QCOMPARE(m.sender, QString());
        // The last three items of the answer are missing, which must read as not truncated, one
        // message selected and no reply-to address.
        QVERIFY(!m.bodyWasTruncated);
        QCOMPARE(m.selectedCount, 1);
        QCOMPARE(m.replyTo, QString());
        QCOMPARE(m_host->calls.first().handler, QStringLiteral("read_selection"));
        // The body limit is the handler's sole argument and travels unchanged.
        QCOMPARE(m_host->calls.first().arguments, QList<D>{D::integer(4000)});
    }

    // The library answers a tenth item, the message's Mail id, which every later action is given.
    void readSelectedMessage_keepsTheMailIdOfATenthItem_data()
    {
        QTest::addColumn<D>("tenth");
        QTest::addColumn<qint64>("mailID");
        QTest::addRow("integer") << D::integer(4711) << qint64(4711);
        QTest::addRow("missing") << D() << qint64(0);
        // A negative id is treated like a missing one. Both become 0, which sends later actions
        // through the Message-ID search.
        QTest::addRow("negative") << D::integer(-5) << qint64(0);
    }
    void readSelectedMessage_keepsTheMailIdOfATenthItem()
    {
        QFETCH(D, tenth);
        QFETCH(qint64, mailID);
        m_host->answer = [tenth](const QString&, std::optional<QVariantMap>&) -> std::optional<D> {
            // The filler is text even where a flag or a count belongs, so this also requires items
            // of the wrong type to be tolerated instead of refusing the whole answer.
            QList<D> items(9, D::text(QStringLiteral("x")));
            items.append(tenth);
            return D::list(items);
        };
        QCOMPARE(m_service->readSelectedMessage(10).mailID, mailID);
    }

    void readSelectedMessage_refusesUnreadableAnswers_data()
    {
        QTest::addColumn<D>("answer");
        // Nine and ten items are the accepted sizes, so the rows probe eight and eleven. The
        // eight-item list still starts with a usable id, which leaves its length as the sole
        // reason for refusal.
        QList<D> nine(9, D::text(QStringLiteral("x")));
        QList<D> emptyId = nine;
        emptyId[0] = D::text(QString());
        QList<D> missingId = nine;
        missingId[0] = D();
        QTest::addRow("eight items") << D::list(nine.mid(1));
        QTest::addRow("eleven items") << D::list(nine + QList<D>{D(), D()});
        QTest::addRow("empty message id") << D::list(emptyId);
        QTest::addRow("missing message id") << D::list(missingId);
        QTest::addRow("not a list") << D::text(QStringLiteral("x"));
    }
    void readSelectedMessage_refusesUnreadableAnswers()
    {
        QFETCH(D, answer);
        m_host->answer = [answer](const QString&, std::optional<QVariantMap>&) -> std::optional<D> {
            return answer;
        };
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->readSelectedMessage(10); }),
                 MailError::script(-1, QStringLiteral("réponse de Mail illisible")));
    }

    void moveMessage_refusesDangerousFoldersBeforeReachingMail_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<MailError>("expected");
        // The name is matched regardless of case and behind the "[Gmail]/" prefix, while the error
        // repeats it exactly as the caller wrote it.
        QTest::addRow("trash any case")
            << QStringLiteral("INBOX") << QStringLiteral("[Gmail]/CORBEILLE")
            << MailError::forbiddenDestination(QStringLiteral("[Gmail]/CORBEILLE"));
        QTest::addRow("sent") << QStringLiteral("INBOX") << QStringLiteral("Sent")
                              << MailError::forbiddenDestination(QStringLiteral("Sent"));
        QTest::addRow("all mail") << QStringLiteral("INBOX") << QStringLiteral("[Gmail]/Tous les messages")
                                  << MailError::forbiddenDestination(
                                         QStringLiteral("[Gmail]/Tous les messages"));
        // Form D splits each accented letter into a base letter and a combining mark. It looks the
        // same but differs from the composed spelling in a plain QString comparison, so the check
        // has to normalise first. The error still carries the decomposed text.
        const QString nfd = QStringLiteral("Éléments supprimés").normalized(QString::NormalizationForm_D);
        QTest::addRow("decomposed accents")
            << QStringLiteral("INBOX") << nfd << MailError::forbiddenDestination(nfd);
        // Both folders are refused here, so the expected error shows which check wins.
        QTest::addRow("destination checked first")
            << QStringLiteral("Spam") << QStringLiteral("Drafts")
            << MailError::forbiddenDestination(QStringLiteral("Drafts"));
        // The destination is acceptable in this row, so the source alone causes the refusal.
        QTest::addRow("from spam") << QStringLiteral("Spam") << QStringLiteral("Factures")
                                   << MailError::unreliableSource(QStringLiteral("Spam"));
    }
    void moveMessage_refusesDangerousFoldersBeforeReachingMail()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(MailError, expected);
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->moveMessage(message(source), destination); }),
                 expected);
        QVERIFY(m_host->calls.isEmpty());
        // The folder checks come before the script is even compiled, so a refusal costs nothing on
        // the host side.
        QCOMPARE(m_host->compiles, 0);
    }

    void moveMessage_mapsAnswers_data()
    {
        QTest::addColumn<D>("answer");
        QTest::addColumn<int>("errorNumber"); // 0: answer returned
        // An empty optional means that moveMessage returned without throwing.
        QTest::addColumn<std::optional<MailError>>("expected");
        QTest::addRow("arrived") << D::boolean(true) << 0 << std::optional<MailError>();
        // The handler ran without an error but answered false. That must surface as an error, or
        // the caller would take the move as done.
        QTest::addRow("never seen") << D::boolean(false) << 0 << std::optional(MailError::moveNotConfirmed());
        // Here moveMessage adds the requested destination to the error, which mapError alone
        // leaves nameless.
        QTest::addRow("missing destination named")
            << D() << 9005 << std::optional(MailError::mailboxNotFound(QStringLiteral("Clients/2024")));
        QTest::addRow("moved away") << D() << 9003 << std::optional(MailError::messageNotFound());
    }
    void moveMessage_mapsAnswers()
    {
        QFETCH(D, answer);
        QFETCH(int, errorNumber);
        QFETCH(std::optional<MailError>, expected);
        // Captures this function's locals by reference, so it may only be called before the
        // function returns; init() replaces the host before the next row runs.
        m_host->answer = [&](const QString&, std::optional<QVariantMap>& info) -> std::optional<D> {
            if (errorNumber) {
                info = errorInfo(errorNumber, QStringLiteral("X"));
                return std::nullopt;
            }
            return answer;
        };
        QCOMPARE(Testing::errorOf<MailError>(
                     [&] { m_service->moveMessage(message(), QStringLiteral("Clients/2024")); }),
                 expected);
        // Exactly one call, in the failing rows too: a move that failed or was not confirmed is
        // not attempted again.
        QCOMPARE(m_host->calls.size(), 1);
        QCOMPARE(m_host->calls.first().arguments,
                 (QList<D>{D::text(QStringLiteral("abc@x")), D::text(QStringLiteral("Pro")),
                           D::text(QStringLiteral("INBOX")), D::text(QStringLiteral("Clients/2024")),
                           D::integer(0)}));
    }

    // The picked message's Mail id goes with the Message-ID, so the handler acts on that message; an
    // id Mail could not have given travels as unknown (0).
    void actions_passThePickedMessagesMailId_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<qint64>("mailID");
        QTest::addColumn<qint64>("sent");
        QTest::addRow("move") << false << qint64(812) << qint64(812);
        QTest::addRow("draft") << true << qint64(812) << qint64(812);
        // 1 + 2147483647 = 2147483648, one more than a signed 32-bit integer holds, so 0 is sent
        // instead of a wrapped value. Starting from qint64(1) makes the sum itself 64-bit; in int
        // it would overflow.
        QTest::addRow("move, past 32 bits")
            << false << qint64(1) + std::numeric_limits<qint32>::max() << qint64(0);
    }
    void actions_passThePickedMessagesMailId()
    {
        QFETCH(bool, draft);
        QFETCH(qint64, mailID);
        QFETCH(qint64, sent);
        MailMessageSnapshot m = message();
        m.mailID = mailID;
        // No answer is set, so the host replies true, which moveMessage reads as arrived.
        if (draft)
            m_service->createReplyDraft(m, QStringLiteral("Merci"), false);
        else
            m_service->moveMessage(m, QStringLiteral("Clients/2024"));
        QCOMPARE(m_host->calls.size(), 1);
        const QList<D>& args = m_host->calls.first().arguments;
        // The two handlers differ in length, but both start with the Message-ID and end with the
        // Mail id, so the checks below serve either one.
        QCOMPARE(args.size(), draft ? 6 : 5);
        QCOMPARE(args.last(), D::integer(sent));
        QCOMPARE(args.first(), D::text(QStringLiteral("abc@x")));
    }

    void createReplyDraft_refusesNoReplyTargetWithoutCallingMail()
    {
        MailMessageSnapshot m = message();
        // The address itself marks a sender that takes no replies. The error quotes the whole
        // sender, display name included.
        m.sender = QStringLiteral("Banque <ne-pas-repondre@banque.fr>");
        QCOMPARE(Testing::errorOf<MailError>(
                     [&] { m_service->createReplyDraft(m, QStringLiteral("Merci"), false); }),
                 MailError::noReplyAddress(QStringLiteral("Banque <ne-pas-repondre@banque.fr>")));
        QVERIFY(m_host->calls.isEmpty());
    }

    void createReplyDraft_sendsQuotedBodyAndFlag()
    {
        MailMessageSnapshot m = message();
        m.body = QStringLiteral("Question ?");
        m_service->createReplyDraft(m, QStringLiteral("Réponse"), true);
        QCOMPARE(m_host->calls.size(), 1);
        const QList<D>& args = m_host->calls.first().arguments;
        QCOMPARE(m_host->calls.first().handler, QStringLiteral("reply_draft"));
        QCOMPARE(args.size(), 6);
        // Index 3 is replyText: the reply, a blank line, the attribution line naming the sender,
        // the original body prefixed with "> ", and a closing blank line. The service builds the
        // quotation itself and hands it over finished.
        QCOMPARE(args.at(3),
                 D::text(QStringLiteral("Réponse\n\nJean <jean@x.fr> a écrit :\n> Question ?\n\n")));
        // Index 4 is toAll, taken straight from the last argument of createReplyDraft.
        QCOMPARE(args.at(4), D::boolean(true));
    }

    void compile_failureIsMappedAndRetriedNextCall()
    {
        m_host->compileError = errorInfo(-2741, QStringLiteral("syntaxe"));
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->listAccounts(); }),
                 MailError::script(-2741, QStringLiteral("syntaxe")));
        // FakeScript reads this field at the moment it compiles, so clearing it lets the next
        // attempt succeed on the same service.
        m_host->compileError.reset();
        m_host->answer = [](const QString&, std::optional<QVariantMap>&) -> std::optional<D> {
            return D::list({});
        };
        // An empty list is a valid answer meaning no accounts, not an unreadable one.
        QVERIFY(m_service->listAccounts().isEmpty());
        m_service->listAccounts();
        // The failed first call and the second call compile once each, and the third reuses the
        // script: 1 + 1 + 0 = 2. A success is kept, a failure is not.
        QCOMPARE(m_host->compiles, 2);
    }

    // A host that returns no script at all leaves no error dictionary to map, so the service
    // supplies its own text with code -1.
    void script_thatCannotBeCreatedIsUnreadable()
    {
        m_host->refuseCreation = true;
        QCOMPARE(Testing::errorOf<MailError>([&] { m_service->listAccounts(); }),
                 MailError::script(-1, QStringLiteral("script illisible")));
    }
};

// Runs with a QCoreApplication only, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMailAutomationService)
#include "tst_MailAutomationService.moc"
