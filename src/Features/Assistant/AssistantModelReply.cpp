// The reply operations of the assistant model: drafting, retouching, the progressive display, and the
// hand-over of the draft to the clipboard or to Mail.

#include "Core/AI/AIError.h"
#include "Core/Mail/MailSafety.h"
#include "Core/Mail/ReplyService.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"
#include "Features/Assistant/AssistantModel.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace Corvelle {

namespace {

// The end, in UTF-16 units, of each user-perceived character of `text`, in order.
QList<qsizetype> graphemeEnds(const QString& text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Each step lands on the end of one character, counted in UTF-16 units. U+1F600 followed by
    // "!" gives 2 and 3, because the first takes a surrogate pair.
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

} // namespace

void AssistantModel::generateReply(AssistantContext context)
{
    if (!m_message || m_activity != Activity::idle || !context.isAlive())
        return;
    if (ReplySafety::replyUnavailable(*m_message)) {
        setNotice(Notice{
            true,
            tr("Adresse automatique sans réponse : utilisez le canal de contact indiqué dans le message.")});
        return;
    }
    setNotice(std::nullopt);
    // Kept as it stands, untrimmed, until the operation closes or cancel() puts it back.
    m_draftBeforeWriting = m_draft;
    runWriting(std::move(context), Writing::reply, *m_message, QString(), ReplyTransform::shorten, m_tone,
               begin(Activity::writing));
}

void AssistantModel::apply(ReplyTransform transform, AssistantContext context)
{
    // A draft made only of white space counts as empty, and the method then returns without
    // touching the notice or the activity.
    const QString trimmed = Text::trimWhitespaceAndNewlines(m_draft);
    if (trimmed.isEmpty())
        return;
    if (m_activity != Activity::idle || !context.isAlive())
        return;
    setNotice(std::nullopt);
    m_draftBeforeWriting = m_draft;
    runWriting(std::move(context), Writing::retouch, m_message.value_or(MailMessageSnapshot{}), trimmed,
               transform, m_tone, begin(Activity::writing));
}

QCoro::Task<void> AssistantModel::runWriting(AssistantContext context, Writing writing,
                                             MailMessageSnapshot message, QString draft,
                                             ReplyTransform transform, ReplyTone tone,
                                             std::shared_ptr<AssistantTask> task)
{
    // Holds a share of the task and a plain pointer to the model, which it uses only if the
    // operation slot still exists when the coroutine ends.
    const TaskEnd end(this, task);
    std::optional<AIResponse> response;
    std::optional<QString> failure;
    try {
        // Looked up inside the try block, so a missing model is reported through failure like an
        // error of the call itself.
        const std::pair<AIProviderKind, QString> chosen =
            chosenModel(context, AISettingsStore::Task::writing);
        // The tone and the user's writing instructions go only into a new reply; a retouch sends
        // just the draft and the chosen transform.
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
        // Tested after trimming, so an answer of blank lines alone cannot wipe the user's draft.
        if (text.isEmpty()) {
            // Nothing to show: the draft the user had stays, and the call is still accounted for.
            record(*response);
            setNotice(Notice{true, tr("L'IA n'a renvoyé aucun texte. Le brouillon précédent est conservé.")});
        } else {
            // The usage line and the truncation notice wait until the whole text is shown. The
            // model may disappear during the display, so the task is checked again before
            // record().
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
    // The hook is optional: without one, the text is displayed step by step.
    if (m_reduceMotion && m_reduceMotion()) {
        setDraft(text);
        co_return;
    }
    const QList<qsizetype> ends = graphemeEnds(text);
    const qsizetype count = ends.size();
    // The old draft is cleared first, so the new text grows from nothing. Each change of text also
    // withdraws the bracket acknowledgement.
    setDraft(QString());
    if (count == 0) {
        setDraft(text);
        co_return;
    }
    const QList<qsizetype> lengths = AssistantPresentation::revealLengths(count);
    for (const qsizetype shown : lengths) {
        // Checked at the top of each round, which is also right after the previous pause. A
        // cancelled display thus stops before it can overwrite the draft that cancel() restored.
        if (!isCurrent(task))
            co_return;
        // Cutting at a stored end keeps surrogate pairs and combining marks whole. The index is
        // one less than the length because the first character's end is at position 0.
        setDraft(text.left(ends.at(shown - 1)));
        // A copy: the sleeper may be replaced, or the model destroyed, during the pause.
        const Sleeper sleeper = m_sleeper;
        co_await sleeper(revealPause);
    }
    if (isCurrent(task))
        setDraft(text);
}

void AssistantModel::copyDraft()
{
    // The rule is tested again here, so a call that does not come from an enabled button is held
    // to it too.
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
    try {
        // The current draft is passed, including the user's own edits, with the reply-all choice.
        // The page keeps its message and draft afterwards.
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
