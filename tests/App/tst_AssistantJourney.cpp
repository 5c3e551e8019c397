// The assistant from end to end: a message selected in the stand-in Mail from the shell, the page
// opened by a compose request, classification, filing with "remember", drafting, retouching, copying,
// the draft created in Mail, and closing; over the real stand-in store and a model vendor on the
// loopback server.

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Models/CategoryStore.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantView.h"
#include "Features/Assistant/AssistantViews.h"
#include "Features/Assistant/ClassificationSection.h"
#include "Features/Assistant/MessageHeader.h"
#include "Features/Assistant/ReplySection.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"
#include "support/LoopbackHttpServer.h"
#include "support/NamedChild.h"
#include "support/VendorAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle;

namespace {

// Drives one message through the assistant page by clicking its own buttons, and checks the model,
// the stored settings and the mail store along the way. The setup puts a single message in a
// temporary store, wires an AppState to that store and to a loopback vendor, then shows the
// window. The one test slot is a strict sequence: each step starts from what the step before left
// in the model and in the store. The vendor answers with the route set last on its path, so a
// route has to be set before the click that sends the request.
const QString kAccount = QStringLiteral("Travail");
const QString kInbox = QStringLiteral("INBOX");
const QString kInvoices = QStringLiteral("Factures");
const QString kDrafts = QStringLiteral("Brouillons");
const QString kMessageId = QStringLiteral("devis-42@client.example");

// An Anthropic answer carrying `text`.
LoopbackHttpServer::Route vendorAnswer(const QString& text)
{
    LoopbackHttpServer::Route route;
    route.headers = {{"content-type", "application/json"}};
    // The pair is the token usage, 321 in and 54 out; the usage line checked in journey() must
    // show these same figures.
    route.body = VendorAnswers::anthropic(text, QStringLiteral("claude-sonnet-5"), {321, 54});
    return route;
}

// Builds the JSON that the model writes as its answer text. vendorAnswer() then wraps it in the
// vendor's envelope, so the application has to parse twice. The category has the same spelling as
// the kInvoices folder, which is what lets the test expect that folder as the proposed
// destination.
QString classification()
{
    const QJsonObject o{{QStringLiteral("category"), QStringLiteral("Factures")},
                        {QStringLiteral("priority"), QStringLiteral("normal")},
                        {QStringLiteral("confidence"), 0.9},
                        {QStringLiteral("language"), QStringLiteral("fr")},
                        {QStringLiteral("summary"), QStringLiteral("Le client demande la facture de mars.")},
                        {QStringLiteral("action_required"), true},
                        {QStringLiteral("suggested_action"), QStringLiteral("Envoyer la facture")}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Members are destroyed in reverse order of declaration, so what others were built on stands
// first: the window goes before the delegate and the state it was given, and the store goes last.
class TestAssistantJourney : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture::Store> m_store;
    QTemporaryDir m_cacheDir;
    // Kept as a member so that the test can read the raw settings and see what was really written
    // to them.
    InMemoryDefaults m_defaults;
    LoopbackHttpServer m_vendor;
    std::unique_ptr<AppState> m_state;
    AppDelegate m_delegate;
    std::unique_ptr<MainWindow> m_window;

    // `corvelle-mail select`, as a person would run it.
    bool selectInMail()
    {
        // A separate process changes the selection, so the application can learn of it only
        // through the store. The command line does not name the store; the tool inherits this
        // test's environment.
        QProcess tool;
        tool.start(QStringLiteral(CORVELLE_MAIL),
                   {QStringLiteral("select"), QStringLiteral("--message-id"), kMessageId});
        // False covers a tool that could not start, ran past 30 seconds, crashed or returned a
        // non-zero code. The wait blocks without running this process's event loop.
        return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    // Asks the store afresh at each call, so it sees moves made since the last one. An empty
    // folder gives false.
    bool folderHolds(const QString& folder, const QString& messageId)
    {
        for (const auto& record : m_store->store().messages(kAccount, folder)) {
            if (record.messageId == messageId)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        Fixture::AccountRecord travail = Fixture::accountNamed(kAccount);
        travail.addresses = {QStringLiteral("claire@travail.example")};
        m_store = std::make_unique<Fixture::Store>(QList<Fixture::AccountRecord>{travail});
        // The folders must exist before the window reads the account: journey() expects one of
        // them as a destination, and the drafts folder to be left out of the choices.
        for (const QString& folder : {kInbox, kInvoices, kDrafts, QStringLiteral("Corbeille")})
            m_store->store().createFolder(kAccount, folder);
        // A raw message needs CRLF line ends and an empty line between headers and body.
        // kMessageId is bare; the angle brackets are added only here, and comparisons elsewhere
        // use the bare form.
        const QByteArray raw = "From: Anne Roy <anne@client.example>\r\n"
                               "To: Claire <claire@travail.example>\r\n"
                               "Message-ID: <" +
                               kMessageId.toUtf8() +
                               ">\r\nSubject: Facture de mars\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                               "Bonjour, pouvez-vous me renvoyer la facture de mars ?\r\n";
        m_store->store().addMessage(kAccount, kInbox, Fixture::received(raw, 3600));

        // One secret store serves both the AI service and the analysis cache, each through its own
        // worker.
        auto secrets = std::make_shared<InMemorySecretStore>();
        QList<std::shared_ptr<const AIProvider>> providers{
            std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(), m_vendor.baseUrl())};
        AIService ai(providers, SecretWorker::make(secrets));
        // The key is awaited before the state is built, so it is already in place when the page
        // first asks for an analysis.
        Testing::await(ai.saveKeyAsync(QStringLiteral("sk-test"), AIProviderKind::anthropic));
        auto host = std::make_shared<MailStandIn::StandInScriptHost>(m_store->store().root());
        // The pause becomes a no-op, so the in-process host does not slow the test down.
        host->setPause([](int) {});
        const OsascriptRunner runner(QStringLiteral(CORVELLE_OSASCRIPT));
        auto preferences = std::make_unique<PreferencesStore>(m_defaults);
        preferences->ai()->setDefaultProvider(AIProviderKind::anthropic);
        m_state = std::make_unique<AppState>(
            ai, std::make_shared<MailAutomationService>(host),
            std::make_shared<AppleScriptCleanupService>(runner),
            std::make_shared<AppleScriptReadingService>(runner), std::move(preferences),
            std::make_unique<AnalysisCache>(m_cacheDir.path(), SecretWorker::make(secrets)));
        // Neither an alert nor a quit may interrupt the run: a modal window would wait for someone
        // to close it.
        m_delegate.setAlertPresenter([](const QString&, const QString&) {});
        m_delegate.setTerminateAction([] {});
        m_window = std::make_unique<MainWindow>(*m_state, m_delegate, MainWindow::Options{});
        m_window->resize(1200, 900);
        m_window->show();
        // The visibility checks in journey() hold only for widgets in a window that is really
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The window was given the state by reference, so it must go first. The termination blocker is
    // static and would outlive both, hence the empty one set at the end.
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        AppDelegate::setTerminationBlocker({});
    }

    void journey()
    {
        AssistantModel& model = m_state->assistantModel();
        QVERIFY(selectInMail());

        // The compose request brings the window to the assistant.
        m_state->handle(QStringLiteral("corvelle://compose"));
        // The page is taken from the front of the stack, not searched by name, so the cast fails
        // if the compose request left another screen there.
        auto* page = qobject_cast<AssistantView*>(
            Testing::namedChild<QStackedWidget>(m_window->rootView(), u"rootDetail"_qs)->currentWidget());
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("assistantScreen"));
        // Reading is finished when the click returns, which is why the message is checked without
        // a wait.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(page, u"readSelection"_qs), Qt::LeftButton);
        QVERIFY(model.message());
        QCOMPARE(model.message()->subject, QStringLiteral("Facture de mars"));
        QVERIFY(model.mailboxes().contains(kInvoices));
        QVERIFY(!model.mailboxes().contains(kDrafts));

        // Classify, then file into the proposed folder and remember it.
        m_vendor.setRoute("/v1/messages", vendorAnswer(classification()));
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(page, u"analyse"_qs), Qt::LeftButton);
        // The answer comes over HTTP, so this wait runs the event loop; the limit only bounds a
        // hang.
        QTRY_VERIFY_WITH_TIMEOUT(model.classification().has_value(), Testing::hangBoundMs);
        // No folder was picked by hand: the destination follows from the category "Factures" in
        // the answer.
        QCOMPARE(model.destination(), std::optional(kInvoices));
        QCOMPARE(model.lastUsage(),
                 std::optional(
                     QStringLiteral("Anthropic · claude-sonnet-5 · tokens : 321 en entrée, 54 en sortie")));
        // The box has to be ticked before the move, because the destination is remembered as part
        // of filing.
        QTest::mouseClick(Testing::namedChild<QCheckBox>(page, u"rememberDestination"_qs), Qt::LeftButton);
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(page, u"move"_qs), Qt::LeftButton);
        // The ternary keeps the failure text valid when there is no notice at all; otherwise the
        // notice's own words are printed.
        QVERIFY2(model.notice() && !model.notice()->isError,
                 qPrintable(model.notice() ? model.notice()->text : QString()));
        // Both checks are needed: the first alone would also pass for a copy.
        QVERIFY(folderHolds(kInvoices, kMessageId));
        QVERIFY(!folderHolds(kInbox, kMessageId));
        // kInvoices plays two parts here, as the category looked up and as the folder expected.
        QCOMPARE(m_state->preferences().categories()->destination(kInvoices, kAccount),
                 std::optional(kInvoices));
        // Reads the settings directly, to show that the choice was written there and not just held
        // by the category store.
        QVERIFY(m_defaults.value(QStringLiteral("categoryDestinations")).isValid());
        QVERIFY(Testing::namedChild<AssistantEmpty>(page, u"assistantEmpty"_qs)->isVisible());

        // The filed message, selected again where it now is, gets a reply.
        QVERIFY(selectInMail());
        // The selection went by message id, so the same command found the message in its new
        // folder. The page must now report that folder.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(page, u"readSelection"_qs), Qt::LeftButton);
        QVERIFY(model.message());
        QCOMPARE(model.message()->mailboxName, kInvoices);
        const QString reply =
            QStringLiteral("Bonjour Anne,\n\nVoici la facture de mars.\n\nBien cordialement,\nClaire");
        // The line breaks around the reply must not reach the draft, while the blank lines inside
        // it must stay.
        m_vendor.setRoute("/v1/messages", vendorAnswer(QStringLiteral("\n") + reply + QStringLiteral("\n")));
        auto* section = Testing::namedChild<ReplySection>(page, u"replySection"_qs);
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(section, u"draftReply"_qs), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(model.activity() == AssistantActivity::idle, Testing::hangBoundMs);
        QCOMPARE(model.draft(), reply);
        QCOMPARE(Testing::namedChild<QPlainTextEdit>(section, u"draftEditor"_qs)->toPlainText(), reply);

        const QString shorter = QStringLiteral("Bonjour Anne, voici la facture de mars. Claire");
        m_vendor.setRoute("/v1/messages", vendorAnswer(shorter));
        QAction* shorten = nullptr;
        // The entry is found by its French label. If no label matches, the pointer stays null and
        // the check below stops the test before it is used.
        for (QAction* action :
             Testing::namedChild<DS::DSMenuButton>(section, u"retouch"_qs)->menu()->actions()) {
            if (action->text() == QStringLiteral("Raccourcir"))
                shorten = action;
        }
        QVERIFY(shorten);
        shorten->trigger();
        // Checked at once, because the wait for idle would pass immediately if the retouch had not
        // yet begun.
        QCOMPARE(model.activity(), AssistantActivity::writing);
        QTRY_VERIFY_WITH_TIMEOUT(model.activity() == AssistantActivity::idle, Testing::hangBoundMs);
        QCOMPARE(model.draft(), shorter);
        // The request must carry the earlier draft. The sentence has a capital "Voici", whereas
        // the shortened text has "voici", and the search is case-sensitive, so only the first
        // draft can match.
        const QJsonObject retouch = QJsonDocument::fromJson(m_vendor.received.last().body).object();
        QVERIFY(retouch.value(QStringLiteral("messages"))
                    .toArray()
                    .first()[QStringLiteral("content")]
                    .toString()
                    .contains(QStringLiteral("Voici la facture de mars.")));

        QTest::mouseClick(Testing::namedChild<QAbstractButton>(section, u"copyDraft"_qs), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), shorter);

        // Counted just before the click, so the check is for exactly one more draft. The setup
        // puts no message in this folder, so first() is the new one.
        const int draftsBefore = int(m_store->store().messages(kAccount, kDrafts).size());
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(section, u"createDraft"_qs), Qt::LeftButton);
        QVERIFY2(model.notice() && !model.notice()->isError,
                 qPrintable(model.notice() ? model.notice()->text : QString()));
        const auto drafts = m_store->store().messages(kAccount, kDrafts);
        QCOMPARE(int(drafts.size()), draftsBefore + 1);
        const QByteArray written = m_store->store().rawMessage(kAccount, kDrafts, drafts.first());
        // The draft must name the message it answers; this holds wherever in the raw text the id
        // appears.
        QVERIFY(written.contains(kMessageId.toUtf8()));

        QTest::mouseClick(Testing::namedChild<QAbstractButton>(page, u"closeMessage"_qs), Qt::LeftButton);
        QVERIFY(!model.message());
        QVERIFY(Testing::namedChild<AssistantEmpty>(page, u"assistantEmpty"_qs)->isVisible());
    }
};

// Supplies main() with a QApplication. The generated moc file is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAssistantJourney)
#include "tst_AssistantJourney.moc"
