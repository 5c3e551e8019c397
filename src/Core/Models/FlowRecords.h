#pragma once

#include <QList>
#include <QString>

// The small records of the flow's reply batches and folder reads. None is stored on disk.
namespace Corvelle {

// The kind of reply a batch prepares.
enum class ReplyIntent
{
    acknowledge,
    requestDocument,
    proposeSlots,
    followUp
};

namespace ReplyIntents {
const QList<ReplyIntent>& allCases();
// Looked up in the translation table.
QString label(ReplyIntent intent);
} // namespace ReplyIntents

// One reply of a review batch; `id` is the id of the work item it answers.
struct ReplyProposal
{
    // generating and toReview count as remaining work; only toReview can be validated or skipped.
    class Status
    {
    public:
        enum class Kind
        {
            generating,
            toReview,
            validated,
            skipped,
            failed
        };

        Status() = default;
        static Status generating() { return Status(Kind::generating, {}); }
        static Status toReview() { return Status(Kind::toReview, {}); }
        static Status validated() { return Status(Kind::validated, {}); }
        static Status skipped() { return Status(Kind::skipped, {}); }
        static Status failed(QString reason) { return Status(Kind::failed, std::move(reason)); }

        Kind kind() const { return m_kind; }
        bool is(Kind kind) const { return m_kind == kind; }
        // The reason of a failure; empty otherwise.
        const QString& reason() const { return m_reason; }

        bool operator==(const Status&) const = default;

    private:
        Status(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}

        Kind m_kind = Kind::generating;
        QString m_reason;
    };

    QString id;
    ReplyIntent intent = ReplyIntent::acknowledge;
    QString recipient;
    QString text; // empty while generated or after a failure; edited during the review
    Status status;
    int threadVersion = 1; // the item's version when the proposal was made

    bool operator==(const ReplyProposal&) const = default;
};

// A message left out of a reply batch, with the reason shown to the user.
struct BatchExclusion
{
    QString id;
    QString subject;
    QString reason;

    bool operator==(const BatchExclusion&) const = default;
};

// Where the flow's items come from: the demonstration mailbox or one Mail folder.
class FlowSource
{
public:
    FlowSource() = default; // demo
    static FlowSource demo() { return FlowSource(); }
    static FlowSource mail(QString account, QString mailbox)
    {
        FlowSource source;
        source.m_isMail = true;
        source.m_account = std::move(account);
        source.m_mailbox = std::move(mailbox);
        return source;
    }

    bool isDemo() const { return !m_isMail; }
    bool isMail() const { return m_isMail; }
    // Empty for the demonstration; the account is empty for the local folders.
    const QString& account() const { return m_account; }
    const QString& mailbox() const { return m_mailbox; }

    bool operator==(const FlowSource&) const = default;

private:
    bool m_isMail = false;
    QString m_account;
    QString m_mailbox;
};

// The counts of the last folder read merged into the flow.
struct MergeReport
{
    int added = 0;
    int unchanged = 0;
    int updated = 0;
    int removed = 0;

    bool operator==(const MergeReport&) const = default;
};

} // namespace Corvelle
