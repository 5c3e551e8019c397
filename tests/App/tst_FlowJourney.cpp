// The whole flow journey through the window's own screens and sheets, over the real stand-in Mail
// (the in-process library and corvelle-osascript over a throw-away store) and a fake model vendor on
// the loopback server: read a folder, consent, analyse, filter, move with undo, prepare replies, edit
// and validate them into drafts that exist in the store.

#include "App/AppState.h"
#include "App/RootView.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/AnalysisConsentSheet.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowWorkspaceView.h"
#include "Features/Flow/FolderListView.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadSheet.h"
#include "Features/Flow/MailReadStatusBar.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Flow/ReviewSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/FlakySecretStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/NamedChild.h"
#include "support/VendorAnswers.h"
#include "support/ViewRenders.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace Corvelle;

namespace {

// Takes three inbox messages through the flow screens, from reading the folder to drafts written
// in the store. One long test builds the store, the vendor, the application state and the root
// view as locals, then works the widgets by mouse and key and compares them with the models behind
// them. The steps depend on each other: reading fills the list, analysis marks each item, the
// undone move brings the list back to three rows, and the replies are made from two of them. The
// vendor records its requests, which lets the test check that none is sent before consent and
// count them at the end.
const QString kAccount = QStringLiteral("Travail");
const QString kInbox = QStringLiteral("INBOX");
const QString kDrafts = QStringLiteral("Brouillons");
const QByteArray kMessagesPath = "/v1/messages";

// An Anthropic answer carrying `text`.
LoopbackHttpServer::Route vendorAnswer(const QString& text, int delayMs = 0)
{
    LoopbackHttpServer::Route route;
    route.headers = {{"Content-Type", "application/json"}};
    route.body = VendorAnswers::anthropic(text);
    // A delay holds the answer back, so that the state of a running request can be observed; zero
    // answers at once.
    route.delayMs = delayMs;
    return route;
}

// Polls for a descendant of type T while the event loop runs, for widgets created some time after
// the action that asks for them. An empty name matches any object of the type. Returns null after
// 60 seconds, so callers must check it.
template <typename T> T* waitFor(QWidget* root, const QString& name = {})
{
    T* found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = root->findChild<T*>(name)) != nullptr; }, 60000))
        return nullptr;
    return found;
}

// Saves the widget in the light and then the dark appearance. Events are processed after each
// switch so that the change reaches the widget before it is saved. Light is left in force
// afterwards, whatever was set before.
void render(QWidget* widget, const QString& name)
{
    for (const DS::AppearanceSetting setting : {DS::AppearanceSetting::light, DS::AppearanceSetting::dark}) {
        DS::Theme::instance().setSetting(setting);
        QCoreApplication::processEvents();
        ViewRenders::save(widget, name);
    }
    DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
}

} // namespace

class FlowJourneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        // Set once for the whole run, as many checks below read visibility or row counts right
        // after a step.
        DS::Theme::instance().setReduceMotion(true);
    }

    // Runs after the test function even when a check made it return early. The blocker is static,
    // while the state and the window were locals that are gone by now, so it is cleared here.
    void cleanup() { AppDelegate::setTerminationBlocker({}); }

    void readConsentAnalyseFilterMoveReplyEditValidate()
    {
        // The store: an inbox of three messages, the account's drafts and trash.
        Fixture::AccountRecord account = Fixture::accountNamed(kAccount);
        // The drafts and trash folders are named on the account record and created under the same
        // names just below; the two must agree for drafts and moves to land there.
        account.draftsFolder = kDrafts;
        account.trashFolder = QStringLiteral("Corbeille");
        account.addresses = {QStringLiteral("claire@agence.example")};
        Fixture::Store mail(QList<Fixture::AccountRecord>{account});
        for (const QString& folder : {kInbox, kDrafts, account.trashFolder})
            mail.store().createFolder(kAccount, folder);
        const QList<QPair<QString, QString>> messages{
            {QStringLiteral("Devis cuisine"), QStringLiteral("m1@client.example")},
            {QStringLiteral("Facture mars"), QStringLiteral("m2@client.example")},
            {QStringLiteral("Rendez-vous"), QStringLiteral("m3@client.example")}};
        // Lowered before each use, so the messages get 2500, 2000 and 1500. The values differ, so
        // the order by date has no ties, and "Facture mars" is in the middle whichever way it is
        // sorted.
        qint64 age = 3000;
        for (const auto& [subject, id] : messages)
            mail.store().addMessage(kAccount, kInbox,
                                    Fixture::received(Fixture::message(subject, id), age -= 500));

        // The application state over the stand-in and the loopback vendor.
        LoopbackHttpServer vendor;
        auto secrets = std::make_shared<Testing::FlakySecretStore>();
        // The key is written straight into the secret store, under the name the AI service looks
        // up, before the service exists. The same store also serves the analysis cache.
        secrets->save(QStringLiteral("sk-test"), QStringLiteral("apikey.anthropic"));
        AIService ai(
            {std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(), vendor.baseUrl())},
            SecretWorker::make(secrets));
        auto host = std::make_shared<MailStandIn::StandInScriptHost>(mail.store().root());
        // With an empty pause the in-process host does not wait between its steps.
        host->setPause([](int) {});
        const OsascriptRunner runner(QStringLiteral(CORVELLE_OSASCRIPT));
        // The folder, the settings, the vendor and the store are declared before the state that
        // works on them, so they are destroyed after it.
        QTemporaryDir cacheDir;
        InMemoryDefaults defaults;
        AppState state(ai, std::make_shared<MailAutomationService>(host),
                       std::make_shared<AppleScriptCleanupService>(runner),
                       std::make_shared<AppleScriptReadingService>(runner),
                       std::make_unique<PreferencesStore>(defaults),
                       std::make_unique<AnalysisCache>(cacheDir.path(), SecretWorker::make(secrets)));
        FlowModel& flow = state.flowModel();

        // The window's content with the application's own screens and sheets.
        QUndoStack undo;
        // The undo stack is declared first, so it outlives the view that pushes to it. The test
        // keeps hold of it to count the steps and undo them directly.
        RootView root(state, &undo);
        root.resize(1200, 760);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto* workspace = Testing::namedChild<FlowWorkspaceView>(&root, u"flowScreen"_qs);
        auto* bar = root.findChild<MailReadStatusBar*>();
        QVERIFY(bar);
        QVERIFY(!bar->isVisible()); // the demonstration
        // Looked up once and kept: the same button must be hidden and shown again as the phases
        // change.
        auto* analyse = Testing::namedChild<DS::DSButton>(bar, u"analyse"_qs);

        // 1. Read the inbox through the reading sheet.
        state.setShowsReadSheet(true);
        auto* readSheet = root.findChild<MailReadSheet*>();
        QVERIFY(readSheet);
        auto* list = Testing::namedChild<FolderListView>(readSheet, u"folderList"_qs);
        // Built with the sheet's own translation, so it matches the accessible text in whatever
        // language is in force. In French it reads "Travail, dossier INBOX".
        const QString inboxName = MailReadSheet::tr("%1, dossier %2").arg(kAccount, kInbox);
        QModelIndex inbox;
        // The folder list fills after the sheet opens, so the row is searched for repeatedly.
        // value(0) gives an invalid index when nothing matches yet, which keeps the wait going.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QModelIndexList found = list->model()->match(
                    list->model()->index(0, 0), Qt::AccessibleTextRole, inboxName, 1, Qt::MatchExactly);
                inbox = found.value(0);
                return inbox.isValid() && list->isVisible();
            },
            60000));
        // Scrolled to first, because visualRect() is in viewport coordinates and a row out of view
        // would put the click outside the viewport.
        list->scrollTo(inbox);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(inbox).center());
        auto* readButton = Testing::namedChild<QAbstractButton>(readSheet, u"readFolder"_qs);
        QTRY_VERIFY(readButton->isEnabled());
        QTest::mouseClick(readButton, Qt::LeftButton);
        // The sheet closes on the click itself, while the reading goes on behind it; hence no wait
        // here and a long one just below.
        QVERIFY(!state.showsReadSheet());
        QTRY_COMPARE_WITH_TIMEOUT(state.mailReadModel().phase().kind(), MailReadModel::Phase::Kind::done,
                                  60000);
        QCOMPARE(flow.items().size(), 3);
        QVERIFY(bar->isVisible());
        QVERIFY(analyse->isVisible());

        // 2. Consent, then analyse: the run shows its progress and "Arrêter" until it ends.
        vendor.setRoute(kMessagesPath, vendorAnswer(VendorAnswers::analysisText(), 300));
        // The analysis answers are held for 300 ms each, which leaves time to see the progress bar
        // and the stop button.
        QTest::mouseClick(analyse, Qt::LeftButton);
        // If the run could not be set up, no consent sheet would come; this fails at once with the
        // reason instead of waiting a minute for the sheet.
        QVERIFY2(!state.analysisModel().setupError(),
                 qPrintable(state.analysisModel().setupError().value_or(QString())));
        auto* consent = waitFor<AnalysisConsentSheet>(&root);
        QVERIFY(consent);
        QCOMPARE(state.analysisModel().request()->ids.size(), 3);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(consent, u"consentData"_qs)->text(),
                 AnalysisModel::dataSentLabel());
        QVERIFY(vendor.received.isEmpty()); // nothing leaves before consent
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(consent, u"consentStart"_qs), Qt::LeftButton);
        QVERIFY(state.analysisModel().phase().isRunning());
        QTRY_VERIFY(Testing::namedChild<DS::DSButton>(bar, u"stopAnalysis"_qs)->isVisible());
        QVERIFY(!analyse->isVisible());
        // Has to come before the wait for the end, as it pictures the bar while the run is still
        // going.
        render(bar, QStringLiteral("status-bar-analysing"));
        QTRY_COMPARE_WITH_TIMEOUT(state.analysisModel().phase().kind(), AnalysisModel::Phase::Kind::finished,
                                  60000);
        QCOMPARE(state.analysisModel().phase().analysed(), 3);
        for (const WorkItem& item : flow.items())
            QVERIFY(item.processing.isAnalysed());
        QVERIFY(!analyse->isVisible());
        render(bar, QStringLiteral("status-bar-analysed"));

        // 3. Filter: the search narrows the list to one row.
        auto* messageList = Testing::namedChild<MessageListView>(workspace, u"messageList"_qs);
        auto* rows = Testing::namedChild<MessageRowsView>(messageList, u"messageRows"_qs);
        QCOMPARE(rows->model()->rowCount(), 3);
        // The search ignores case: "devis" finds only "Devis cuisine" among the three subjects. It
        // is cleared again because the next steps count on all three rows.
        flow.filters()->setSearchText(QStringLiteral("devis"));
        QCOMPARE(rows->model()->rowCount(), 1);
        flow.filters()->setSearchText(QString());
        QCOMPARE(rows->model()->rowCount(), 3);

        // 4. Move with undo: E on the focused row, then Ctrl+Z's undo step.
        const QString facture = flow.filters()->filteredItems(true).at(1).id;
        // This is the middle row of the three shown. The key acts on the item focused in the
        // filters, so the id is set there as well as giving the widget the keyboard focus.
        flow.filters()->setFocusedID(facture);
        rows->setFocus();
        QTest::keyClick(rows, Qt::Key_E);
        QCOMPARE(rows->model()->rowCount(), 2);
        // One move must make exactly one undo step; two would leave the list half restored after a
        // single undo.
        QCOMPARE(undo.count(), 1);
        undo.undo();
        QCOMPARE(rows->model()->rowCount(), 3);

        // 5. Prepare replies for two ticked messages: the review sheet opens and the model drafts them.
        vendor.setRoute(kMessagesPath, vendorAnswer(QStringLiteral("Bonjour,\nc'est bien noté.\nClaire")));
        // The order is copied before ticking, so that positions 0 and 2 keep naming the same
        // messages until the final check of their states.
        const QList<WorkItem> shown = flow.filters()->filteredItems(true);
        for (int i : {0, 2}) {
            // X ticks the focused row, so the focus is moved before each key press.
            flow.filters()->setFocusedID(shown.at(i).id);
            QTest::keyClick(rows, Qt::Key_X);
        }
        QCOMPARE(flow.filters()->checkedVisible().size(), 2);
        const QStringList answered{shown.at(0).id, shown.at(2).id};
        // The bulk bar's reply menu: "Accuser réception" for each ticked message.
        auto* bulkBar = Testing::namedChild<QWidget>(messageList, u"bulkBar"_qs);
        QTRY_VERIFY(bulkBar->isVisible());
        auto* bulkWide = Testing::namedChild<QWidget>(bulkBar, u"bulkWide"_qs);
        // The bar holds a wide and a compact layout with a reply button of the same name; the menu
        // must come from the one on show.
        QWidget* bulk =
            bulkWide->isVisible() ? bulkWide : Testing::namedChild<QWidget>(bulkBar, u"bulkCompact"_qs);
        const QList<QAction*> entries =
            Testing::namedChild<DS::DSSplitButton>(bulk, u"bulkReply"_qs)->menu()->actions();
        // Found by the title of its intent and not by position, so a reordered menu does not
        // matter. The list is kept in a variable because the iterator points into it.
        const auto acknowledge = std::find_if(entries.cbegin(), entries.cend(), [](const QAction* entry) {
            return entry->text() == FlowPresentation::replyEntryTitle(ReplyIntent::acknowledge);
        });
        QVERIFY(acknowledge != entries.cend());
        (*acknowledge)->trigger();
        QVERIFY(flow.replies()->isReviewing());
        auto* review = root.window()->findChild<ReviewSheet*>();
        QVERIFY(review);
        auto* editor = Testing::namedChild<QPlainTextEdit>(review, u"replyEditor"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), 60000);
        // Two remaining says that neither reply is validated, not that the texts have arrived; the
        // next wait covers that.
        QTRY_COMPARE_WITH_TIMEOUT(flow.replies()->reviewSummary().remaining, 2, 60000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Every proposal must have left the generating state. A proposal that failed would
                // pass here too, but the text check on the edited one would then stop the test.
                for (const ReplyProposal& p : flow.replies()->proposals()) {
                    if (p.status.is(ReplyProposal::Status::Kind::generating))
                        return false;
                }
                return true;
            },
            60000));
        render(review, QStringLiteral("review-sheet-real"));

        // 6. Edit the first and validate with Ctrl+Return: a draft in the store with the edited text.
        editor->setFocus();
        // With the cursor at the end, the typed words follow the last line "Claire", which gives
        // the phrase looked for in the model and later in the store.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral(" Merci beaucoup"));
        QVERIFY(flow.replies()->currentProposal()->text.endsWith(QStringLiteral("Claire Merci beaucoup")));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(flow.replies()->reviewSummary().validated, 1);
        // Validating the first reply brought the second to the front, so the button now acts on
        // that one. The count goes from 1 to 2 and the batch is complete.
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(review, u"validateProposal"_qs), Qt::LeftButton);
        QCOMPARE(flow.replies()->reviewSummary().validated, 2);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(review, u"batchState"_qs)->text(),
                 QStringLiteral("Lot terminé"));
        const QList<MailStandIn::MessageRecord> drafts = mail.store().messages(kAccount, kDrafts);
        QCOMPARE(drafts.size(), 2);
        // The order of the drafts in the folder is not relied on: it is enough that one of the two
        // holds the edited text.
        bool edited = false;
        for (const MailStandIn::MessageRecord& draft : drafts)
            edited =
                edited || mail.store().rawMessage(kAccount, kDrafts, draft).contains("Claire Merci beaucoup");
        QVERIFY(edited);
        // Only the two ticked messages have changed state. The third was moved and brought back by
        // the undo, and must still be waiting for a decision.
        for (const WorkItem& item : flow.items())
            QCOMPARE(item.state, answered.contains(item.id) ? WorkState::draftReady : WorkState::toDecide);

        // Closing the sheet ends the review; the vendor saw three analyses and two drafts, nothing else.
        QTest::keyClick(review, Qt::Key_Escape);
        QVERIFY(!flow.replies()->isReviewing());
        // Three analyses and two drafts make five; moving, editing and validating send nothing to
        // the vendor.
        QCOMPARE(vendor.received.size(), 5);
    }
};

// Supplies main() with a QApplication; the moc output has to be included here because the test
// class has no header.
QTEST_MAIN(FlowJourneyTest)
#include "tst_FlowJourney.moc"
