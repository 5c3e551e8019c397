/*
 * Carries out the assistant's work on one mail message: reading it, classifying it, filing it, and
 * writing a reply that can be copied or opened in Mail. Mail is called synchronously inside the
 * method, while the AI calls run as coroutines that begin() registers in the operation slot and
 * TaskEnd closes. A coroutine keeps its answer or error in locals, checks that its task is still
 * current, and only then changes the model through the setters, which emit the change signals. The
 * activity acts as the lock between operations, and the draft saved before a writing operation is
 * what cancel() puts back.
 */
#include "Features/Assistant/AssistantModel.h"

#include "Core/AI/AIError.h"
#include "Core/Mail/MailClassificationService.h"
#include "Core/Mail/MailSafety.h"
#include "Core/Mail/ReplyService.h"
#include "Core/Models/CategoryStore.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <qcoro/qcorotimer.h>

namespace Corvelle {

namespace {

// A plain function with the exact signature of Sleeper, because QCoro::sleepFor is a template over
// the duration type.
QCoro::Task<void> sleepOnTimer(std::chrono::milliseconds duration)
{
    return QCoro::sleepFor(duration);
}

// The end, in UTF-16 units, of each user-perceived character of `text`, in order.
QList<qsizetype> graphemeEnds(const QString& text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary() returns -1 past the end, which stops the loop, so an empty text gives an
    // empty list. An "e" followed by U+0301 and then "a" gives 2 and 3: a cut at either value
    // keeps the accent with its letter.
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

} // namespace

// An empty sleeper is replaced by the timer here, so reveal() can call m_sleeper without testing
// it first.
AssistantModel::AssistantModel(Sleeper sleeper, QObject* parent)
    : QObject(parent), m_sleeper(sleeper ? std::move(sleeper) : Sleeper(sleepOnTimer))
{
}

// The slot aborts the running call; its task finds no model when it resumes and ends there.
AssistantModel::~AssistantModel() = default;

// --- observed values

void AssistantModel::setMessage(const std::optional<MailMessageSnapshot>& message)
{
    assign(m_message, message, &AssistantModel::messageChanged);
}

void AssistantModel::setMailboxes(const QStringList& mailboxes)
{
    assign(m_mailboxes, mailboxes, &AssistantModel::mailboxesChanged);
}

void AssistantModel::setIsGmailAccount(bool isGmail)
{
    assign(m_isGmailAccount, isGmail, &AssistantModel::isGmailAccountChanged);
}

void AssistantModel::setClassification(const std::optional<MailClassification>& classification)
{
    assign(m_classification, classification, &AssistantModel::classificationChanged);
}

void AssistantModel::setDestination(const std::optional<QString>& destination)
{
    assign(m_destination, destination, &AssistantModel::destinationChanged);
}

void AssistantModel::setRememberDestination(bool remember)
{
    assign(m_rememberDestination, remember, &AssistantModel::rememberDestinationChanged);
}

void AssistantModel::setTone(ReplyTone tone)
{
    assign(m_tone, tone, &AssistantModel::toneChanged);
}

void AssistantModel::setDraft(const QString& draft)
{
    // Setting the same text again must leave early, or it would withdraw the acknowledgement the
    // user gave for that very text.
    if (m_draft == draft)
        return;
    // The text is stored before either signal goes out, so a receiver of
    // bracketsAcknowledgedChanged already reads the new draft.
    m_draft = draft;
    // Every other text needs a new look at its brackets.
    setBracketsAcknowledged(false);
    Q_EMIT draftChanged();
}

void AssistantModel::setBracketsAcknowledged(bool acknowledged)
{
    assign(m_bracketsAcknowledged, acknowledged, &AssistantModel::bracketsAcknowledgedChanged);
}

void AssistantModel::setReplyAll(bool replyAll)
{
    assign(m_replyAll, replyAll, &AssistantModel::replyAllChanged);
}

void AssistantModel::setActivity(Activity activity)
{
    assign(m_activity, activity, &AssistantModel::activityChanged);
}

void AssistantModel::setNotice(const std::optional<Notice>& notice)
{
    assign(m_notice, notice, &AssistantModel::noticeChanged);
}

void AssistantModel::setLastUsage(const std::optional<QString>& usage)
{
    assign(m_lastUsage, usage, &AssistantModel::lastUsageChanged);
}

// --- derived values

bool AssistantModel::canExportDraft() const
{
    return AssistantPresentation::canExportDraft(m_activity, m_message, m_draft, m_bracketsAcknowledged);
}

std::optional<QString> AssistantModel::replyTargetIfDifferent() const
{
    return AssistantPresentation::replyTargetIfDifferent(m_message);
}

AssistantPresentation::Controls AssistantModel::controls() const
{
    AssistantPresentation::ControlInputs in;
    in.activity = m_activity;
    in.message = m_message;
    in.hasDestination = m_destination.has_value();
    in.draft = m_draft;
    // This is the same test that guards copyDraft() and createDraftInMail(), so the controls and
    // the operations follow one rule.
    in.canExportDraft = canExportDraft();
    return AssistantPresentation::controls(in);
}

// --- the shared steps of every operation

std::shared_ptr<AssistantTask> AssistantModel::begin(Activity activity)
{
    // The operation starts before the activity shows: a receiver that cancels at once stops it.
    auto task = std::make_shared<AssistantTask>(m_operation.start());
    setActivity(activity);
    return task;
}

// TaskEnd calls this when a coroutine leaves. The saved draft is dropped because the operation is
// over and a later cancel() must not bring the old text back.
void AssistantModel::close(const std::shared_ptr<AssistantTask>& task)
{
    // A stale task leaves the activity and the saved draft to whatever replaced it.
    if (!task->m_ticket.held())
        return;
    task->m_ticket.finish();
    setActivity(Activity::idle);
    m_draftBeforeWriting.reset();
}

// A truncated answer does not count as a failure: the usage line is stored in both cases, and the
// notice comes in addition.
void AssistantModel::record(const AIResponse& response)
{
    setLastUsage(AssistantPresentation::usageLine(response));
    if (response.truncated) {
        setNotice(Notice{true, tr("La réponse de l'IA a été coupée par la limite de longueur. Relisez-la.")});
    }
}

void AssistantModel::fail(const std::exception& error)
{
    setNotice(Notice{true, describe(error)});
}

void AssistantModel::cancel()
{
    // Stopping comes first, so the task is already stale when the setters below emit, and whatever
    // it brings back later fails isCurrent().
    m_operation.stop();
    // This test needs the activity as it was, which is why the reset to idle comes last. If a
    // reveal is stopped halfway over a draft that read "Bonjour", the partial text is replaced by
    // "Bonjour".
    if (m_activity == Activity::writing && m_draftBeforeWriting)
        setDraft(*m_draftBeforeWriting);
    m_draftBeforeWriting.reset();
    setActivity(Activity::idle);
}

// --- reading the selection

void AssistantModel::readSelection(AssistantContext context)
{
    // cancel() may put an older draft back, so it has to run before setDraft() empties the field.
    cancel();
    setNotice(std::nullopt);
    setClassification(std::nullopt);
    setDestination(std::nullopt);
    setDraft(QString());
    setLastUsage(std::nullopt);
    setReplyAll(false);
    setRememberDestination(false);
    if (!context.isAlive())
        return;

    try {
        setMessage(context.mail->readSelectedMessage(maxBodyCharacters));
        const QList<MailAccountInfo> accounts = context.mail->listAccounts();
        // The message is stored before this point because the allowed folders depend on it as well
        // as on the accounts.
        const AssistantPresentation::Destinations allowed =
            AssistantPresentation::destinations(accounts, *m_message);
        setIsGmailAccount(allowed.isGmail);
        setMailboxes(allowed.mailboxes);
        // A successful reading returns the tone to the preferred default, so a tone picked for the
        // previous message does not carry over.
        setTone(context.preferences->ai()->defaultTone());
    } catch (const Cancelled&) {
        // A cancelled reading leaves the page without a message and shows no notice.
        setMessage(std::nullopt);
    } catch (const std::exception& error) {
        // A message whose account list could not be read is not kept either.
        setMessage(std::nullopt);
        fail(error);
    }
}

void AssistantModel::closeMessage()
{
    // As in readSelection(), this precedes the emptying of the draft, since it may restore the
    // text saved before a writing operation.
    cancel();
    setMessage(std::nullopt);
    setClassification(std::nullopt);
    setDestination(std::nullopt);
    setDraft(QString());
    setNotice(std::nullopt);
    setLastUsage(std::nullopt);
}

// --- classification and filing

void AssistantModel::classify(AssistantContext context)
{
    if (!m_message || m_activity != Activity::idle || !context.isAlive())
        return;
    setNotice(std::nullopt);
    setClassification(std::nullopt);
    // The coroutine receives its own copy of the message, so it goes on with the text it started
    // from even if m_message changes while the AI answers.
    runClassify(std::move(context), *m_message, begin(Activity::classifying));
}

// Both callers use this inside their try block, so a missing model reaches the user as the same
// kind of notice as a failed AI call.
std::pair<AIProviderKind, QString> AssistantModel::chosenModel(const AssistantContext& context,
                                                               AISettingsStore::Task task)
{
    const AISettingsStore& ai = *context.preferences->ai();
    const std::optional<AISettingsStore::TaskModel> chosen = ai.chosen(task);
    if (!chosen)
        throw AIError::missingModel(ai.provider(task));
    return {chosen->provider, chosen->model};
}

QCoro::Task<void> AssistantModel::runClassify(AssistantContext context, MailMessageSnapshot message,
                                              std::shared_ptr<AssistantTask> task)
{
    // Declared before anything else so that its destructor runs on each way out, including the
    // early co_return, and a current operation returns to idle.
    const TaskEnd end(this, task);
    std::optional<std::pair<MailClassification, AIResponse>> result;
    std::optional<QString> failure;
    try {
        const std::pair<AIProviderKind, QString> chosen =
            chosenModel(context, AISettingsStore::Task::classification);
        const QList<MailCategory> categories = context.preferences->categories()->active();
        result = co_await context.classifier->classify(std::move(message), categories, chosen.first,
                                                       chosen.second, task->token());
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        // Only the wording is kept: the notice has to wait for the isCurrent() check below, and
        // the exception object ends with its handler.
        failure = describe(error);
    }

    // A stopped or replaced operation, or one whose model is gone, reports nothing.
    if (!isCurrent(task))
        co_return;
    if (result) {
        setClassification(result->first);
        record(result->second);
        if (context.isAlive()) {
            // The lookup uses both the category and the account. The message may have been cleared
            // through its setter during the call, in which case the account name is empty.
            const std::optional<QString> remembered = context.preferences->categories()->destination(
                result->first.category, m_message ? m_message->accountName : QString());
            setDestination(
                AssistantPresentation::proposedDestination(remembered, m_mailboxes, result->first.category));
        }
    } else if (failure) {
        setNotice(Notice{true, *failure});
    }
}

void AssistantModel::moveToDestination(AssistantContext context)
{
    // A classification is required as well, because its category is part of the key under which
    // the folder is remembered.
    if (!m_message || !m_destination || !m_classification || m_activity != Activity::idle ||
        !context.isAlive())
        return;
    // A copy, so the folder used for the move, remembered and named in the notice stays the same
    // even if a signal receiver changes m_destination on the way.
    const QString destination = *m_destination;
    try {
        context.mail->moveMessage(*m_message, destination);
    } catch (const Cancelled&) {
        return;
    } catch (const std::exception& error) {
        fail(error);
        return;
    }
    // Reached only once the move has succeeded: a failed or cancelled one returns earlier and
    // leaves the remembered folder as it was.
    if (m_rememberDestination) {
        context.preferences->categories()->setDestination(destination, m_classification->category,
                                                          m_message->accountName);
    }
    if (m_isGmailAccount) {
        // Marked as an error although the move call succeeded, since the user still has to archive
        // the message by hand. The page is emptied below all the same.
        setNotice(Notice{true, tr("Compte Gmail : le message a reçu le libellé « %1 », mais il reste dans la "
                                  "boîte de réception. Mail ne permet pas de l'en retirer par script. "
                                  "Archivez-le à la main.")
                                   .arg(destination)});
    } else {
        setNotice(Notice{false, tr("Mail a rangé le message dans « %1 ». La synchronisation avec le serveur "
                                   "se fait ensuite et n'est pas vérifiée ici.")
                                    .arg(destination)});
    }
    // Emptying comes last because the steps above still read the message and its category. The
    // notice is left in place to tell the outcome.
    setMessage(std::nullopt);
    setClassification(std::nullopt);
    setDestination(std::nullopt);
    setDraft(QString());
}

// --- replies: drafting, retouching, the progressive display, and the hand-over of the draft to the
// clipboard or to Mail

void AssistantModel::generateReply(AssistantContext context)
{
    if (!m_message || m_activity != Activity::idle || !context.isAlive())
        return;
    // Tested before anything is changed, so a refusal keeps the current draft and starts no AI
    // call.
    if (ReplySafety::replyUnavailable(*m_message)) {
        setNotice(Notice{
            true,
            tr("Adresse automatique sans réponse : utilisez le canal de contact indiqué dans le message.")});
        return;
    }
    setNotice(std::nullopt);
    // Saved before begin(), which emits activityChanged: a receiver that cancels at that moment
    // already needs this text.
    m_draftBeforeWriting = m_draft;
    // The empty text and the shorten value only fill the parameters; the reply branch of
    // runWriting() reads neither.
    runWriting(std::move(context), Writing::reply, *m_message, QString(), ReplyTransform::shorten, m_tone,
               begin(Activity::writing));
}

void AssistantModel::apply(ReplyTransform transform, AssistantContext context)
{
    // The trimmed text goes to the AI, but m_draft is saved as typed. With "  Merci " the AI
    // receives "Merci", and cancelling keeps the spaces.
    const QString trimmed = Text::trimWhitespaceAndNewlines(m_draft);
    if (trimmed.isEmpty())
        return;
    if (m_activity != Activity::idle || !context.isAlive())
        return;
    setNotice(std::nullopt);
    m_draftBeforeWriting = m_draft;
    // A retouch needs no message, so an empty snapshot stands in when there is none; its branch
    // uses only the draft and the transform.
    runWriting(std::move(context), Writing::retouch, m_message.value_or(MailMessageSnapshot{}), trimmed,
               transform, m_tone, begin(Activity::writing));
}

QCoro::Task<void> AssistantModel::runWriting(AssistantContext context, Writing writing,
                                             MailMessageSnapshot message, QString draft,
                                             ReplyTransform transform, ReplyTone tone,
                                             std::shared_ptr<AssistantTask> task)
{
    const TaskEnd end(this, task);
    std::optional<AIResponse> response;
    std::optional<QString> failure;
    try {
        const std::pair<AIProviderKind, QString> chosen =
            chosenModel(context, AISettingsStore::Task::writing);
        if (writing == Writing::reply) {
            response = co_await context.replies->draftReply(std::move(message), tone,
                                                            context.preferences->ai()->writingInstructions(),
                                                            chosen.first, chosen.second, task->token());
        } else {
            response = co_await context.replies->transformDraft(std::move(draft), transform, chosen.first,
                                                                chosen.second, task->token());
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        failure = describe(error);
    }

    // A stopped or replaced operation, or one whose model is gone, reports nothing.
    if (!isCurrent(task))
        co_return;
    if (response) {
        const QString text = Text::trimWhitespaceAndNewlines(response->text);
        if (text.isEmpty()) {
            // Nothing to show: the draft the user had stays, and the call is still accounted for.
            record(*response);
            // Set after record(), so this notice replaces the truncation one when an empty answer
            // was also cut short.
            setNotice(Notice{true, tr("L'IA n'a renvoyé aucun texte. Le brouillon précédent est conservé.")});
        } else {
            // The operation stays open during the display, so cancel() can still swap the
            // half-shown text for the saved draft.
            co_await reveal(text, task);
            if (isCurrent(task))
                record(*response);
        }
    } else if (failure) {
        setNotice(Notice{true, *failure});
    }
}

QCoro::Task<void> AssistantModel::reveal(QString text, std::shared_ptr<AssistantTask> task)
{
    if (!isCurrent(task))
        co_return;
    if (m_reduceMotion && m_reduceMotion()) {
        setDraft(text);
        co_return;
    }
    const QList<qsizetype> ends = graphemeEnds(text);
    const qsizetype count = ends.size();
    setDraft(QString());
    if (count == 0) {
        setDraft(text);
        co_return;
    }
    const QList<qsizetype> lengths = AssistantPresentation::revealLengths(count);
    for (const qsizetype shown : lengths) {
        if (!isCurrent(task))
            co_return;
        // Lengths count characters while left() takes UTF-16 units, so ends translates between
        // them. With ends 2, 3 and 5, a length of 2 shows text.left(3). A length must lie between
        // 1 and count.
        setDraft(text.left(ends.at(shown - 1)));
        // A copy: the sleeper may be replaced, or the model destroyed, during the pause.
        const Sleeper sleeper = m_sleeper;
        co_await sleeper(revealPause);
    }
    // No loop check follows the last pause, hence this one. If the last step already showed the
    // whole text, setDraft() emits nothing.
    if (isCurrent(task))
        setDraft(text);
}

void AssistantModel::copyDraft()
{
    if (!canExportDraft())
        return;
    if (m_pasteboard)
        m_pasteboard(m_draft);
    setNotice(Notice{false, tr("Texte copié.")});
}

void AssistantModel::createDraftInMail(AssistantContext context)
{
    if (!m_message || !canExportDraft() || !context.isAlive())
        return;
    // Mail is called synchronously, so no operation is begun and the activity stays as it is. A
    // failure keeps the message and the draft for another try.
    try {
        context.mail->createReplyDraft(*m_message, m_draft, m_replyAll);
    } catch (const Cancelled&) {
        return;
    } catch (const std::exception& error) {
        fail(error);
        return;
    }
    setNotice(Notice{false, tr("Brouillon ouvert dans Mail. Relisez-le : l'envoi reste votre décision.")});
}

} // namespace Corvelle
