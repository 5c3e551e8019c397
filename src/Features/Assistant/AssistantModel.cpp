#include "Features/Assistant/AssistantModel.h"

#include "Core/AI/AIError.h"
#include "Core/Mail/MailClassificationService.h"
#include "Core/Models/CategoryStore.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"

#include <QCoreApplication>
#include <qcoro/qcorotimer.h>

namespace Corvelle {

namespace {

QCoro::Task<void> sleepOnTimer(std::chrono::milliseconds duration)
{
    return QCoro::sleepFor(duration);
}

} // namespace

void AssistantTask::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
}

AssistantModel::AssistantModel(QObject* parent) : QObject(parent), m_sleeper(sleepOnTimer) {}

// The slot aborts the running call; its task finds no model when it resumes and ends there.
AssistantModel::~AssistantModel() = default;

void AssistantModel::setSleeper(Sleeper sleeper)
{
    m_sleeper = sleeper ? std::move(sleeper) : Sleeper(sleepOnTimer);
}

// --- observed values

void AssistantModel::setMessage(const std::optional<MailMessageSnapshot>& message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void AssistantModel::setMailboxes(const QStringList& mailboxes)
{
    if (m_mailboxes == mailboxes)
        return;
    m_mailboxes = mailboxes;
    Q_EMIT mailboxesChanged();
}

void AssistantModel::setIsGmailAccount(bool isGmail)
{
    if (m_isGmailAccount == isGmail)
        return;
    m_isGmailAccount = isGmail;
    Q_EMIT isGmailAccountChanged();
}

void AssistantModel::setClassification(const std::optional<MailClassification>& classification)
{
    if (m_classification == classification)
        return;
    m_classification = classification;
    Q_EMIT classificationChanged();
}

void AssistantModel::setDestination(const std::optional<QString>& destination)
{
    if (m_destination == destination)
        return;
    m_destination = destination;
    Q_EMIT destinationChanged();
}

void AssistantModel::setRememberDestination(bool remember)
{
    if (m_rememberDestination == remember)
        return;
    m_rememberDestination = remember;
    Q_EMIT rememberDestinationChanged();
}

void AssistantModel::setTone(ReplyTone tone)
{
    if (m_tone == tone)
        return;
    m_tone = tone;
    Q_EMIT toneChanged();
}

void AssistantModel::setDraft(const QString& draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    // Every other text needs a new look at its brackets.
    setBracketsAcknowledged(false);
    Q_EMIT draftChanged();
}

void AssistantModel::setBracketsAcknowledged(bool acknowledged)
{
    if (m_bracketsAcknowledged == acknowledged)
        return;
    m_bracketsAcknowledged = acknowledged;
    Q_EMIT bracketsAcknowledgedChanged();
}

void AssistantModel::setReplyAll(bool replyAll)
{
    if (m_replyAll == replyAll)
        return;
    m_replyAll = replyAll;
    Q_EMIT replyAllChanged();
}

void AssistantModel::setActivity(Activity activity)
{
    if (m_activity == activity)
        return;
    m_activity = activity;
    Q_EMIT activityChanged();
}

void AssistantModel::setNotice(const std::optional<Notice>& notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}

void AssistantModel::setLastUsage(const std::optional<QString>& usage)
{
    if (m_lastUsage == usage)
        return;
    m_lastUsage = usage;
    Q_EMIT lastUsageChanged();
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
    in.canExportDraft = canExportDraft();
    return AssistantPresentation::controls(in);
}

// --- the shared steps of every operation

std::shared_ptr<AssistantTask> AssistantModel::begin(Activity activity)
{
    // The operation starts before the activity shows: a receiver that cancels at once stops it.
    auto task = std::make_shared<AssistantTask>(m_operation.start());
    m_lastStartedTask = task;
    setActivity(activity);
    return task;
}

void AssistantModel::close(const std::shared_ptr<AssistantTask>& task)
{
    // A stale task leaves the activity and the saved draft to whatever replaced it.
    if (!task->m_ticket.held())
        return;
    task->m_ticket.finish();
    setActivity(Activity::idle);
    m_draftBeforeWriting.reset();
}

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
    m_operation.stop();
    if (m_activity == Activity::writing && m_draftBeforeWriting)
        setDraft(*m_draftBeforeWriting);
    m_draftBeforeWriting.reset();
    setActivity(Activity::idle);
}

// --- reading the selection

void AssistantModel::readSelection(AssistantContext context)
{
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
        const AssistantPresentation::Destinations allowed =
            AssistantPresentation::destinations(accounts, *m_message);
        setIsGmailAccount(allowed.isGmail);
        setMailboxes(allowed.mailboxes);
        setTone(context.preferences->ai()->defaultTone());
    } catch (const Cancelled&) {
        setMessage(std::nullopt);
    } catch (const std::exception& error) {
        // A message whose account list could not be read is not kept either.
        setMessage(std::nullopt);
        fail(error);
    }
}

void AssistantModel::closeMessage()
{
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
    runClassify(std::move(context), *m_message, begin(Activity::classifying));
}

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
        failure = describe(error);
    }

    // A stopped or replaced operation, or one whose model is gone, reports nothing.
    if (!isCurrent(task))
        co_return;
    if (result) {
        setClassification(result->first);
        record(result->second);
        if (context.isAlive()) {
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
    if (!m_message || !m_destination || !m_classification || m_activity != Activity::idle ||
        !context.isAlive())
        return;
    const QString destination = *m_destination;
    try {
        context.mail->moveMessage(*m_message, destination);
    } catch (const Cancelled&) {
        return;
    } catch (const std::exception& error) {
        fail(error);
        return;
    }
    if (m_rememberDestination) {
        context.preferences->categories()->setDestination(destination, m_classification->category,
                                                          m_message->accountName);
    }
    if (m_isGmailAccount) {
        setNotice(Notice{true, tr("Compte Gmail : le message a reçu le libellé « %1 », mais il reste dans la "
                                  "boîte de réception. Mail ne permet pas de l'en retirer par script. "
                                  "Archivez-le à la main.")
                                   .arg(destination)});
    } else {
        setNotice(Notice{false, tr("Mail a rangé le message dans « %1 ». La synchronisation avec le serveur "
                                   "se fait ensuite et n'est pas vérifiée ici.")
                                    .arg(destination)});
    }
    setMessage(std::nullopt);
    setClassification(std::nullopt);
    setDestination(std::nullopt);
    setDraft(QString());
}

} // namespace Corvelle
