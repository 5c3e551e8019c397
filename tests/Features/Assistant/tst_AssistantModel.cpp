/*
 * Drives the assistant's model through reading a message, classifying and filing it, drafting a
 * reply and handing it over. A request makes the model busy and returns; the test then answers the
 * vendor's call by its index, lets the event loop run with settle() and compares what the model
 * shows. The pauses of the progressive display go through m_sleep, which takes no time and notes
 * each step in m_steps. Tests of cancelled or replaced work first wait until the vendor has been
 * called, because the key is read on another thread and a stop before that would leave no call to
 * answer.
 */
#include "AssistantFixtures.h"
#include "Features/Assistant/AssistantModel.h"
#include "support/HangBound.h"

#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using namespace AssistantFixtures;

namespace {

// Finishes without suspending, so the display runs through its steps with no timer.
QCoro::Task<void> noPause()
{
    co_return;
}

using Activity = AssistantModel::Activity;
using Notice = AssistantModel::Notice;

const QString kEmptyAnswer =
    QStringLiteral("L'IA n'a renvoyé aucun texte. Le brouillon précédent est conservé.");

} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so call
// indexes start at 0 again and no draft, error or preference carries over.
class TestAssistantModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<Services> m_services;
    // Declared after the services, so it is destroyed before them even without cleanup().
    std::unique_ptr<AssistantModel> m_model;
    // Swapped by a test to act at a chosen point of the progressive display.
    AssistantModel::Sleeper m_sleep;
    QStringList m_steps; // the draft at each pause of the progressive display

    AssistantModel& model() { return *m_model; }
    HeldProvider& vendor() { return *m_services->provider; }
    ScriptedMail& mail() { return *m_services->mail; }
    AssistantContext ctx() { return m_services->context(); }

    // Waits until the model is idle and no call to the vendor is pending: the operations have ended.
    bool settle()
    {
        // Both conditions are needed. While the key is being read no call is pending, yet the
        // model is busy; after cancel() the model is idle at once, yet the vendor's call may still
        // have to end.
        return QTest::qWaitFor(
            [this] { return model().activity() == Activity::idle && !vendor().isAnyWaiting(); },
            Testing::hangBoundMs);
    }

    // Reads the selection, then drafts `text` as the answer of a first reply.
    void readAndDraft(const QString& text)
    {
        model().readSelection(ctx());
        // Taken before the request, this is the index the coming call will get: 0 in a new test,
        // after which the test's own request becomes call 1.
        const qsizetype call = vendor().callCount();
        model().generateReply(ctx());
        vendor().answer(call, response(text));
        QVERIFY(settle());
        QCOMPARE(model().draft(), text);
        // Forgets the steps of this first draft, so that m_steps shows only what the test does
        // next.
        m_steps.clear();
    }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_unique<Services>();
        m_steps.clear();
        // Notes the draft as it stands at each pause. The display also pauses after its last step,
        // so the last entry is the whole text.
        m_sleep = [this](std::chrono::milliseconds pause) {
            if (pause != AssistantModel::revealPause)
                qWarning("unexpected pause");
            m_steps.append(m_model->draft());
            return noPause();
        };
        // Looks m_sleep up at each pause instead of copying it, which lets a test replace it after
        // the model is built.
        m_model = std::make_unique<AssistantModel>(
            [this](std::chrono::milliseconds pause) { return m_sleep(pause); });
        // Fixed, so the stepwise display does not depend on the settings of the machine running
        // the tests.
        m_model->setReduceMotion([] { return false; });
    }
    void cleanup()
    {
        // The model goes first, since its operations work with pointers into the services.
        m_model.reset();
        m_services.reset();
    }

    void initialState_isAnEmptyIdlePage()
    {
        QVERIFY(!model().message());
        QCOMPARE(model().tone(), ReplyTone::professional);
        QCOMPARE(model().draft(), QString());
        QCOMPARE(model().activity(), Activity::idle);
        QVERIFY(!model().notice());
    }

    // --- reading the selection

    void readSelection_keepsTheMessageAndTheAllowedFolders()
    {
        // The tone the user's settings hold, read as the preferences start.
        m_services->defaults->setValue(QStringLiteral("writing.tone"), QStringLiteral("friendly"));
        // Replaces the store that init() built before the tone was written; the next ctx() hands
        // out the new one.
        m_services->preferences = std::make_unique<PreferencesStore>(*m_services->defaults);
        model().readSelection(ctx());
        QCOMPARE(mail().lastMaxBody, 8000);
        QCOMPARE(model().message(), std::optional(message()));
        // Its own folder, the trash and the drafts are never offered.
        QCOMPARE(model().mailboxes(),
                 QStringList({QStringLiteral("Factures"), QStringLiteral("Clients/Factures"),
                              QStringLiteral("reunions")}));
        QVERIFY(!model().isGmailAccount());
        // A new model starts as professional, so this value can only have come in with the
        // context.
        QCOMPARE(model().tone(), ReplyTone::friendly);
        QVERIFY(!model().notice());
    }

    void readSelection_matchesTheAccountByExactName_data()
    {
        QTest::addColumn<QString>("accountName");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("gmail");
        // An empty account name is matched like any other and finds the account whose name is
        // empty. INBOX and JUNK drop out of its folders, which leaves "Archives".
        QTest::addRow("local folders") << QString() << QStringList{QStringLiteral("Archives")} << false;
        // Folders under "[Gmail]/" mark the account as Gmail and are not offered themselves.
        QTest::addRow("gmail") << QStringLiteral("Perso") << QStringList{QStringLiteral("Voyages")} << true;
        // Differs from "Travail" by case alone and so matches no account: nothing is offered.
        QTest::addRow("no such account") << QStringLiteral("travail") << QStringList() << false;
    }
    void readSelection_matchesTheAccountByExactName()
    {
        QFETCH(QString, accountName);
        QFETCH(QStringList, expected);
        QFETCH(bool, gmail);
        MailAccountInfo perso{QStringLiteral("Perso"),
                              QStringLiteral("imap"),
                              true,
                              {QStringLiteral("INBOX"), QStringLiteral("[Gmail]/Tous les messages"),
                               QStringLiteral("[Gmail]/Spam"), QStringLiteral("Voyages")}};
        MailAccountInfo local{QString(),
                              QStringLiteral("local"),
                              true,
                              {QStringLiteral("Archives"), QStringLiteral("INBOX"), QStringLiteral("JUNK")}};
        // Added behind "Travail", so taking the first account instead of the matching one would
        // offer the wrong folders.
        mail().accounts.append({perso, local});
        mail().selected.accountName = accountName;
        model().readSelection(ctx());
        QCOMPARE(model().mailboxes(), expected);
        QCOMPARE(model().isGmailAccount(), gmail);
    }

    void readSelection_failure_leavesNoMessageAndShowsTheError_data()
    {
        // One read makes two calls to Mail, and a failure of either must leave the page without a
        // message.
        QTest::addColumn<bool>("whileListing");
        QTest::addRow("reading the selection") << false;
        QTest::addRow("listing the accounts") << true;
    }
    void readSelection_failure_leavesNoMessageAndShowsTheError()
    {
        QFETCH(bool, whileListing);
        // A successful read comes first, so that the failing one has a message and two flags to
        // clear.
        model().readSelection(ctx());
        QVERIFY(model().message());
        model().setReplyAll(true);
        model().setRememberDestination(true);
        if (whileListing)
            mail().accountsError = std::make_exception_ptr(MailError::mailNotRunning());
        else
            mail().selectionError = std::make_exception_ptr(MailError::noSelection());

        model().readSelection(ctx());
        QVERIFY(!model().message());
        QVERIFY(!model().replyAll());
        QVERIFY(!model().rememberDestination());
        const QString text =
            whileListing ? MailError::mailNotRunning().description() : MailError::noSelection().description();
        QCOMPARE(model().notice(), std::optional(Notice{true, text}));
    }

    void readSelection_twice_clearsWhatTheFirstReadLedTo()
    {
        readAndDraft(QStringLiteral("Bonjour Anne,"));
        model().setReplyAll(true);
        // The second read works the folder list out again and must reach the same one, while
        // draft, usage and reply-all start afresh.
        const QStringList mailboxes = model().mailboxes();
        model().readSelection(ctx());
        QCOMPARE(model().draft(), QString());
        QVERIFY(!model().lastUsage());
        QVERIFY(!model().replyAll());
        QCOMPARE(model().mailboxes(), mailboxes);
        QCOMPARE(model().message(), std::optional(message()));
    }

    void readSelection_whileWriting_cancelsAndDropsTheLateAnswer()
    {
        // Lets call 1 outlast its cancellation, so that its answer comes in after the page has
        // been read again.
        vendor().ignoresStop = true;
        readAndDraft(QStringLiteral("Ancien brouillon"));
        model().generateReply(ctx());
        QCOMPARE(model().activity(), Activity::writing);
        QTRY_COMPARE(vendor().callCount(), 2); // the vendor is asked once the key is read

        model().readSelection(ctx());
        QCOMPARE(model().activity(), Activity::idle);
        QCOMPARE(model().draft(), QString());
        vendor().answer(1, response(QStringLiteral("Réponse arrivée trop tard")));
        // When the call has ended, the operation has had its chance to apply the answer, so the
        // checks below do not pass merely by coming too early.
        QVERIFY(vendor().waitForEnd(1));
        QCOMPARE(model().draft(), QString());
        QVERIFY(!model().lastUsage());
        QVERIFY(!model().notice());
    }

    // --- observed values

    void draft_changeClearsTheBracketsAcknowledgement()
    {
        model().setDraft(QStringLiteral("Bonjour [Prénom]"));
        model().setBracketsAcknowledged(true);
        // Both spies start after the setup, so they count only the two edits that follow.
        QSignalSpy draftSpy(&model(), &AssistantModel::draftChanged);
        QSignalSpy ackSpy(&model(), &AssistantModel::bracketsAcknowledgedChanged);
        // Setting the same text is not a change: no signal is sent and the acknowledgement stays.
        model().setDraft(QStringLiteral("Bonjour [Prénom]"));
        QVERIFY(model().bracketsAcknowledged());
        QCOMPARE(draftSpy.count(), 0);
        model().setDraft(QStringLiteral("Bonjour [Prénom]!"));
        QVERIFY(!model().bracketsAcknowledged());
        QCOMPARE(draftSpy.count(), 1);
        QCOMPARE(ackSpy.count(), 1);
    }

    void cancel_withNothingRunning_changesNothingShown()
    {
        model().readSelection(ctx());
        // Set beforehand, because an absent notice could not show whether cancel() had removed
        // one.
        model().setNotice(Notice{false, QStringLiteral("x")});
        QSignalSpy activity(&model(), &AssistantModel::activityChanged);
        model().cancel();
        QCOMPARE(activity.count(), 0);
        QVERIFY(model().notice());
        QVERIFY(model().message());
    }

    // --- classification and filing

    void classify_proposesADestination_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("expected");
        // Two offered folders end in "Factures". The name is compared with the whole path, so the
        // top-level folder wins over "Clients/Factures".
        QTest::addRow("name rule, whole path")
            << QStringLiteral("Factures") << QString() << QStringLiteral("Factures");
        QTest::addRow("remembered wins") << QStringLiteral("Factures") << QStringLiteral("Clients/Factures")
                                         << QStringLiteral("Clients/Factures");
        // The trash is not among the offered folders, so the remembered choice is passed over and
        // the name rule decides.
        QTest::addRow("remembered but not allowed")
            << QStringLiteral("Factures") << QStringLiteral("Corbeille") << QStringLiteral("Factures");
        QTest::addRow("accents and case ignored")
            << QStringLiteral("Réunions") << QString() << QStringLiteral("reunions");
    }
    void classify_proposesADestination()
    {
        QFETCH(QString, category);
        QFETCH(QString, remembered);
        QFETCH(QString, expected);
        // A remembered folder belongs to a category and an account together, here the account of
        // the selected message.
        if (!remembered.isEmpty())
            m_services->preferences->categories()->setDestination(remembered, category,
                                                                  QStringLiteral("Travail"));
        model().readSelection(ctx());
        // An earlier choice that differs from what the "Factures" rows expect, so those rows also
        // prove that a classification replaces it.
        model().setDestination(QStringLiteral("reunions"));
        model().classify(ctx());
        QCOMPARE(model().activity(), Activity::classifying);
        QTRY_COMPARE(vendor().callCount(), 1);
        QCOMPARE(vendor().request(0).maxOutputTokens, 4096);
        vendor().answer(0, response(classificationJson(category)));
        QVERIFY(settle());
        QCOMPARE(model().activity(), Activity::idle);
        QVERIFY(model().classification());
        QCOMPARE(model().classification()->category, category);
        QCOMPARE(model().destination(), std::optional(expected));
        QCOMPARE(model().lastUsage(),
                 std::optional(
                     QStringLiteral("Anthropic · claude-test-1 · tokens : 120 en entrée, 40 en sortie")));
    }

    void classify_sendsTheActiveCategoriesOnly()
    {
        model().readSelection(ctx());
        model().classify(ctx());
        // request(0) waits for the call to be made, so no separate wait is needed here.
        const QString system = vendor().request(0).system;
        QVERIFY(system.contains(QStringLiteral("Factures")));
        QVERIFY(!system.contains(QStringLiteral("Archives")));
        // A category that was not sent is rejected.
        vendor().answer(0, response(classificationJson(QStringLiteral("Archives"))));
        // The answer is well formed and names a category the user has, but one that is switched
        // off: the result is dropped and the error names it.
        QVERIFY(settle());
        QVERIFY(!model().classification());
        QVERIFY(model().notice() && model().notice()->isError);
        QVERIFY(model().notice()->text.contains(QStringLiteral("Archives")));
    }

    void classify_truncatedAnswer_isAppliedWithANotice()
    {
        model().readSelection(ctx());
        model().classify(ctx());
        // The missing input count leaves only "9 en sortie" in the usage line. The truncated flag
        // adds an error notice, yet the classification is still applied.
        vendor().answer(0, response(classificationJson(QStringLiteral("Factures")), std::nullopt, 9, true));
        QVERIFY(settle());
        QVERIFY(model().classification());
        QCOMPARE(model().lastUsage(),
                 std::optional(QStringLiteral("Anthropic · claude-test-1 · tokens : 9 en sortie")));
        QCOMPARE(model().notice(),
                 std::optional(Notice{
                     true, QStringLiteral(
                               "La réponse de l'IA a été coupée par la limite de longueur. Relisez-la.")}));
    }

    void classify_failure_keepsTheDestinationAndShowsTheError()
    {
        model().readSelection(ctx());
        // Set before the call, to show that a failed classification does not clear a folder chosen
        // by hand.
        model().setDestination(QStringLiteral("Factures"));
        model().classify(ctx());
        vendor().failCall(0, std::make_exception_ptr(AIError::invalidKey()));
        QVERIFY(settle());
        QVERIFY(!model().classification());
        QCOMPARE(model().destination(), std::optional(QStringLiteral("Factures")));
        QCOMPARE(model().notice(), std::optional(Notice{true, AIError::invalidKey().description()}));
        QCOMPARE(model().activity(), Activity::idle);
    }

    void classify_lateAnswerOfAnEarlierRead_isDropped()
    {
        vendor().ignoresStop = true;
        model().readSelection(ctx());
        model().classify(ctx());
        // The first request must reach the vendor before the second read stops it. Otherwise it
        // might never be recorded, and index 0 would belong to the second request.
        QTRY_COMPARE(vendor().callCount(), 1);
        model().readSelection(ctx());
        model().classify(ctx());
        QTRY_COMPARE(vendor().callCount(), 2);
        // The two answers name different categories, so the final result tells which call it came
        // from.
        vendor().answer(0, response(classificationJson(QStringLiteral("Réunions"))));
        QVERIFY(vendor().waitForEnd(0));
        QVERIFY(!model().classification());
        // The end of the replaced call must not mark the newer operation as finished either.
        QCOMPARE(model().activity(), Activity::classifying);
        vendor().answer(1, response(classificationJson(QStringLiteral("Factures"))));
        QVERIFY(settle());
        QCOMPARE(model().classification()->category, QStringLiteral("Factures"));
    }

    void classify_cancelled_showsNothing()
    {
        model().readSelection(ctx());
        model().classify(ctx());
        QTRY_COMPARE(vendor().callCount(), 1); // the vendor is asked once the key is read
        model().cancel();
        QCOMPARE(model().activity(), Activity::idle);
        // The model is idle already; this waits for the stopped call to end, so that a notice
        // caused by its cancellation would be visible by now.
        QVERIFY(settle());
        QVERIFY(!model().notice());
        QVERIFY(!model().classification());
    }

    void classify_whileWriting_doesNothing()
    {
        model().readSelection(ctx());
        model().generateReply(ctx());
        // Comes while the reply is under way and must be ignored: the single call belongs to the
        // reply, and the activity stays at writing.
        model().classify(ctx());
        QTRY_COMPARE(vendor().callCount(), 1);
        QCOMPARE(model().activity(), Activity::writing);
    }

    void move_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("gmail");
        QTest::addRow("remembered") << true << false;
        QTest::addRow("not remembered") << false << false;
        QTest::addRow("gmail") << false << true;
    }
    void move()
    {
        QFETCH(bool, remember);
        QFETCH(bool, gmail);
        if (gmail) // Mail files a Gmail message under labels: the account shows its "[Gmail]/" folders
            mail().accounts.first().mailboxes.append(QStringLiteral("[Gmail]/Tous les messages"));
        model().readSelection(ctx());
        QCOMPARE(model().isGmailAccount(), gmail);
        // Gives the page a draft as well as a classification, so there is something for the move
        // to clear.
        model().generateReply(ctx());
        vendor().answer(0, response(QStringLiteral("Bonjour")));
        QVERIFY(settle());
        model().classify(ctx());
        vendor().answer(1, response(classificationJson(QStringLiteral("Factures"))));
        QVERIFY(settle());
        // Overrides the proposed "Factures". The folder used for the move is the one to be
        // remembered, not the proposal.
        model().setDestination(QStringLiteral("Clients/Factures"));
        model().setRememberDestination(remember);

        model().moveToDestination(ctx());
        QCOMPARE(mail().moves.size(), 1);
        QCOMPARE(mail().moves.first().second, QStringLiteral("Clients/Factures"));
        CategoryStore& categories = *m_services->preferences->categories();
        QCOMPARE(categories.destination(QStringLiteral("Factures"), QStringLiteral("Travail")),
                 remember ? std::optional(QStringLiteral("Clients/Factures")) : std::nullopt);
        QVERIFY(!model().message());
        QVERIFY(!model().classification());
        QVERIFY(!model().destination());
        QCOMPARE(model().draft(), QString());
        // The choice to remember survives the move, like the usage line, while message,
        // classification, destination and draft are cleared.
        QCOMPARE(model().rememberDestination(), remember);
        QVERIFY(model().lastUsage());
        QVERIFY(model().notice());
        // On a Gmail account the notice is marked as an error although Mail has carried out the
        // move.
        QCOMPARE(model().notice()->isError, gmail);
        QVERIFY(model().notice()->text.contains(QStringLiteral("« Clients/Factures »")));
    }

    void move_failure_keepsThePageAndRemembersNothing()
    {
        model().readSelection(ctx());
        model().classify(ctx());
        vendor().answer(0, response(classificationJson(QStringLiteral("Factures"))));
        QVERIFY(settle());
        model().setRememberDestination(true);
        // With the move failing, the page must stay as it was for another try, and the folder must
        // not be stored despite the flag: remembering depends on a move that succeeded.
        mail().moveError = std::make_exception_ptr(MailError::moveNotConfirmed());
        model().moveToDestination(ctx());
        QCOMPARE(model().notice(), std::optional(Notice{true, MailError::moveNotConfirmed().description()}));
        QVERIFY(model().message());
        QCOMPARE(model().destination(), std::optional(QStringLiteral("Factures")));
        QVERIFY(model().rememberDestination());
        QVERIFY(!m_services->preferences->categories()->destination(QStringLiteral("Factures"),
                                                                    QStringLiteral("Travail")));
    }

    void move_withoutDestination_doesNothing()
    {
        model().readSelection(ctx());
        model().classify(ctx());
        vendor().answer(0, response(classificationJson(QStringLiteral("Factures"))));
        QVERIFY(settle());
        // The classification has just proposed "Factures", which has to be taken back for the move
        // to have no target.
        model().setDestination(std::nullopt);
        model().moveToDestination(ctx());
        QVERIFY(mail().moves.isEmpty());
    }

    // --- drafting

    void reveal_followsTheSchedule_data()
    {
        // The rows follow a step of length / 60 rounded down, and at least 1: 59 gives steps of 1,
        // and 120 gives steps of 2. From 60 characters on, the number of steps therefore stays
        // close to 60 until the next step size is reached.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("firstLength");
        QTest::addRow("59 one by one") << 59 << 59 << 1;
        QTest::addRow("60") << 60 << 60 << 1;
        QTest::addRow("120 by two") << 120 << 60 << 2;
        // 121 / 60 rounds down to 2: sixty steps show 120 characters, and the 61st shows the one
        // left over.
        QTest::addRow("121, last shows all") << 121 << 61 << 2;
    }
    void reveal_followsTheSchedule()
    {
        QFETCH(int, length);
        QFETCH(int, steps);
        QFETCH(int, firstLength);
        // Letters with a combining accent: a character is never cut in two.
        QString text;
        // Each letter takes two UTF-16 units, the "e" and its accent, so the row of 120 has a
        // size() of 240.
        for (int i = 0; i < length; ++i)
            text += QStringLiteral("e\u0301");
        model().readSelection(ctx());
        model().generateReply(ctx());
        vendor().answer(0, response(QStringLiteral("\n  ") + text + QStringLiteral("  \n")));
        QVERIFY(settle());
        QCOMPARE(m_steps.size(), steps);
        // Steps count whole characters while size() counts units: a first step of 2 characters has
        // size 4. The white space put around the answer must be gone already.
        QCOMPARE(m_steps.first().size(), firstLength * 2);
        QCOMPARE(m_steps.last(), text);
        // An odd size would mean that a letter was shown without its accent.
        for (const QString& step : std::as_const(m_steps))
            QVERIFY(step.size() % 2 == 0);
        QCOMPARE(model().draft(), text);
        QVERIFY(model().lastUsage());
    }

    void reveal_withReducedMotion_jumpsToTheText()
    {
        // Replaced after the model was built and before the reply is requested, so the display
        // must use the new value.
        model().setReduceMotion([] { return true; });
        model().readSelection(ctx());
        QSignalSpy drafts(&model(), &AssistantModel::draftChanged);
        model().generateReply(ctx());
        vendor().answer(0, response(QStringLiteral("Bonjour Anne,\nMerci.")));
        QVERIFY(settle());
        // The draft changes once, from empty to the full text, and no pause is taken on the way.
        QCOMPARE(drafts.count(), 1);
        QVERIFY(m_steps.isEmpty());
        QCOMPARE(model().draft(), QStringLiteral("Bonjour Anne,\nMerci."));
    }

    void generateReply_buildsTheRequestFromToneAndInstructions()
    {
        m_services->preferences->ai()->setWritingInstructions(QStringLiteral("Signe Léa."));
        model().readSelection(ctx());
        model().setTone(ReplyTone::formal);
        model().generateReply(ctx());
        // The reference stays valid after request() returns, because the provider keeps each
        // recorded call in its list.
        const AIRequest& request = vendor().request(0);
        QCOMPARE(request.maxOutputTokens, 8192);
        QCOMPARE(request.system, EmailPrompt::replySystem(ReplyTone::formal, QStringLiteral("Signe Léa.")));
        // The mail's own text travels apart from the system prompt, which holds the tone and the
        // user's instructions.
        QVERIFY(request.untrustedContent.contains(QStringLiteral("Demande de devis")));
    }

    void generateReply_toANoReplyAddress_isRefused()
    {
        // Changed before the read, since the model works on the snapshot it took there.
        mail().selected.sender = QStringLiteral("Service <no-reply@shop.example>");
        model().readSelection(ctx());
        model().generateReply(ctx());
        // callCount() does not wait, so a zero alone could come too early; the idle activity and
        // the notice show that the request was refused on the spot.
        QCOMPARE(vendor().callCount(), 0);
        QCOMPARE(model().activity(), Activity::idle);
        QCOMPARE(
            model().notice(),
            std::optional(Notice{true, QStringLiteral("Adresse automatique sans réponse : utilisez le canal "
                                                      "de contact indiqué dans le message.")}));
    }

    void cancel_duringTheDisplay_restoresTheEarlierDraft()
    {
        readAndDraft(QStringLiteral("Mon brouillon [Prénom]"));
        bool cancelled = false;
        // Cancels from inside a pause, with part of the new text already on show. The 80
        // characters appear one by one, so the third pause sees a draft of size 3 and cancels. The
        // flag keeps this to a single cancel, as the restored draft is longer than 3 as well.
        m_sleep = [this, &cancelled](std::chrono::milliseconds) {
            if (!cancelled && m_model->draft().size() >= 3) {
                cancelled = true;
                m_model->cancel();
            }
            return noPause();
        };
        model().generateReply(ctx());
        vendor().answer(1, response(QString(80, QLatin1Char('x'))));
        QVERIFY(settle());
        // Without this check the test could not tell a restored draft from a display that was
        // never interrupted.
        QVERIFY(cancelled);
        QCOMPARE(model().draft(), QStringLiteral("Mon brouillon [Prénom]"));
        QCOMPARE(model().activity(), Activity::idle);
        QVERIFY(!model().notice());
    }

    void lateAnswer_ofACancelledReply_neverLandsInTheNextOne()
    {
        vendor().ignoresStop = true;
        readAndDraft(QStringLiteral("Version 1"));
        model().generateReply(ctx());
        // Call 1 has to be on record before the cancel, or the retouch below would take its index.
        QTRY_COMPARE(vendor().callCount(), 2);
        model().cancel();
        model().apply(ReplyTransform::shorten, ctx());
        QTRY_COMPARE(vendor().callCount(), 3);

        // Call 1 ends while call 2 is still running: neither the draft nor the writing activity of
        // the newer operation may change.
        vendor().answer(1, response(QStringLiteral("Réponse annulée")));
        QVERIFY(vendor().waitForEnd(1));
        QCOMPARE(model().draft(), QStringLiteral("Version 1"));
        QCOMPARE(model().activity(), Activity::writing);

        vendor().answer(2, response(QStringLiteral("Version courte")));
        QVERIFY(settle());
        QCOMPARE(model().draft(), QStringLiteral("Version courte"));
        QCOMPARE(model().activity(), Activity::idle);
    }

    void failure_keepsTheDraftOfBefore()
    {
        readAndDraft(QStringLiteral("Version 1"));
        model().generateReply(ctx());
        // The error ends call 1 after an earlier draft exists: that draft stays, and the error's
        // own description becomes the notice.
        vendor().failCall(1, std::make_exception_ptr(AIError::server(503)));
        QVERIFY(settle());
        QCOMPARE(model().draft(), QStringLiteral("Version 1"));
        QCOMPARE(model().notice(), std::optional(Notice{true, AIError::server(503).description()}));
    }

    // An answer of white space only is a failed call: the user's text stays.
    void blankAnswer_keepsTheDraftAndRecordsTheCall_data()
    {
        QTest::addColumn<bool>("retouch");
        QTest::addRow("regenerate") << false;
        QTest::addRow("retouch") << true;
    }
    void blankAnswer_keepsTheDraftAndRecordsTheCall()
    {
        QFETCH(bool, retouch);
        readAndDraft(QStringLiteral("Réponse générée"));
        // Edited by hand, so the check tells the user's text apart from the last generated answer.
        model().setDraft(QStringLiteral("Réponse retouchée à la main"));
        if (retouch)
            model().apply(ReplyTransform::warmer, ctx());
        else
            model().generateReply(ctx());
        // U+2028 is a line separator outside ASCII, so a test for blanks and newlines alone would
        // miss it. The counts 300 and 2 differ from the defaults, which proves that the usage line
        // comes from this call and not from the first.
        vendor().answer(1, response(QStringLiteral(" \n\t \u2028"), 300, 2));
        QVERIFY(settle());
        QCOMPARE(model().draft(), QStringLiteral("Réponse retouchée à la main"));
        QCOMPARE(model().notice(), std::optional(Notice{true, kEmptyAnswer}));
        QCOMPARE(
            model().lastUsage(),
            std::optional(QStringLiteral("Anthropic · claude-test-1 · tokens : 300 en entrée, 2 en sortie")));
        QCOMPARE(model().activity(), Activity::idle);
        // The earlier steps were cleared by readAndDraft(), so an empty list means that the
        // display never began.
        QVERIFY(m_steps.isEmpty());
    }

    void apply_sendsTheTrimmedDraftAndCancelRestoresTheUntrimmedOne()
    {
        model().readSelection(ctx());
        // Blanks at both ends make the two versions differ: the vendor gets the trimmed text,
        // while cancel() must bring back this exact one.
        model().setDraft(QStringLiteral("  Bonjour,\nmerci.\n\n"));
        model().apply(ReplyTransform::fixSpelling, ctx());
        QCOMPARE(vendor().request(0).system, EmailPrompt::transformSystem(ReplyTransform::fixSpelling));
        QVERIFY(vendor().request(0).untrustedContent.contains(QStringLiteral("Bonjour,\nmerci.")));
        QVERIFY(!vendor().request(0).untrustedContent.contains(QStringLiteral("  Bonjour")));
        model().cancel();
        QCOMPARE(model().draft(), QStringLiteral("  Bonjour,\nmerci.\n\n"));
    }

    void apply_ofABlankDraft_doesNothing()
    {
        model().setDraft(QStringLiteral(" \n "));
        // Needed beside callCount(), which would still be 0 while the key is being read. A started
        // operation changes the activity at once.
        QSignalSpy activity(&model(), &AssistantModel::activityChanged);
        model().apply(ReplyTransform::shorten, ctx());
        QCOMPARE(vendor().callCount(), 0);
        QCOMPARE(activity.count(), 0); // no operation started
    }

    void destroyingTheModel_whileItWrites_isSafe()
    {
        vendor().ignoresStop = true;
        model().readSelection(ctx());
        model().generateReply(ctx());
        QTRY_COMPARE(vendor().callCount(), 1);
        // Only the model goes; the provider still holds the suspended call. Answering it resumes
        // an operation whose model no longer exists, and that operation must then end without
        // touching it.
        m_model.reset();
        vendor().answer(0, response(QStringLiteral("Personne ne lira ceci")));
        QVERIFY(vendor().waitForEnd(0));
    }

    // --- hand-over

    void export_waitsForTheBracketsAcknowledgement()
    {
        QStringList clipboard;
        // Collects the copied texts in a list, so the test needs no system clipboard.
        model().setPasteboard([&clipboard](const QString& text) { clipboard.append(text); });
        readAndDraft(QStringLiteral("Bonjour [Prénom], rendez-vous le [date]."));
        QVERIFY(!model().controls().exportEnabled);
        QVERIFY(!model().canExportDraft());
        // With brackets left unacknowledged, both exports do nothing and give no notice, although
        // the draft is not empty.
        model().copyDraft();
        model().createDraftInMail(ctx());
        QVERIFY(clipboard.isEmpty());
        QVERIFY(mail().drafts.isEmpty());
        QVERIFY(!model().notice());

        model().setBracketsAcknowledged(true);
        QVERIFY(model().controls().exportEnabled);
        QVERIFY(model().canExportDraft());
        // Set after the acknowledgement, to show that this flag does not undo it and that it
        // reaches Mail with the draft.
        model().setReplyAll(true);
        model().copyDraft();
        QCOMPARE(clipboard, QStringList{model().draft()});
        QCOMPARE(model().notice(), std::optional(Notice{false, QStringLiteral("Texte copié.")}));
        // Called twice on purpose: handing the draft over does not use it up, so Mail gets two
        // drafts and the message stays open.
        model().createDraftInMail(ctx());
        model().createDraftInMail(ctx());
        QCOMPARE(mail().drafts.size(), 2);
        QCOMPARE(mail().drafts.first().body, model().draft());
        QVERIFY(mail().drafts.first().replyAll);
        QCOMPARE(model().notice(),
                 std::optional(Notice{
                     false, QStringLiteral(
                                "Brouillon ouvert dans Mail. Relisez-le : l'envoi reste votre décision.")}));
        QVERIFY(model().message());
    }

    void createDraft_failure_showsTheMailError()
    {
        readAndDraft(QStringLiteral("Bonjour Anne"));
        // Set once the draft is ready, so the failure can only come from handing it to Mail.
        mail().draftError = std::make_exception_ptr(MailError::messageNotFound());
        model().createDraftInMail(ctx());
        QCOMPARE(model().notice(), std::optional(Notice{true, MailError::messageNotFound().description()}));
    }

    void closeMessage_emptiesThePageButKeepsTheFlags()
    {
        readAndDraft(QStringLiteral("Bonjour Anne"));
        model().setReplyAll(true);
        model().setTone(ReplyTone::brief);
        model().setNotice(Notice{false, QStringLiteral("x")});
        model().closeMessage();
        QVERIFY(!model().message());
        QCOMPARE(model().draft(), QString());
        QVERIFY(!model().notice());
        QVERIFY(!model().lastUsage());
        // Closing keeps reply-all, tone and the folder list, whereas a new read of the selection
        // resets reply-all.
        QVERIFY(model().replyAll());
        QCOMPARE(model().tone(), ReplyTone::brief);
        QVERIFY(!model().mailboxes().isEmpty());
    }
};

// Supplies an event loop without a GUI, which the queued answers and timed waits depend on. The
// .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAssistantModel)
#include "tst_AssistantModel.moc"
