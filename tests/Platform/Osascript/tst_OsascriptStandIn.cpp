/*
 * Runs the corvelle-osascript executable as a child process and checks its exit code, its stdout
 * and its stderr, then the mail store it leaves behind. The usual path is to build a store with
 * folders and messages, pass the text of a known program with its arguments, and split the output
 * at the two separators after dropping the final line feed. Stderr carries both progress lines and
 * the error, whose number stands in brackets at its end. The store has to be filled before the
 * child starts, since the store on disk and the environment are what the two processes share.
 */
#include "Core/Mail/MailScriptSupport.h"
#include "Core/Mail/Reading/StoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace Corvelle;

namespace {

// US stands between the items of a list or the fields of a record, RS between the lists or records
// themselves. Text that holds either one would shift everything after it, which is why several
// tests below plant them in sources and names.
const QChar US(0x1F);
const QChar RS(0x1E);
const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");

struct Run
{
    // Kept apart from the exit code because the fault tests must tell a crash from an ordinary
    // failure.
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QString out;
    QString err;
};

Run tool(const QStringList& commandLine)
{
    QProcess process;
    process.start(QStringLiteral(CORVELLE_OSASCRIPT), commandLine);
    // Bounds a child that blocks, for example on a pipe: after 30 seconds the whole test program
    // ends here.
    if (!process.waitForFinished(30000))
        qFatal("corvelle-osascript did not finish");
    return Run{process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

Run program(QLatin1StringView name, const QStringList& arguments)
{
    return tool(QStringList{QStringLiteral("-e"), MailScripts::programText(QString(name))} + arguments);
}

// Strips the progress lines so that a failure halfway can be compared by its error alone.
// "PROGRESS 5", then "execution error: ... (-1728)", gives only the second line, without its line
// feed, so endsWith() can look for the bracketed number.
QString errorLine(const Run& run)
{
    QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("PROGRESS ")); });
    return lines.join(u'\n');
}

} // namespace

class TestOsascriptStandIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Test mode points this
    // process's QStandardPaths at separate test locations, away from the user's own.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void everyProgramResource_isRecognised_data();
    void everyProgramResource_isRecognised();
    void unknownOrAlteredText_isRefused_data();
    void unknownOrAlteredText_isRefused();
    void index_printsIdsAndAgesWithProgress();
    void index_aFolderIndexThatIsNotARegularFileFailsThatFolderAlone_data();
    void index_aFolderIndexThatIsNotARegularFileFailsThatFolderAlone();
    void arguments_arePositionalEvenWithALeadingDash();
    void arguments_areValidatedLikeTheScript_data();
    void arguments_areValidatedLikeTheScript();
    void runs_capAndScrubSourcesAndSkipMissingPositions();
    void runs_cutAtACharacterBoundary_data();
    void runs_cutAtACharacterBoundary();
    void trash_aMessageThatCannotBeMovedFailsTheBatch();
    void trash_aMalformedIdStopsTheBatchAfterTheOnesBefore_data();
    void trash_aMalformedIdStopsTheBatchAfterTheOnesBefore();
    void everyMessageFile_isListedScannedAndTrashedById_data();
    void everyMessageFile_isListedScannedAndTrashedById();
    void pairs_fallBackToTheIdWhenThePositionMoved();
    void listings_replaceSeparatorsInAccountAndFolderNames();
    void listings_requestsPerFolder_data();
    void listings_requestsPerFolder();
    void faults_data();
    void faults();
    void hang_endsOnSigterm();
};

void TestOsascriptStandIn::everyProgramResource_isRecognised_data()
{
    QTest::addColumn<QString>("name");
    for (QLatin1StringView name :
         {MailScripts::readIndexProgram, MailScripts::readRunsProgram, MailScripts::readPairsProgram,
          MailScripts::fastListingProgram, MailScripts::slowListingProgram, MailScripts::scanProgram,
          MailScripts::trashProgram})
        QTest::addRow("%s", name.data()) << QString(name);
}

void TestOsascriptStandIn::everyProgramResource_isRecognised()
{
    QFETCH(QString, name);
    // An absent resource gives an empty text, which would otherwise look like a program that was
    // not recognised.
    const QString text = MailScripts::programText(name);
    QVERIFY2(!text.isEmpty(), "the program resource is missing");
    Fixture::Store fixture;
    fixture.closeMail(); // every recognised program then stops at its first check
    const Run run = tool({QStringLiteral("-e"), text});
    QCOMPARE(run.exitCode, 1);
    // Exit code 1 alone proves nothing, as a refused text ends with it too; the absence of -2741,
    // the number of a refusal, is what shows that the text was known.
    QVERIFY2(!run.err.contains(QLatin1String("(-2741)")), qPrintable(run.err));
}

void TestOsascriptStandIn::unknownOrAlteredText_isRefused_data()
{
    QTest::addColumn<QString>("text");
    // A valid script, but none of the known programs.
    QTest::addRow("unknown") << "return 1";
    // The comparison is exact: even a line feed at the end makes the text unknown.
    QTest::addRow("one character more") << MailScripts::programText(MailScripts::readIndexProgram) + u'\n';
}

void TestOsascriptStandIn::unknownOrAlteredText_isRefused()
{
    QFETCH(QString, text);
    const Run run = tool({QStringLiteral("-e"), text, account, inbox});
    QCOMPARE(run.exitCode, 1);
    // trimmed() removes the final line feed, so the number is the last thing on the line.
    QVERIFY(run.err.trimmed().endsWith(QLatin1String("(-2741)")));
    QVERIFY(run.out.isEmpty());
}

void TestOsascriptStandIn::index_printsIdsAndAgesWithProgress()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // addMessages() returns the ids of the new messages in a list; front() is the id of the only
    // one added here.
    const qint64 a = fixture.store()
                         .addMessages(account, inbox,
                                      {Fixture::received(Fixture::message(QStringLiteral("a")), 3600)}, false)
                         .front();
    // Added without a received date, which is the case the age of -1 below stands for.
    const qint64 b =
        fixture.store()
            .addMessages(account, inbox,
                         {Fixture::received(Fixture::message(QStringLiteral("b")), std::nullopt)}, false)
            .front();
    const Run run = program(MailScripts::readIndexProgram, {account, inbox});
    QCOMPARE(run.exitCode, 0);
    // Stderr is compared whole, so a stray warning from the child would fail the test as well.
    QCOMPARE(run.err, QStringLiteral("PROGRESS 5\nPROGRESS 40\nPROGRESS 70\nPROGRESS 100\n"));
    QVERIFY(run.out.endsWith(u'\n'));
    const QStringList parts = run.out.chopped(1).split(RS);
    QCOMPARE(parts.size(), 2);
    // The first list holds the ids in the order the messages were added, the second their ages in
    // that same order.
    QCOMPARE(parts[0], QString::number(a) + US + QString::number(b));
    const QStringList ages = parts[1].split(US);
    QCOMPARE(ages.size(), 2);
    // The age is counted in seconds up to the moment the child runs, so 3600 may have grown a
    // little; a minute is allowed for it.
    QVERIFY(qAbs(ages[0].toLongLong() - 3600) < 60);
    QCOMPARE(ages[1], QStringLiteral("-1"));
}

void TestOsascriptStandIn::index_aFolderIndexThatIsNotARegularFileFailsThatFolderAlone_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addRow("link to a file outside the store") << false;
    QTest::addRow("FIFO") << true;
}

// A folder read goes through the store's own checks: a folder whose index is a link to a file outside
// the store (a shell start-up file), or a pipe no one writes to, fails at once naming the path, the file
// outside stays as it was, and the other folders still read.
void TestOsascriptStandIn::index_aFolderIndexThatIsNotARegularFileFailsThatFolderAlone()
{
    QFETCH(bool, fifo);
    const QString invoices = QStringLiteral("Factures");
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    fixture.store().createFolder(account, invoices);
    fixture.store().addMessage(account, inbox, Fixture::received(Fixture::message(QStringLiteral("a")), 60));
    // Its Message-ID would be a command in the start-up file, were the index written through the link.
    fixture.store().addMessage(
        account, invoices,
        Fixture::received(Fixture::message(QStringLiteral("b"), QStringLiteral("$(touch PWNED)@x")), 60));
    // A directory of its own, so the link really leads out of the store's tree.
    QTemporaryDir outside;
    const QString profile = outside.path() + QStringLiteral("/.profile");
    {
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# start-up\n");
    }
    const QString index =
        fixture.store().folderDirectory(account, invoices) + QStringLiteral("/.corvelle-index");
    // Clears the path for the link or pipe. It also proves that adding a message had written an
    // index under this name; otherwise the test could plant its file where the store never looks.
    QVERIFY(QFile::remove(index));
    // mkfifo() and symlink() both return 0 on success, so one comparison serves either row.
    QCOMPARE(fifo ? ::mkfifo(QFile::encodeName(index).constData(), 0600)
                  : ::symlink(QFile::encodeName(profile).constData(), QFile::encodeName(index).constData()),
             0);

    // Opening a pipe to read normally waits for a writer. A child that did so would hang until the
    // time limit in tool(), so getting an answer at all is part of the check.
    const Run run = program(MailScripts::readIndexProgram, {account, invoices});
    QCOMPARE(run.exitCode, 1);
    // The full text is compared, so the path named has to be that of the index inside the store,
    // not the file the link leads to.
    QCOMPARE(errorLine(run), QStringLiteral("execution error: Mail got an error: ") + index +
                                 QStringLiteral(" is not a regular file; remove it (-1728)"));
    QFile file(profile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("# start-up\n"));
    // The planted entry must still be there as it was: neither replaced by a fresh index nor
    // removed.
    QCOMPARE(QFileInfo(index).isSymLink(), !fifo);
    // The inbox belongs to the same account, so the failure stays with the one folder.
    QCOMPARE(program(MailScripts::readIndexProgram, {account, inbox}).exitCode, 0);
}

void TestOsascriptStandIn::arguments_arePositionalEvenWithALeadingDash()
{
    // Names that look like options. The command line becomes -e, the text, -e, --, where only the
    // first -e may be read as an option.
    Fixture::Store fixture({Fixture::accountNamed(QStringLiteral("-e"))});
    fixture.store().createFolder(QStringLiteral("-e"), QStringLiteral("--"));
    const Run run = program(MailScripts::readIndexProgram, {QStringLiteral("-e"), QStringLiteral("--")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString(RS) + u'\n'); // an empty folder: no id, one empty age
}

void TestOsascriptStandIn::arguments_areValidatedLikeTheScript_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");

    // A missing argument is reported as -1728, like an object that cannot be found; text that does
    // not convert to a number gives -1700.
    QTest::addRow("index without folder")
        << QString(MailScripts::readIndexProgram) << QStringList{account} << -1728;
    QTest::addRow("runs with a cap that is no number")
        << QString(MailScripts::readRunsProgram) << QStringList{account, inbox, QStringLiteral("lots")}
        << -1700;
    // "3" has no colon, so the part after it is missing rather than malformed: -1728, not -1700.
    QTest::addRow("run without its upper end")
        << QString(MailScripts::readRunsProgram)
        << QStringList{account, inbox, QStringLiteral("10"), QStringLiteral("3")} << -1728;
    // Here both parts of the pair are present, and the id fails to convert.
    QTest::addRow("pair with a non-numeric id")
        << QString(MailScripts::readPairsProgram)
        << QStringList{account, inbox, QStringLiteral("10"), QStringLiteral("1:x")} << -1700;
    QTest::addRow("unknown account") << QString(MailScripts::readIndexProgram)
                                     << QStringList{QStringLiteral("Autre"), inbox} << -1728;
    // The folder ../INBOX is answered like one that does not exist; a name may not climb out of
    // the account.
    QTest::addRow("parent path component refused")
        << QString(MailScripts::readIndexProgram) << QStringList{account, QStringLiteral("../INBOX")}
        << -1728;
    // Guards the building of the error message. With "%1 (%2)" filled by two arg() calls in a row,
    // the name would bring in a new %1, the number would land inside it, and the text would end in
    // "(%2)" instead of "(-1728)".
    QTest::addRow("missing folder whose name holds a placeholder")
        << QString(MailScripts::readIndexProgram) << QStringList{account, QStringLiteral("Soldes %1")}
        << -1728;
}

void TestOsascriptStandIn::arguments_areValidatedLikeTheScript()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // The view points into the temporary byte array, which lives until the end of this full
    // expression and so through the call.
    const Run run = program(QLatin1StringView(name.toLatin1()), arguments);
    QCOMPARE(run.exitCode, 1);
    // The number comes from the row, for example "(-1728)"; on a mismatch the whole stderr is
    // printed.
    QVERIFY2(errorLine(run).endsWith(QStringLiteral("(%1)").arg(code)), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void TestOsascriptStandIn::runs_capAndScrubSourcesAndSkipMissingPositions()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // The body carries both separators. Left in place, they would split this one message into
    // extra records and fields.
    const qint64 a = fixture.store()
                         .addMessages(account, inbox,
                                      {Fixture::received(Fixture::message(QStringLiteral("a"), {},
                                                                          QStringLiteral("x\u001Ey\u001Fz")),
                                                         10)},
                                      false)
                         .front();
    const qint64 b = fixture.store()
                         .addMessages(account, inbox,
                                      {Fixture::received(Fixture::message(QStringLiteral("b")), 20)}, false)
                         .front();
    const Run whole = program(MailScripts::readRunsProgram, {account, inbox, QStringLiteral("300000"),
                                                             QStringLiteral("1:2"), QStringLiteral("2:9")});
    QCOMPARE(whole.exitCode, 0);
    // Progress counts runs, not messages: after one of two it is 50, after both 100, and the run
    // that gives no record still counts.
    QCOMPARE(whole.err, QStringLiteral("PROGRESS 50\nPROGRESS 100\n"));
    // Position 2 does exist, yet 2:9 does not repeat it: the two records come from 1:2.
    const QStringList records = whole.out.chopped(1).split(RS);
    QCOMPARE(records.size(), 2); // the run 2:9 asks for positions that do not exist: nothing
    // A record is the id, whether the source was cut, then the source itself.
    QVERIFY(records[0].startsWith(QString::number(a) + US + QStringLiteral("false") + US +
                                  QStringLiteral("From: ")));
    // Each separator became one space, so the length of the text is unchanged.
    QVERIFY(records[0].contains(QLatin1String("x y z")));
    QVERIFY(records[1].startsWith(QString::number(b) + US));

    const Run cut =
        program(MailScripts::readRunsProgram, {account, inbox, QStringLiteral("10"), QStringLiteral("1:1")});
    // The cap counts from the start of the source, headers included: "From: " takes 6 of the 10
    // characters and "Alic" the other 4.
    QCOMPARE(cut.out, QString::number(a) + US + QStringLiteral("true") + US + QStringLiteral("From: Alic\n"));
}

void TestOsascriptStandIn::runs_cutAtACharacterBoundary_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("cut");
    // "Subject: " is 9 characters, so a cap of 10 leaves room for one more. The emoji takes two
    // UTF-16 units; counting units would cut it in half at 10.
    QTest::addRow("a surrogate pair across the cap") << QStringLiteral("Subject: \U0001F600\U0001F600")
                                                     << "10" << QStringLiteral("Subject: \U0001F600") << true;
    // The letter and its combining accent are two code points but one character, the tenth, so
    // both stay.
    QTest::addRow("a letter and its accent count as one")
        << QStringLiteral("Subject: e\u0301te\u0301") << "10" << QStringLiteral("Subject: e\u0301") << true;
    // Three characters in six units: with a cap of 3 nothing is cut, and the flag has to say
    // false.
    QTest::addRow("shorter in characters than in units")
        << QStringLiteral("\U0001F600\U0001F600\U0001F600") << "3"
        << QStringLiteral("\U0001F600\U0001F600\U0001F600") << false;
    // Four regional indicators make two flags. A cap of 1 keeps the first flag whole, which is two
    // code points and four units.
    QTest::addRow("a flag of two regional indicators")
        << QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7") << "1"
        << QStringLiteral("\U0001F1EB\U0001F1F7") << true;
}

void TestOsascriptStandIn::runs_cutAtACharacterBoundary()
{
    QFETCH(QString, source);
    QFETCH(QString, cap);
    QFETCH(QString, expected);
    QFETCH(bool, cut);
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // The text is stored as the whole message, so the cap applies to exactly these characters.
    const qint64 id = fixture.store().addMessage(account, inbox, Fixture::received(source.toUtf8(), 10));
    const Run run = program(MailScripts::readRunsProgram, {account, inbox, cap, QStringLiteral("1:1")});
    QCOMPARE(run.exitCode, 0);
    // The cut field is compared together with the text, so a source that fits but is reported as
    // cut fails too.
    QCOMPARE(run.out, QString::number(id) + US + (cut ? QStringLiteral("true") : QStringLiteral("false")) +
                          US + expected + u'\n');
}

// The message's file name is at the file system's limit, so it cannot take its ":2," info in the
// trash's cur/: Mail's error stops the batch; the messages before it are in the trash.
void TestOsascriptStandIn::trash_aMessageThatCannotBeMovedFailsTheBatch()
{
    Fixture::Store fixture;
    MailStandIn::MailStore& store = fixture.store();
    store.createFolder(account, inbox);
    const qint64 first =
        store.addMessage(account, inbox, Fixture::received(Fixture::message(QStringLiteral("a")), 10));
    // The prefix is 14 bytes long, so 241 letters bring the name to 255. The three bytes of ":2,"
    // would make it 258.
    QByteArray name = "1700000000.M1.";
    name += QByteArray(255 - name.size(), 'x');
    // Written straight into new/, where a name needs no info part, so the full 255 bytes still
    // fit.
    QFile file(store.folderDirectory(account, inbox) + QStringLiteral("/new/") + QString::fromLatin1(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Fixture::message(QStringLiteral("long"), QStringLiteral("long@x")));
    // Closing flushes the text to disk before the store reads the file for its Message-ID.
    file.close();
    // The file did not come through addMessage(), so its id has to be looked up by Message-ID; 0
    // means it was not found.
    qint64 stuck = 0;
    for (const MailStandIn::MessageRecord& r : store.messages(account, inbox)) {
        if (r.messageId == QLatin1String("long@x"))
            stuck = r.id;
    }
    QVERIFY(stuck != 0);

    // The message that can be moved comes first, the stuck one second, so the batch fails with one
    // message already trashed.
    const Run run = program(MailScripts::trashProgram, {account, inbox, QString::number(first),
                                                        QString::number(stuck), QStringLiteral("999999")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(errorLine(run).endsWith(QLatin1String("(-10000)")), qPrintable(run.err));
    // No count is printed for a failed batch, although one message did move; a caller cannot learn
    // from stdout how far it got.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(store.messages(account, inbox).size(), 1);
    // The file is still at its old path under its old name, not lost halfway through the move.
    QVERIFY(file.exists());
    // The first message stays in the trash: the failure does not undo the moves before it.
    QCOMPARE(store.messages(account, store.trashFolder(account)).size(), 1);
}

// `(item i of argv) as integer` fails outside the script's per-message error handling: the batch stops
// with that error, the messages before it in the trash and those after it left where they are. Every
// argument counts, whatever it looks like: an option the Qt runtime would take for itself too.
void TestOsascriptStandIn::trash_aMalformedIdStopsTheBatchAfterTheOnesBefore_data()
{
    QTest::addColumn<QString>("malformed");
    QTest::addRow("letters") << QStringLiteral("abc");
    QTest::addRow("empty") << QString();
    // 20 digits, while the largest signed 64-bit number, 9223372036854775807, has 19; it must be
    // an error and not wrap round to some other id.
    QTest::addRow("past 64 bits") << QStringLiteral("99999999999999999999");
    // QCoreApplication can take this option out of the argument list. The batch would then hold
    // three good ids and succeed, trashing all three.
    QTest::addRow("a Qt runtime option") << QStringLiteral("-qmljsdebugger=port:1234");
}

void TestOsascriptStandIn::trash_aMalformedIdStopsTheBatchAfterTheOnesBefore()
{
    QFETCH(QString, malformed);
    Fixture::Store fixture;
    MailStandIn::MailStore& store = fixture.store();
    store.createFolder(account, inbox);
    const QList<qint64> ids =
        store.addMessages(account, inbox,
                          {Fixture::received(Fixture::message(QStringLiteral("a")), 10),
                           Fixture::received(Fixture::message(QStringLiteral("b")), 20),
                           Fixture::received(Fixture::message(QStringLiteral("c")), 30)});

    // The malformed id stands third of four, so there are messages on both sides of it.
    const Run run = program(MailScripts::trashProgram,
                            {account, inbox, QString::number(ids.at(0)), QString::number(ids.at(1)),
                             malformed, QString::number(ids.at(2))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(errorLine(run).endsWith(QLatin1String("(-1700)")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // The two before it are in the trash. Checking the arguments up front, before any move, would
    // leave 0 here and fail the test.
    QCOMPARE(store.messages(account, store.trashFolder(account)).size(), 2);
    const QList<MailStandIn::MessageRecord> left = store.messages(account, inbox);
    QCOMPARE(left.size(), 1);
    // What is left has to be the third message, the one named after the malformed id.
    QCOMPARE(left.first().id, ids.at(2));
}

void TestOsascriptStandIn::everyMessageFile_isListedScannedAndTrashedById_data()
{
    // Files of a Maildir++ account "perso" (its directory is the INBOX), relative to its directory, and
    // the folder holding them.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("folder");
    // Up to the colon both names are the same, so ids kept by unique name alone would merge the
    // two messages into one.
    QTest::addRow("one unique name, two flags") << QStringList{QStringLiteral("cur/1700000000.B1.host:2,S"),
                                                               QStringLiteral("cur/1700000000.B1.host:2,F")}
                                                << inbox;
    // The same clash across the two subdirectories: one copy has no info part, the other does.
    QTest::addRow("one unique name in new/ and cur/")
        << QStringList{QStringLiteral("new/1700000000.B1.host"), QStringLiteral("cur/1700000000.B1.host:2,S")}
        << inbox;
    // Both characters are legal in a file name, but they would break a line- or tab-separated
    // record that wrote names as they are.
    QTest::addRow("a tab and a line feed in names")
        << QStringList{QStringLiteral("cur/1700000000.C1.a\tb:2,S"), QStringLiteral("new/1700000000.C2.c\nd")}
        << inbox;
    // "&AOk-" is é in the modified UTF-7 used for mailbox names, so both directories stand for one
    // folder. The file names are identical as well; only the directory tells the messages apart.
    QTest::addRow("a folder spelled two ways")
        << QStringList{QStringLiteral(".Caf&AOk-/cur/1700000000.D1.host:2,S"),
                       QStringLiteral(".Café/cur/1700000000.D1.host:2,S")}
        << QStringLiteral("Café");
}

// Message files other clients leave: the index listing, the clean-up's scan and its trash batch each
// see every one of them under the same ids, and the batch trashes each by its id.
void TestOsascriptStandIn::everyMessageFile_isListedScannedAndTrashedById()
{
    QFETCH(QStringList, files);
    QFETCH(QString, folder);
    QTemporaryDir root;
    const QString perso = QStringLiteral("perso");
    QStringList subjects;
    // The account directory is made a complete Maildir even for the row whose files all lie in
    // subfolders.
    for (const char* sub : {"/cur", "/new", "/tmp"})
        QVERIFY(QDir().mkpath(root.path() + QLatin1Char('/') + perso + QLatin1String(sub)));
    for (const QString& file : files) {
        const QString path = root.path() + QLatin1Char('/') + perso + QLatin1Char('/') + file;
        // Goes up twice, from the file to cur/ or new/ and from there to the Maildir:
        // perso/.Café/cur/x gives perso/.Café.
        const QString maildir = QFileInfo(QFileInfo(path).path()).path();
        for (const char* sub : {"/cur", "/new", "/tmp"})
            QVERIFY(QDir().mkpath(maildir + QLatin1String(sub)));
        // Numbered from 1 in creation order: "sujet 1", "sujet 2". The list is therefore already
        // sorted, which the comparison with the scan relies on.
        subjects.append(QStringLiteral("sujet %1").arg(subjects.size() + 1));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The Message-ID uses the last digit of the subject, "1@x" or "2@x", so it is unique for
        // up to nine files.
        f.write(Fixture::message(subjects.last(), subjects.last().right(1) + QStringLiteral("@x")));
    }
    qputenv("CORVELLE_MAIL_STORE", QFile::encodeName(root.path()));
    // A failed check returns from the function early; the guard clears the variable then too, so
    // no later test starts its children on this directory.
    const auto restore = qScopeGuard([] { qunsetenv("CORVELLE_MAIL_STORE"); });

    const Run listed = program(MailScripts::readIndexProgram, {perso, folder});
    QCOMPARE(listed.exitCode, 0);
    const QStringList ids = listed.out.chopped(1).split(RS).value(0).split(US);
    // A set drops repeated ids, so its size reaches the number of files only when each file has an
    // id of its own.
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), files.size());
    // Another run, as after a restart, gives the same ids (the rest of the listing holds ages in
    // seconds, which move on between the two runs).
    QCOMPARE(program(MailScripts::readIndexProgram, {perso, folder}).out.chopped(1).split(RS).value(0),
             listed.out.chopped(1).split(RS).value(0));

    const Run scanned = program(MailScripts::scanProgram, {perso, folder});
    QCOMPARE(scanned.exitCode, 0);
    const QStringList parts = scanned.out.chopped(1).split(RS);
    // Compared as lists: the scan gives the same ids in the same order as the index.
    QCOMPARE(parts.value(0).split(US), ids);
    // The third list of the scan holds the subjects. They are sorted because the order in which
    // the files are listed is not what is checked here.
    QStringList scannedSubjects = parts.value(2).split(US);
    scannedSubjects.sort();
    QCOMPARE(scannedSubjects, subjects);

    // All ids go in one batch, so trashing one file must not change the id of another that is
    // still waiting.
    const Run trashed = program(MailScripts::trashProgram, QStringList{perso, folder} + ids);
    QCOMPARE(trashed.exitCode, 0);
    QCOMPARE(trashed.out, QString::number(files.size()) + u'\n');
    // Opened only now, after the child programs have ended, so it sees what they left on disk.
    MailStandIn::MailStore store(root.path());
    QVERIFY(store.messages(perso, folder).isEmpty());
    // Both messages arrive, though their names may differ only in flags or not at all: neither
    // overwrites the other in the trash.
    QCOMPARE(store.messages(perso, QStringLiteral("Trash")).size(), files.size());
}

void TestOsascriptStandIn::pairs_fallBackToTheIdWhenThePositionMoved()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    const qint64 a = fixture.store()
                         .addMessages(account, inbox,
                                      {Fixture::received(Fixture::message(QStringLiteral("a")), 10)}, false)
                         .front();
    const qint64 b = fixture.store()
                         .addMessages(account, inbox,
                                      {Fixture::received(Fixture::message(QStringLiteral("b")), 20)}, false)
                         .front();
    // Each argument is a position and an id. Position 1 holds a, so 1:b has to find b by its id;
    // 7:a points past the end of the folder and finds a the same way; 1:999999 matches no message.
    const Run run = program(MailScripts::readPairsProgram,
                            {account, inbox, QStringLiteral("300000"), QStringLiteral("1:%1").arg(b),
                             QStringLiteral("7:%1").arg(a), QStringLiteral("1:999999")});
    QCOMPARE(run.exitCode, 0);
    const QStringList records = run.out.chopped(1).split(RS);
    // The pair that matches nothing leaves no record, not even an empty one.
    QCOMPARE(records.size(), 2);
    // The records follow the order of the arguments, b before a, not the order in the folder.
    QVERIFY(records[0].startsWith(QString::number(b) + US + QStringLiteral("false") + US));
    QVERIFY(records[0].contains(QLatin1String("Subject: b")));
    QVERIFY(records[1].startsWith(QString::number(a) + US));
    // Percentages are rounded down, 2 of 3 giving 66, and the pair without a record still counts.
    QCOMPARE(run.err, QStringLiteral("PROGRESS 33\nPROGRESS 66\nPROGRESS 100\n"));
}

void TestOsascriptStandIn::listings_replaceSeparatorsInAccountAndFolderNames()
{
    // The names hold the very characters the listings use as separators; each must come out as one
    // space.
    const QString odd = QStringLiteral("Perso\u001DCourrier\u001E2");
    const QString oddCleaned = QStringLiteral("Perso Courrier 2");
    // The third account has no name. Its folder is listed with an empty account field.
    Fixture::Store fixture(
        {Fixture::accountNamed(account), Fixture::accountNamed(odd), Fixture::accountNamed(QString())});
    fixture.store().createFolder(account, QStringLiteral("A\u001CB\u001DC"));
    fixture.store().createFolder(account, QStringLiteral("A\u001CB\u001DC/D\u001EE\u001FF"));
    fixture.store().createFolder(odd, inbox);
    fixture.store().createFolder(QString(), QStringLiteral("Local\u001Fnotes"));
    const QChar GS(0x1D);

    const Run fast = program(MailScripts::fastListingProgram, {});
    QCOMPARE(fast.exitCode, 0);
    // In a fast record come the account, the folder names and then, in the same order, the name of
    // what holds each: the account for "A B C", and "A B C" for "D E F". An empty field closes
    // each record but that of the nameless account, which has no holder listed and ends one
    // separator earlier.
    const QString expectedFast = account + GS + QStringLiteral("A B C") + US + QStringLiteral("D E F") + GS +
                                 account + US + QStringLiteral("A B C") + GS + RS + oddCleaned + GS + inbox +
                                 GS + oddCleaned + GS + RS + GS + QStringLiteral("Local notes") + GS + u'\n';
    QCOMPARE(fast.out, expectedFast);

    const Run slow = program(MailScripts::slowListingProgram, {});
    // The slow listing gives each folder as a full path joined with slashes, so it needs no list
    // of holders.
    QCOMPARE(slow.out, account + US + QStringLiteral("A B C") + US + QStringLiteral("A B C/D E F") + RS +
                           oddCleaned + US + inbox + RS + US + QStringLiteral("Local notes") + u'\n');
    // The slow listing is asked for the accounts by the names the fast one gave.
    const Run only = program(MailScripts::slowListingProgram, {oddCleaned});
    // The cleaned name is not the account's real name, so the program has to clean each account
    // name before comparing. Only that account is listed.
    QCOMPARE(only.out, oddCleaned + US + inbox + u'\n');
}

void TestOsascriptStandIn::listings_requestsPerFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("growsWithFolders");
    QTest::addRow("fast listing: bulk requests") << QString(MailScripts::fastListingProgram) << false;
    QTest::addRow("slow listing: one path per folder") << QString(MailScripts::slowListingProgram) << true;
}

// The same account shape at two sizes: top folders, folders inside a folder and folders inside a
// container that is no folder. The fast listing's requests do not depend on how many folders there are.
void TestOsascriptStandIn::listings_requestsPerFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, growsWithFolders);
    // One request count for each size, in the order of the loop below: index 0 for 2 folders per
    // group, index 1 for 40.
    QList<int> requests;
    for (const int perGroup : {2, 40}) {
        Fixture::Store fixture({Fixture::accountNamed(account), Fixture::accountNamed(QString())});
        // Created as a folder itself, unlike the bracketed container below, which exists only as
        // part of its children's paths.
        fixture.store().createFolder(account, QStringLiteral("Projets"));
        for (int i = 1; i <= perGroup; ++i) {
            fixture.store().createFolder(account, QStringLiteral("Dossier %1").arg(i));
            fixture.store().createFolder(account, QStringLiteral("Projets/P%1").arg(i));
            fixture.store().createFolder(account, QStringLiteral("[Gmail]/G%1").arg(i));
        }
        fixture.store().createFolder(QString(), QStringLiteral("Notes"));
        // Called after the folders are made and just before the run.
        fixture.countRequests();
        const Run run = program(QLatin1StringView(name.toLatin1()), {});
        QCOMPARE(run.exitCode, 0);
        // The last nested folder has to be in the output; a listing that missed folders could
        // otherwise pass with a low count.
        QVERIFY(run.out.contains(QStringLiteral("G%1").arg(perGroup)));
        const QList<int> logged = fixture.requests(name);
        // One run leaves one logged count under the program's name.
        QCOMPARE(logged.size(), 1);
        requests.append(logged.front());
    }
    // From 2 to 40 per group there are 3 * 38 = 114 more folders, and the slow listing needs at
    // least one more request for each. The fast one must need exactly as many as before.
    if (growsWithFolders)
        QVERIFY2(requests[1] >= requests[0] + 3 * (40 - 2), qPrintable(QString::number(requests[1])));
    else
        QCOMPARE(requests[1], requests[0]);
}

void TestOsascriptStandIn::faults_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("crashed");

    // The message given in the fault is printed with the number after it.
    QTest::addRow("Mail not running")
        << QJsonObject{{QStringLiteral("error"), -600},
                       {QStringLiteral("message"), QStringLiteral("Mail n'est pas ouvert.")}}
        << 1 << "execution error: Mail n'est pas ouvert. (-600)\n"
        << "" << false;
    QTest::addRow("automation refused")
        << QJsonObject{{QStringLiteral("error"), -1743}} << 1
        << QStringLiteral("execution error: Erreur simulée. (-1743)\n") << "" << false;
    // The given output replaces the program's own, gets a line feed, and comes with exit code 0
    // and no progress: a caller sees success and has to notice the bad content itself.
    QTest::addRow("malformed output")
        << QJsonObject{{QStringLiteral("output"), QStringLiteral("garbage")}} << 0 << ""
        << "garbage\n"
        << false;
    // The expected output is that of an empty folder, as if there were no fault.
    QTest::addRow("delay then the normal result") << QJsonObject{{QStringLiteral("delayMs"), 20}} << 0
                                                  << "PROGRESS 5\nPROGRESS 40\nPROGRESS 70\nPROGRESS 100\n"
                                                  << QString(RS) + u'\n' << false;
    // The exit code and both texts are placeholders here, since the test returns before comparing
    // them.
    QTest::addRow("crash by signal") << QJsonObject{{QStringLiteral("signal"), SIGSEGV}} << 0 << ""
                                     << "" << true;
}

void TestOsascriptStandIn::faults()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, out);
    QFETCH(bool, crashed);
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // The key "*" reaches the index program without naming it; the hang test below uses the
    // program's own name as key.
    fixture.setProgramFaults({{QStringLiteral("*"), fault}});
    const Run run = program(MailScripts::readIndexProgram, {account, inbox});
    // Compared for every row, so a row that should end normally fails here if the child crashes.
    QCOMPARE(run.status == QProcess::CrashExit, crashed);
    // After a crash the exit code has no defined value, so there is nothing more to compare.
    if (crashed)
        return;
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
}

void TestOsascriptStandIn::hang_endsOnSigterm()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    fixture.setProgramFaults(
        {{QString(MailScripts::readIndexProgram), QJsonObject{{QStringLiteral("hang"), true}}}});
    // Started directly and not through tool(), which would wait for the end of a child that does
    // not end by itself.
    QProcess process;
    process.start(
        QStringLiteral(CORVELLE_OSASCRIPT),
        {QStringLiteral("-e"), MailScripts::programText(MailScripts::readIndexProgram), account, inbox});
    // The child has to exist before it can be signalled.
    QVERIFY(process.waitForStarted(30000));
    // On Unix this sends SIGTERM, which a process may catch or ignore, unlike kill().
    process.terminate();
    QVERIFY(process.waitForFinished(30000));
    // CrashExit is what QProcess reports for a death by signal. A child that caught SIGTERM and
    // returned an exit code would fail this check.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

QTEST_GUILESS_MAIN(TestOsascriptStandIn)
#include "tst_OsascriptStandIn.moc"
