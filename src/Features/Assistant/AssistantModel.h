#pragma once

#include "Core/AI/AITypes.h"
#include "Core/AI/EmailPrompt.h"
#include "Core/Mail/MailClassification.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Support/OperationSlot.h"
#include "Features/Assistant/AssistantContext.h"
#include "Features/Assistant/AssistantPresentation.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace Corvelle {

// One operation the assistant model started (a classification, a reply or a retouch): it is stopped
// through the model (cancel(), a new operation, the model's end). Main thread only.
class AssistantTask final
{
public:
    explicit AssistantTask(OperationSlot::Ticket ticket) : m_ticket(std::move(ticket)) {}

    std::stop_token token() const { return m_ticket.token(); }

private:
    friend class AssistantModel;

    OperationSlot::Ticket m_ticket;
};

// The assistant page's state and operations on the one message selected in Mail: read it, classify
// it, file it, draft or retouch a reply, and hand the reply to Mail or the clipboard.
//
// Threading: main thread only. Mail is driven synchronously (reading, listing accounts, moving,
// creating the draft); the model calls run as the model's own tasks, which go on while no screen shows
// the model: a view may be destroyed at any time.
//
// One operation at a time: classify(), generateReply() and apply() refuse to start unless idle. Each
// start and each cancel() moves the operation slot's generation on; a task checks its ticket after
// every suspension, and an answer, progress or error of an older generation is dropped without a
// word, as is its closing step. A cancellation is never shown. Every failure ends as an error notice.
//
// Lifetime: destroying the model stops the running task; what it reports afterwards goes nowhere.
//
// Notifications: each observed member has its own change signal, emitted only when the value changed.
// A change of the draft's text clears bracketsAcknowledged.
class AssistantModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool rememberDestination READ rememberDestination WRITE setRememberDestination NOTIFY
                   rememberDestinationChanged)
    Q_PROPERTY(bool bracketsAcknowledged READ bracketsAcknowledged WRITE setBracketsAcknowledged NOTIFY
                   bracketsAcknowledgedChanged)
    Q_PROPERTY(bool replyAll READ replyAll WRITE setReplyAll NOTIFY replyAllChanged)

public:
    using Activity = AssistantActivity;

    // The banner of the page, already worded.
    struct Notice
    {
        bool isError = false;
        QString text;
        bool operator==(const Notice&) const = default;
    };

    // Waits between two steps of the progressive display.
    using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // Puts a text on the clipboard, as plain text, replacing what it held.
    using Pasteboard = std::function<void(const QString&)>;
    // Whether the user asked the desktop to reduce motion (the display then jumps to the whole text).
    using ReduceMotion = std::function<bool()>;

    static constexpr int maxBodyCharacters = 8000;
    static constexpr std::chrono::milliseconds revealPause{16};

    // Without a sleeper, the pauses run on a monotonic timer.
    explicit AssistantModel(Sleeper sleeper = {}, QObject* parent = nullptr);
    ~AssistantModel() override;

    // --- observed
    const std::optional<MailMessageSnapshot>& message() const { return m_message; }
    void setMessage(const std::optional<MailMessageSnapshot>& message);
    const QStringList& mailboxes() const { return m_mailboxes; }
    void setMailboxes(const QStringList& mailboxes);
    bool isGmailAccount() const { return m_isGmailAccount; }
    const std::optional<MailClassification>& classification() const { return m_classification; }
    void setClassification(const std::optional<MailClassification>& classification);
    const std::optional<QString>& destination() const { return m_destination; }
    void setDestination(const std::optional<QString>& destination);
    bool rememberDestination() const { return m_rememberDestination; }
    void setRememberDestination(bool remember);
    ReplyTone tone() const { return m_tone; }
    void setTone(ReplyTone tone);
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    bool bracketsAcknowledged() const { return m_bracketsAcknowledged; }
    void setBracketsAcknowledged(bool acknowledged);
    bool replyAll() const { return m_replyAll; }
    void setReplyAll(bool replyAll);
    Activity activity() const { return m_activity; }
    const std::optional<Notice>& notice() const { return m_notice; }
    // The banner's close button clears it.
    void setNotice(const std::optional<Notice>& notice);
    const std::optional<QString>& lastUsage() const { return m_lastUsage; }

    // --- derived
    // The draft may go to the clipboard or to Mail (what controls() shows as the export buttons).
    bool canExportDraft() const;
    std::optional<QString> replyTargetIfDifferent() const;
    AssistantPresentation::Controls controls() const;

    // --- operations
    // Stops what runs, clears the page and reads the message selected in Mail.
    void readSelection(AssistantContext context);
    // Stops the running operation; a reply or retouch puts back the draft of before it started.
    void cancel();
    // The header's close action: stops what runs and empties the page (flags and tone stay).
    void closeMessage();
    void classify(AssistantContext context);
    // Files the message into `destination`, remembering it when asked, then empties the page.
    void moveToDestination(AssistantContext context);
    void generateReply(AssistantContext context);
    void apply(ReplyTransform transform, AssistantContext context);
    void copyDraft();
    void createDraftInMail(AssistantContext context);

    // --- seams
    void setPasteboard(Pasteboard pasteboard) { m_pasteboard = std::move(pasteboard); }
    void setReduceMotion(ReduceMotion reduceMotion) { m_reduceMotion = std::move(reduceMotion); }

Q_SIGNALS:
    void messageChanged();
    void mailboxesChanged();
    void isGmailAccountChanged();
    void classificationChanged();
    void destinationChanged();
    void rememberDestinationChanged();
    void toneChanged();
    void draftChanged();
    void bracketsAcknowledgedChanged();
    void replyAllChanged();
    void activityChanged();
    void noticeChanged();
    void lastUsageChanged();

private:
    void setIsGmailAccount(bool isGmail);
    void setLastUsage(const std::optional<QString>& usage);

    // What a writing operation asks of the model.
    enum class Writing
    {
        reply,
        retouch,
    };

    // Starts an operation (stopping none: it runs only when idle) and shows its activity.
    std::shared_ptr<AssistantTask> begin(Activity activity);
    // The task is still the model's operation and nobody stopped it (false once the model is gone).
    static bool isCurrent(const std::shared_ptr<AssistantTask>& task) { return task->m_ticket.current(); }
    void close(const std::shared_ptr<AssistantTask>& task);
    // Ends an operation's task as its coroutine leaves, by whatever way: while the model exists it
    // closes the operation (a stale one changes nothing).
    class TaskEnd
    {
    public:
        TaskEnd(AssistantModel* model, std::shared_ptr<AssistantTask> task)
            : m_model(model), m_task(std::move(task))
        {
        }
        TaskEnd(const TaskEnd&) = delete;
        TaskEnd& operator=(const TaskEnd&) = delete;
        ~TaskEnd()
        {
            if (m_task->m_ticket.slotAlive())
                m_model->close(m_task);
        }

    private:
        AssistantModel* m_model;
        std::shared_ptr<AssistantTask> m_task;
    };
    void record(const AIResponse& response);
    // The provider and model the user chose for `task`; fails with AIError::missingModel when none is set.
    static std::pair<AIProviderKind, QString> chosenModel(const AssistantContext& context,
                                                          AISettingsStore::Task task);
    void fail(const std::exception& error);
    void setActivity(Activity activity);
    // How every observed value changes: stored and announced through `changed` only when it differs
    // from the value held.
    template <typename T> void assign(T& field, const T& value, void (AssistantModel::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    QCoro::Task<void> runClassify(AssistantContext context, MailMessageSnapshot message,
                                  std::shared_ptr<AssistantTask> task);
    QCoro::Task<void> runWriting(AssistantContext context, Writing writing, MailMessageSnapshot message,
                                 QString draft, ReplyTransform transform, ReplyTone tone,
                                 std::shared_ptr<AssistantTask> task);
    QCoro::Task<void> reveal(QString text, std::shared_ptr<AssistantTask> task);

    std::optional<MailMessageSnapshot> m_message;
    QStringList m_mailboxes;
    bool m_isGmailAccount = false;
    std::optional<MailClassification> m_classification;
    std::optional<QString> m_destination;
    bool m_rememberDestination = false;
    ReplyTone m_tone = ReplyTone::professional;
    QString m_draft;
    bool m_bracketsAcknowledged = false;
    bool m_replyAll = false;
    Activity m_activity = Activity::idle;
    std::optional<Notice> m_notice;
    std::optional<QString> m_lastUsage;

    // The running operation; destroying the model stops it.
    OperationSlot m_operation;
    std::optional<QString> m_draftBeforeWriting;

    Sleeper m_sleeper;
    Pasteboard m_pasteboard;
    ReduceMotion m_reduceMotion;
};

} // namespace Corvelle
