/*
 * Drives the assistant's page with a real model and real widgets, while the fixtures stand in for
 * the mail program and the AI vendor. A test sets what the mail will return, acts through clicks,
 * keys or model calls, then looks up widgets by object name and checks what they show. A vendor
 * call stays pending until the test answers it, which lets the busy states be observed before the
 * result arrives. Pauses in the progressive display are replaced by a sleeper that returns at
 * once. Services, model and view are rebuilt for every test and data row.
 */
#include "AssistantFixtures.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantView.h"
#include "Features/Assistant/AssistantViews.h"
#include "Features/Assistant/ClassificationSection.h"
#include "Features/Assistant/MessageHeader.h"
#include "Features/Assistant/ReplySection.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"
#include "support/HangBound.h"
#include "support/LayoutFaults.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/ViewRenders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Corvelle;
using namespace AssistantFixtures;

namespace {

// A coroutine that ends without suspending: the model can await it like a real pause, yet no time
// passes.
QCoro::Task<void> noPause()
{
    co_return;
}

} // namespace

// The view uses the model and the services' context, and the model is given a sleeper that reads
// m_sleep through this object. Creation therefore goes services, model, view, and destruction the
// other way round.
class TestAssistantView : public QObject
{
    Q_OBJECT

    std::unique_ptr<Services> m_services;
    // Holds a callback into this fixture, so it must not outlive it.
    std::unique_ptr<AssistantModel> m_model;
    // Swapped by a test to act at a chosen point of the progressive display.
    AssistantModel::Sleeper m_sleep;
    // Declared last, so that even without cleanup() the view would be destroyed before the model
    // it points to.
    std::unique_ptr<AssistantView> m_view;

    // These accessors dereference their pointers unchecked: they are valid from init() to
    // cleanup(), and those that reach the page stop being so once a test resets m_view.
    AssistantModel& model() { return *m_model; }
    HeldProvider& vendor() { return *m_services->provider; }
    ScriptedMail& mail() { return *m_services->mail; }
    AssistantView& view() { return *m_view; }
    ClassificationSection& classification()
    {
        return *Testing::namedChild<ClassificationSection>(m_view.get(), u"classificationSection"_qs);
    }
    ReplySection& reply() { return *Testing::namedChild<ReplySection>(m_view.get(), u"replySection"_qs); }
    MessageHeader* header() { return Testing::namedChild<MessageHeader>(m_view.get(), u"messageHeader"_qs); }
    DS::PageColumn* column()
    {
        return Testing::namedChild<DS::PageColumn>(m_view.get(), u"assistantColumn"_qs);
    }
    // The page's banner: the newest of its notices, since one replaced or cleared leaves by sliding away.
    DS::DSNotice* shownNotice()
    {
        // Can be null when no banner is left, so tests check the pointer before they look inside.
        return Testing::newestChild<DS::DSNotice>(m_view.get(), u"assistantNotice"_qs);
    }

    // Waits until the model is idle and no call to the vendor is pending: the operations have ended.
    bool settle()
    {
        // Both conditions are needed, because cancel() makes the model idle at once, whether or
        // not the vendor's call has come back. The wait is bounded and returns false when it runs
        // out, so callers must verify the result.
        return QTest::qWaitFor(
            [this] { return model().activity() == AssistantActivity::idle && !vendor().isAnyWaiting(); },
            Testing::hangBoundMs);
    }

    // Runs a whole classification. The number of calls made so far is the index of the next one,
    // so it must be read before classify() starts: after one earlier call, the count is 1 and
    // answer(1, …) addresses the new call. A QVERIFY that fails in here leaves this helper only;
    // the calling test goes on.
    void classifyAs(const QString& json)
    {
        const qsizetype call = vendor().callCount();
        model().classify(m_services->context());
        vendor().answer(call, response(json));
        QVERIFY(settle());
    }

    // Same pattern for a reply. On return the model is idle again, so the editor and
    // model().draft() can be compared with the full text.
    void draft(const QString& text)
    {
        const qsizetype call = vendor().callCount();
        model().generateReply(m_services->context());
        vendor().answer(call, response(text));
        QVERIFY(settle());
    }

    // Needed before checks with isVisible(), which is false for any widget whose window has not
    // been shown, whatever the page decided about it.
    void show()
    {
        m_view->resize(900, 1100);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The application's own fonts, so that the renders look as the application does.
        DS::Font::registerFonts();
    }
    void init()
    {
        // The appearance outlives a test, and the dark row of renders() changes it, so each test
        // starts by setting it back to light.
        ViewRenders::setAppearance(DS::Appearance::light);
        m_services = std::make_unique<Services>();
        m_sleep = [](std::chrono::milliseconds) { return noPause(); };
        // The model gets a lambda that looks up m_sleep at every pause, not the sleeper of this
        // moment. That is what lets a test replace m_sleep after the model has been built.
        m_model = std::make_unique<AssistantModel>(
            [this](std::chrono::milliseconds pause) { return m_sleep(pause); });
        m_view = std::make_unique<AssistantView>(m_model.get(), m_services->context());
    }
    void cleanup()
    {
        // Reverse order of creation: the view goes while its model and context still exist. A test
        // that has already reset the view is fine, since resetting an empty pointer does nothing.
        m_view.reset();
        m_model.reset();
        m_services.reset();
    }

    void page_followsTheMessage()
    {
        show();
        QCOMPARE(view().objectName(), QStringLiteral("assistantScreen"));
        QVERIFY(Testing::namedChild<AssistantEmpty>(&view(), u"assistantEmpty"_qs)->isVisible());
        // The page is checked straight after the click, without waiting: reading the selection is
        // expected to finish within the click.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(&view(), u"readSelection"_qs), Qt::LeftButton);
        QVERIFY(column()->isVisible());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(header(), u"subject"_qs)->text(),
                 QStringLiteral("Demande de devis"));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(header(), u"metaLine"_qs)->text(),
                 QStringLiteral("Travail › INBOX · 41 caractères"));
        QVERIFY(!Testing::namedChild<DS::DottedUnderlineLabel>(header(), u"replyToWarning"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<DS::TokenLabel>(&view(), u"lastCall"_qs)->isVisible());

        // A failed read goes back to the empty page, with the error as the banner.
        mail().selectionError = std::make_exception_ptr(MailError::noSelection());
        // The error set above makes the next read fail, although a message is already open; that
        // message must not stay on the page.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(header(), u"readAgain"_qs), Qt::LeftButton);
        QVERIFY(Testing::namedChild<AssistantEmpty>(&view(), u"assistantEmpty"_qs)->isVisible());
        QVERIFY(shownNotice());
        QVERIFY(Testing::showsErrorIcon(shownNotice()));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(shownNotice(), u"noticeText"_qs)->text(),
                 MailError::noSelection().description());
        // While a banner shows, the column keeps 80 px free at its bottom instead of 20, so its
        // last line can be scrolled clear of the banner.
        QCOMPARE(Testing::namedChild<DS::PageColumn>(&view(), u"assistantColumn"_qs)->bottomPadding(), 80);
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(shownNotice(), u"noticeCloseButton"_qs),
                          Qt::LeftButton);
        // Closing clears the model's notice and gives the room back at once, whereas the banner
        // widget still has to slide away. Hence the plain checks here and the waiting one at the
        // end.
        QVERIFY(!model().notice());
        QCOMPARE(Testing::namedChild<DS::PageColumn>(&view(), u"assistantColumn"_qs)->bottomPadding(), 20);
        QTRY_VERIFY(!shownNotice()); // once it has left
    }

    // The empty page is a tool column: 32 px in from the leading edge and the top, at most 560 px
    // wide, whatever the window's width; the space on the trailing side stays empty.
    void emptyPage_isAToolColumnAtTheLeadingEdge_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columnWidth");
        // 500 − 2 × 32 = 436 px, less than the maximum, so the column fills what the padding
        // leaves. At 968 px there would be 904 px, so the 560 px limit applies.
        QTest::addRow("narrow") << 500 << 500 - 2 * DS::ToolColumn::padding;
        QTest::addRow("default window") << 968 << DS::ToolColumn::maximumColumnWidth;
        QTest::addRow("wide window") << 1500 << DS::ToolColumn::maximumColumnWidth;
    }
    void emptyPage_isAToolColumnAtTheLeadingEdge()
    {
        QFETCH(int, width);
        QFETCH(int, columnWidth);
        m_view->resize(width, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QWidget* title = Testing::namedChild<QWidget>(&view(), u"emptyTitle"_qs);
        // The column is reached through the title, as its parent widget; wrapping the title in
        // another container would break this lookup.
        QWidget* column = title->parentWidget();
        // The window can be exposed before its layout has settled, so the position is retried. The
        // width is compared directly afterwards, once that wait is over.
        QTRY_COMPARE(column->mapTo(m_view.get(), QPoint(0, 0)),
                     QPoint(DS::ToolColumn::padding, DS::ToolColumn::padding));
        QCOMPARE(column->width(), columnWidth);
        QCOMPARE(title->mapTo(m_view.get(), QPoint(0, 0)).x(), DS::ToolColumn::padding);
        const QStringList faults =
            LayoutFaults::badLineBreaks(Testing::namedChild<AssistantEmpty>(&view(), u"assistantEmpty"_qs));
        // The message lists every bad line break found, so a failure shows which texts wrap badly
        // at this width.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void header_closeAndDisclosure()
    {
        // Set before the read, because the page shows the message as it was when the selection was
        // read.
        mail().selected.replyTo = QStringLiteral("support@client.example");
        model().readSelection(m_services->context());
        show();
        // The local variable hides the method of the same name, so this-> is required to call it.
        MessageHeader* header = this->header();
        QVERIFY(Testing::namedChild<DS::DottedUnderlineLabel>(header, u"replyToWarning"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<DS::DottedUnderlineLabel>(header, u"replyToWarning"_qs)->text(),
                 QStringLiteral("Réponse adressée à support@client.example"));
        QVERIFY(!Testing::namedChild<DS::TokenLabel>(header, u"originalBody"_qs)->isVisible());
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(header, u"originalMessage"_qs),
                          Qt::LeftButton);
        QVERIFY(Testing::namedChild<DS::TokenLabel>(header, u"originalBody"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(header, u"originalBody"_qs)->text(), message().body);

        // The call is left unanswered, so the model stays in the writing state until cancel().
        // During that time the message can be neither reread nor closed, which would take it away
        // from under the reply.
        model().generateReply(m_services->context());
        QVERIFY(!Testing::namedChild<QAbstractButton>(header, u"readAgain"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<QAbstractButton>(header, u"closeMessage"_qs)->isEnabled());
        // Cancelling takes effect at once: the next line finds the button enabled with no wait in
        // between.
        model().cancel();
        QVERIFY(Testing::namedChild<QAbstractButton>(header, u"closeMessage"_qs)->isEnabled());
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(header, u"closeMessage"_qs), Qt::LeftButton);
        QVERIFY(!model().message());
        QVERIFY(Testing::namedChild<AssistantEmpty>(&view(), u"assistantEmpty"_qs)->isVisible());
    }

    void classification_showsTheResultAndFiles()
    {
        // Read before the window is shown: the page must pick up a message that was already in the
        // model when it appeared.
        model().readSelection(m_services->context());
        show();
        QVERIFY(Testing::namedChild<QAbstractButton>(&classification(), u"analyse"_qs)->isVisible());
        QVERIFY(
            Testing::namedChild<DS::TokenLabel>(&classification(), u"classificationHint"_qs)->isVisible());
        // Nothing answers the vendor yet, so the busy indicator can be checked; it replaces the
        // button, the hint and the result.
        model().classify(m_services->context());
        QVERIFY(Testing::namedChild<QWidget>(&classification(), u"classificationBusy"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<QAbstractButton>(&classification(), u"analyse"_qs)->isVisible());
        QVERIFY(
            !Testing::namedChild<DS::TokenLabel>(&classification(), u"classificationHint"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<QWidget>(&classification(), u"classificationResult"_qs)->isVisible());
        vendor().answer(0, response(classificationJson(QStringLiteral("Factures"))));
        QVERIFY(settle());

        // Once there is a result, the first button gives way to the one that analyses again.
        QVERIFY(Testing::namedChild<QAbstractButton>(&classification(), u"reanalyse"_qs)->isVisible());
        QVERIFY(Testing::namedChild<QWidget>(&classification(), u"classificationResult"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&classification(), u"resultAction"_qs)->text(),
                 QStringLiteral("Répondre au client"));
        // An action required with nothing to suggest has no row.
        classifyAs(classificationJson(QStringLiteral("Factures"), true, QString()));
        // The row must not exist at all, which is stricter than being hidden. The result is
        // rebuilt for the second answer, so the row from the first one must not linger.
        QVERIFY(Testing::absent(&classification(), u"resultAction"_qs));
        auto* confidence = Testing::namedChild<DS::TokenLabel>(&classification(), u"resultConfidence"_qs);
        QCOMPARE(confidence->text(), QStringLiteral("82 % — estimation du modèle, non calibrée"));
        // Looked up after the second classification, so that the pointer belongs to the result now
        // on the page.
        QComboBox* picker = Testing::namedChild<QComboBox>(&classification(), u"folderPicker"_qs);
        // The prompt at index 0 plus three folders. "Factures" is already chosen because a folder
        // bears the name of the category.
        QCOMPARE(picker->count(), 4);
        QCOMPARE(picker->itemText(0), QStringLiteral("Choisir un dossier…"));
        QCOMPARE(picker->currentText(), QStringLiteral("Factures"));
        QCOMPARE(Testing::namedChild<QCheckBox>(&classification(), u"rememberDestination"_qs)->text(),
                 QStringLiteral("Retenir pour « Factures »"));
        QVERIFY(Testing::namedChild<QAbstractButton>(&classification(), u"move"_qs)->isEnabled());

        // "Choisir un dossier…" stands for no folder.
        picker->setCurrentIndex(0);
        // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(),
        // so the test emits it to play the user's part. Without it the model would keep its
        // destination.
        Q_EMIT picker->activated(0);
        QVERIFY(!model().destination());
        QVERIFY(!Testing::namedChild<QAbstractButton>(&classification(), u"move"_qs)->isEnabled());

        // While a reply is written the folder and the checkbox stay usable, the buttons wait.
        model().generateReply(m_services->context());
        QVERIFY(!Testing::namedChild<QAbstractButton>(&classification(), u"reanalyse"_qs)->isEnabled());
        QVERIFY(picker->isEnabled());
        // Index 2 is the second folder, since the prompt takes index 0.
        picker->setCurrentIndex(2);
        Q_EMIT picker->activated(2);
        QCOMPARE(model().destination(), std::optional(QStringLiteral("Clients/Factures")));
        QTest::mouseClick(Testing::namedChild<QCheckBox>(&classification(), u"rememberDestination"_qs),
                          Qt::LeftButton);
        QVERIFY(model().rememberDestination());
        // A folder is chosen again by now, so it is the reply being written that keeps the button
        // off.
        QVERIFY(!Testing::namedChild<QAbstractButton>(&classification(), u"move"_qs)->isEnabled());
        // Ends the writing, which enables the move button for the click below.
        model().cancel();

        QTest::mouseClick(Testing::namedChild<QAbstractButton>(&classification(), u"move"_qs),
                          Qt::LeftButton);
        // One click makes exactly one move. The message is then no longer open, so the page goes
        // back to empty, and the success banner must survive that change.
        QCOMPARE(mail().moves.size(), 1);
        QVERIFY(Testing::namedChild<AssistantEmpty>(&view(), u"assistantEmpty"_qs)->isVisible());
        QVERIFY(shownNotice() && Testing::showsSuccessIcon(shownNotice()));
    }

    // A Gmail account without any folder to offer: only "Choisir un dossier…", "Ranger" stays off, and
    // the Gmail note shows with the result.
    void classification_withoutDestinations()
    {
        // Neither folder can be offered as a destination. Among the values given here, only the
        // "[Gmail]" path points to Gmail; the account's name and type do not.
        MailAccountInfo gmail{QStringLiteral("Perso"),
                              QStringLiteral("imap"),
                              true,
                              {QStringLiteral("INBOX"), QStringLiteral("[Gmail]/Spam")}};
        // The accounts and the message's account name are set before the read and must agree, so
        // that the message belongs to this account.
        mail().accounts = {gmail};
        mail().selected.accountName = QStringLiteral("Perso");
        model().readSelection(m_services->context());
        show();
        classifyAs(classificationJson(QStringLiteral("Factures")));
        QCOMPARE(Testing::namedChild<QComboBox>(&classification(), u"folderPicker"_qs)->count(), 1);
        QCOMPARE(Testing::namedChild<QComboBox>(&classification(), u"folderPicker"_qs)->itemText(0),
                 QStringLiteral("Choisir un dossier…"));
        QVERIFY(!Testing::namedChild<QAbstractButton>(&classification(), u"move"_qs)->isEnabled());
        QVERIFY(
            Testing::namedChild<DS::DottedUnderlineLabel>(&classification(), u"gmailNote"_qs)->isVisible());
    }

    void reply_controlsFollowTheDraft()
    {
        // Only the message is read here; nothing is classified, so the reply controls must work
        // without a classification.
        model().readSelection(m_services->context());
        show();
        QVERIFY(Testing::namedChild<QAbstractButton>(&reply(), u"draftReply"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<QWidget>(&reply(), u"draftBlock"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<DS::DSMenuButton>(&reply(), u"tonePicker"_qs)->text(),
                 QStringLiteral("Ton : Professionnel"));

        // Two bracketed passages, so the export buttons stay off until the box is ticked.
        draft(QStringLiteral("Bonjour [Prénom], rendez-vous le [date]."));
        QVERIFY(Testing::namedChild<QAbstractButton>(&reply(), u"regenerate"_qs)->isVisible());
        QVERIFY(Testing::namedChild<QWidget>(&reply(), u"draftBlock"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<QPlainTextEdit>(&reply(), u"draftEditor"_qs)->toPlainText(),
                 model().draft());
        QCOMPARE(Testing::namedChild<DS::DottedUnderlineLabel>(&reply(), u"bracketsWarning"_qs)->text(),
                 QStringLiteral("Passages entre crochets à compléter ou retirer : [Prénom] · [date]"));
        QVERIFY(!Testing::namedChild<QAbstractButton>(&reply(), u"copyDraft"_qs)->isEnabled());
        QTest::mouseClick(Testing::namedChild<QCheckBox>(&reply(), u"bracketsAcknowledged"_qs),
                          Qt::LeftButton);
        QVERIFY(model().bracketsAcknowledged());
        QVERIFY(Testing::namedChild<QAbstractButton>(&reply(), u"copyDraft"_qs)->isEnabled());
        QVERIFY(Testing::namedChild<QAbstractButton>(&reply(), u"createDraft"_qs)->isEnabled());

        // Typing one more character asks for a new look at the brackets.
        Testing::namedChild<QPlainTextEdit>(&reply(), u"draftEditor"_qs)->moveCursor(QTextCursor::End);
        // The cursor was moved to the end first, since keys are typed where it stands: otherwise
        // the "!" would not land after the last full stop, as the next check expects.
        QTest::keyClicks(Testing::namedChild<QPlainTextEdit>(&reply(), u"draftEditor"_qs),
                         QStringLiteral("!"));
        QCOMPARE(model().draft(), QStringLiteral("Bonjour [Prénom], rendez-vous le [date].!"));
        // The acknowledgement covers the text as it was when the box was ticked, so an edit
        // withdraws it even when the brackets themselves have not changed.
        QVERIFY(!Testing::namedChild<QCheckBox>(&reply(), u"bracketsAcknowledged"_qs)->isChecked());
        QVERIFY(!Testing::namedChild<QAbstractButton>(&reply(), u"copyDraft"_qs)->isEnabled());

        // The tone menu sets the model's tone.
        QAction* friendly = nullptr;
        // The menu entry is found by its visible label, so a change of wording breaks this lookup.
        for (QAction* action :
             Testing::namedChild<DS::DSMenuButton>(&reply(), u"tonePicker"_qs)->menu()->actions()) {
            if (action->text() == QStringLiteral("Amical"))
                friendly = action;
        }
        // Stops the test here if no entry matched; triggering a null action would crash instead.
        QVERIFY(friendly);
        friendly->trigger();
        QCOMPARE(model().tone(), ReplyTone::friendly);
        QCOMPARE(Testing::namedChild<DS::DSMenuButton>(&reply(), u"tonePicker"_qs)->text(),
                 QStringLiteral("Ton : Amical"));

        // While writing: tone, editor, retouch and export wait; instructions and checkboxes stay.
        model().generateReply(m_services->context());
        // The vendor's answer is held back, so the checks below all see the same writing state.
        QVERIFY(Testing::namedChild<QWidget>(&reply(), u"writingBusy"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<DS::DSMenuButton>(&reply(), u"tonePicker"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<QPlainTextEdit>(&reply(), u"draftEditor"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<DS::DSMenuButton>(&reply(), u"retouch"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<QAbstractButton>(&reply(), u"createDraft"_qs)->isEnabled());
        QVERIFY(Testing::namedChild<AssistantViews::GrowingTextEdit>(&reply(), u"writingInstructions"_qs)
                    ->isEnabled());
        QVERIFY(Testing::namedChild<QCheckBox>(&reply(), u"replyAll"_qs)->isEnabled());
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(&reply(), u"cancelWriting"_qs),
                          Qt::LeftButton);
        QCOMPARE(model().activity(), AssistantActivity::idle);
        // No answer had arrived when the writing was cancelled, so the previous draft is back, the
        // typed "!" included.
        QCOMPARE(model().draft(), QStringLiteral("Bonjour [Prénom], rendez-vous le [date].!"));
    }

    // The field and the stored preference are one value seen from two sides: typing reaches the
    // preference without a save step, and a change made elsewhere replaces the text in the field.
    void reply_instructionsAreTheStandingOnes()
    {
        model().readSelection(m_services->context());
        show();
        QTest::keyClicks(
            Testing::namedChild<AssistantViews::GrowingTextEdit>(&reply(), u"writingInstructions"_qs),
            QStringLiteral("Vouvoie."));
        QCOMPARE(m_services->preferences->ai()->writingInstructions(), QStringLiteral("Vouvoie."));
        m_services->preferences->ai()->setWritingInstructions(QStringLiteral("Signe Léa."));
        QCOMPARE(Testing::namedChild<AssistantViews::GrowingTextEdit>(&reply(), u"writingInstructions"_qs)
                     ->toPlainText(),
                 QStringLiteral("Signe Léa."));
    }

    void reply_hints_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("actionRequired");
        QTest::addColumn<bool>("noReply");
        QTest::addColumn<bool>("noAction");
        // Both reasons hold in this row, a no-reply sender and no action required, yet only the
        // warning shows: the two hints never appear together.
        QTest::addRow("no-reply wins") << QStringLiteral("no-reply@shop.example") << false << true << false;
        QTest::addRow("no action") << QStringLiteral("anne@client.example") << false << false << true;
        QTest::addRow("neither") << QStringLiteral("anne@client.example") << true << false << false;
    }
    void reply_hints()
    {
        QFETCH(QString, sender);
        QFETCH(bool, actionRequired);
        QFETCH(bool, noReply);
        QFETCH(bool, noAction);
        mail().selected.sender = sender;
        model().readSelection(m_services->context());
        show();
        classifyAs(classificationJson(QStringLiteral("Factures"), actionRequired));
        QCOMPARE(Testing::namedChild<DS::DottedUnderlineLabel>(&reply(), u"noReplyWarning"_qs)->isVisible(),
                 noReply);
        QCOMPARE(Testing::namedChild<QWidget>(&reply(), u"noActionHint"_qs)->isVisible(), noAction);
        // Only a no-reply address turns drafting off. The "no action" hint is advice, and its row
        // keeps the button enabled.
        QCOMPARE(Testing::namedChild<QAbstractButton>(&reply(), u"draftReply"_qs)->isEnabled(), !noReply);
    }

    void model_outlivesThePage()
    {
        vendor().ignoresStop = true;
        model().readSelection(m_services->context());
        show();
        model().generateReply(m_services->context());
        // The page is destroyed while the call is pending. The answer must still reach the model,
        // so closing the page may not cancel the work, and the model may not rely on a widget
        // being there. The accessors that go through m_view cannot be used from here on.
        m_view.reset();
        vendor().answer(0, response(QStringLiteral("Bonjour Anne")));
        QVERIFY(settle());
        QCOMPARE(model().draft(), QStringLiteral("Bonjour Anne"));
        QCOMPARE(model().activity(), AssistantActivity::idle);
    }

    // The banner that says the draft opened in Mail floats over the page's bottom: the page keeps room
    // under its last line, so scrolled to the end the line "Dernier appel : …" stays clear of it.
    void notice_leavesTheLastCallLineInView_data()
    {
        QTest::addColumn<int>("height");
        QTest::addRow("tall window") << 1100;
        QTest::addRow("window of the default size") << 700;
        QTest::addRow("smallest window") << 470;
    }
    void notice_leavesTheLastCallLineInView()
    {
        QFETCH(int, height);
        // Sized by hand rather than with show(), because the height is what varies from row to
        // row.
        m_view->resize(740, height);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        model().readSelection(m_services->context());
        classifyAs(classificationJson(QStringLiteral("Factures")));
        draft(QStringLiteral("Bonjour Anne,\n\nMerci pour votre demande.\n\nBien cordialement,\nClaire"));
        model().setBracketsAcknowledged(true);
        // Hides the method settle() inside this test: that one waits for the vendor, this one for
        // the layout. One layout pass can post further requests as sizes travel between parents
        // and children, so several rounds are run instead of a single one.
        const auto settle = [] {
            for (int pass = 0; pass < 8; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
        };
        // The user reads down to the end of the page, then creates the draft.
        settle();
        // The range is read only after the layout has settled; before that, maximum() could still
        // be that of a shorter page, and the position would not be the end.
        QScrollBar* bar = column()->verticalScrollBar();
        bar->setValue(bar->maximum());
        model().createDraftInMail(m_services->context());
        QVERIFY(shownNotice() && Testing::showsSuccessIcon(shownNotice()));
        QVERIFY(Testing::namedChild<DS::TokenLabel>(&view(), u"lastCall"_qs)->isVisible());
        // The banner has just enlarged the room at the bottom, so the layout must settle again
        // before positions are measured.
        settle();
        // Both rectangles are mapped to the view's coordinates, the only way their overlap means
        // anything, as the label sits inside the scrolled page and the banner floats over it.
        const QRect usage(
            Testing::namedChild<DS::TokenLabel>(&view(), u"lastCall"_qs)->mapTo(m_view.get(), QPoint(0, 0)),
            Testing::namedChild<DS::TokenLabel>(&view(), u"lastCall"_qs)->size());
        const QRect notice(shownNotice()->mapTo(m_view.get(), QPoint(0, 0)), shownNotice()->size());
        // Saved before the check, so that the picture exists when it fails. The height in the name
        // keeps the rows from overwriting each other.
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-draft-opened-%1").arg(height));
        QVERIFY2(!usage.intersects(notice), qPrintable(QStringLiteral("line %1,%2 %3x%4; banner %5,%6 %7x%8")
                                                           .arg(usage.x())
                                                           .arg(usage.y())
                                                           .arg(usage.width())
                                                           .arg(usage.height())
                                                           .arg(notice.x())
                                                           .arg(notice.y())
                                                           .arg(notice.width())
                                                           .arg(notice.height())));
    }

    // A banner replacing another leaves the room under the page as it is: once the user scrolls up, a
    // later resize of the window leaves the page where the user put it.
    void notice_replacedByAnother_leavesTheScrollPositionToTheUser()
    {
        m_view->resize(740, 700);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        model().readSelection(m_services->context());
        classifyAs(classificationJson(QStringLiteral("Factures")));
        draft(QStringLiteral("Bonjour Anne,\n\nMerci pour votre demande.\n\nBien cordialement,\nClaire"));
        // Layout rounds as in the test above; classifyAs() and draft() still use the method that
        // waits for the model.
        const auto settle = [] {
            for (int pass = 0; pass < 8; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
        };
        settle();
        QScrollBar* bar = column()->verticalScrollBar();
        // Without something to scroll, the end and the top would be the same position, and the
        // comparisons below would hold whatever the page did.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        model().setNotice(AssistantModel::Notice{false, QStringLiteral("Brouillon ouvert dans Mail.")});
        settle();
        QCOMPARE(bar->value(), bar->maximum()); // the page read to its end stays there as the room grows
        // Sent while the first banner is still up, so this is a replacement and the room under the
        // page must not be counted as growing again.
        model().setNotice(AssistantModel::Notice{true, QStringLiteral("Mail ne répond pas.")});
        settle();
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(shownNotice(), u"noticeText"_qs)->text(),
                 QStringLiteral("Mail ne répond pas."));

        bar->setValue(0);
        // A lower window gives the bar a longer range. If the page were still following its end,
        // the bar would jump to the new maximum instead of staying at 0.
        m_view->resize(740, 600);
        settle();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
    }

    void renders_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    // Saves a picture of each stage of one session, in order, so each stage builds on the one
    // before. The checks in between only make sure that the intended stage was reached.
    void renders()
    {
        QFETCH(DS::Appearance, appearance);
        // init() has already built the view in the light appearance, so the dark row also relies
        // on the page following a change made after its construction.
        ViewRenders::setAppearance(appearance);
        mail().selected.replyTo = QStringLiteral("Support Client <support@client.example>");
        show();
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-empty"));

        model().readSelection(m_services->context());
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-reading"));

        // Saved before the answer is given, which is the only time the busy state can be seen.
        model().classify(m_services->context());
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-classifying"));
        vendor().answer(0, response(classificationJson(QStringLiteral("Factures"))));
        QVERIFY(settle());
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-classified"));

        // The display stopped half-way: the page while the reply is being written.
        bool paused = false;
        // Takes effect although the model already exists, because its own sleeper looks up m_sleep
        // at each pause. The picture is taken once, at the first pause with more than 40
        // characters shown. The lambda refers to a local variable, so it must not be called after
        // this test; draft() returns only once the model is idle.
        m_sleep = [this, &paused](std::chrono::milliseconds) {
            if (!paused && m_model->draft().size() > 40) {
                paused = true;
                ViewRenders::save(m_view.get(), QStringLiteral("assistant-drafting"));
            }
            return noPause();
        };
        // 121 characters in all, so a display in small steps passes 40 long before the end and the
        // picture shows a partial text.
        draft(QStringLiteral(
            "Bonjour Anne,\n\nMerci pour votre demande. Vous trouverez le devis en pièce jointe "
            "d'ici [date].\n\nBien cordialement,\nClaire"));
        // Fails if the text appeared in one go, in which case the picture of the writing stage
        // would be missing without notice.
        QVERIFY(paused);
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-revealed"));

        mail().draftError = std::make_exception_ptr(MailError::mailNotRunning());
        // The draft still contains "[date]", which blocks an export until acknowledged; the
        // failure to be shown must come from the mail program instead.
        model().setBracketsAcknowledged(true);
        model().createDraftInMail(m_services->context());
        QVERIFY(shownNotice() && Testing::showsErrorIcon(shownNotice()));
        ViewRenders::save(m_view.get(), QStringLiteral("assistant-error"));
    }
};

// Unlike the presentation tests, these need a full QApplication, as they create widgets and send
// them mouse and key events.
QTEST_MAIN(TestAssistantView)
#include "tst_AssistantView.moc"
