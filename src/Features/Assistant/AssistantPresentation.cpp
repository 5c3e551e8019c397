/*
 * Turns the assistant's values, such as a message snapshot, a classification, a draft or an
 * activity, into the strings, flags and lists that the page displays, keeping no state between
 * calls. destinations yields a folder list of the kind proposedDestination chooses from, while
 * controls copies the export permission from its input instead of working it out. replyHint,
 * controls and canExportDraft rely on the same ReplySafety::replyUnavailable test, so the warning
 * and the disabled buttons agree.
 */
#include "Features/Assistant/AssistantPresentation.h"

#include "Core/Mail/MailSafety.h"
#include "Core/Support/Text.h"

#include <QCoreApplication>
#include <cmath>

namespace Corvelle::AssistantPresentation {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Corvelle::AssistantPresentation", text);
}

} // namespace

QString subjectTitle(const QString& subject)
{
    return subject.isEmpty() ? tr("(sans objet)") : subject;
}

QString metaLine(const MailMessageSnapshot& message)
{
    // Shown as it stands, like the message's own texts: the line is not looked up in the table.
    const QString account =
        message.accountName.isEmpty() ? QStringLiteral("Sur mon Mac") : message.accountName;
    QStringList parts;
    parts.append(account + QStringLiteral(" \u203A ") + message.mailboxName);
    // Graphemes are counted instead of QString units, so an emoji stored as a surrogate pair adds
    // one and not two.
    QString size = QString::number(Text::graphemeCount(message.body)) + QStringLiteral(" caractères");
    if (message.bodyWasTruncated)
        size += QStringLiteral(", tronqué");
    parts.append(size);
    if (message.selectedCount >= 2) {
        parts.append(QStringLiteral("conversation de ") + QString::number(message.selectedCount) +
                     QStringLiteral(", le plus récent"));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString replyToWarning(const QString& replyTo)
{
    return tr("Réponse adressée à %1").arg(replyTo);
}

// Takes a fraction of one: 0.875 gives 87.5, shown as 88.
QString confidenceText(double confidence)
{
    // std::round rounds halves away from zero.
    const auto percent = static_cast<long long>(std::round(confidence * 100.0));
    return tr("%1 % — estimation du modèle, non calibrée").arg(percent);
}

QString toneTitle(ReplyTone tone)
{
    return tr("Ton : %1").arg(ReplyTones::displayName(tone));
}

QString rememberTitle(const QString& category)
{
    return tr("Retenir pour « %1 »").arg(category);
}

QString usageLine(const AIResponse& response)
{
    QStringList parts;
    // The test is for presence, so a count reported as 0 is still printed while an absent one is
    // left out.
    if (response.usage.inputTokens)
        parts.append(tr("%1 en entrée").arg(*response.usage.inputTokens));
    if (response.usage.outputTokens)
        parts.append(tr("%1 en sortie").arg(*response.usage.outputTokens));
    QString line =
        AIProviderKinds::displayName(response.provider) + QStringLiteral(" \u00B7 ") + response.model;
    if (!parts.isEmpty())
        line += tr(" · tokens : ") + parts.join(QStringLiteral(", "));
    return line;
}

QString lastCallLine(const QString& usage)
{
    return tr("Dernier appel : %1").arg(usage);
}

QString categorySymbol(const QList<MailCategory>& categories, const QString& name)
{
    for (const MailCategory& category : categories) {
        if (category.name == name)
            return category.symbol;
    }
    return QStringLiteral("tray");
}

QString bracketsWarning(const QString& draft)
{
    const QStringList fields = ReplySafety::unfilledFields(draft);
    if (fields.isEmpty())
        return {};
    return tr("Passages entre crochets à compléter ou retirer : %1")
        .arg(fields.join(QStringLiteral(" \u00B7 ")));
}

ReplyHint replyHint(const std::optional<MailMessageSnapshot>& message,
                    const std::optional<MailClassification>& classification)
{
    if (message && ReplySafety::replyUnavailable(*message))
        return ReplyHint::noReplyAddress;
    if (classification && !classification->actionRequired)
        return ReplyHint::noActionRequested;
    return ReplyHint::none;
}

Controls controls(const ControlInputs& in)
{
    const bool idle = in.activity == AssistantActivity::idle;
    // A missing message does not count as unanswerable, so it leaves draftEnabled to the activity
    // alone.
    const bool unanswerable = in.message && ReplySafety::replyUnavailable(*in.message);
    Controls c;
    c.readEnabled = idle;
    c.classifyEnabled = idle;
    c.moveEnabled = idle && in.hasDestination;
    c.draftEnabled = idle && !unanswerable;
    c.showsRegenerate = !in.draft.isEmpty();
    c.toneEnabled = idle;
    // The block appears as soon as writing starts, while the draft is still empty, so that the
    // incoming text has a place to go.
    c.showsDraftBlock = !in.draft.isEmpty() || in.activity == AssistantActivity::writing;
    c.editorEnabled = idle;
    c.retouchEnabled = idle && !in.draft.isEmpty();
    c.exportEnabled = in.canExportDraft;
    return c;
}

bool canExportDraft(AssistantActivity activity, const std::optional<MailMessageSnapshot>& message,
                    const QString& draft, bool bracketsAcknowledged)
{
    if (activity != AssistantActivity::idle)
        return false;
    if (message && ReplySafety::replyUnavailable(*message))
        return false;
    // An acknowledgement matters only while placeholders remain; it does not lift the blank-draft
    // test below.
    if (!ReplySafety::unfilledFields(draft).isEmpty() && !bracketsAcknowledged)
        return false;
    return !Text::trimWhitespaceAndNewlines(draft).isEmpty();
}

std::optional<QString> replyTargetIfDifferent(const std::optional<MailMessageSnapshot>& message)
{
    if (!message)
        return std::nullopt;
    // Trimming serves this emptiness test alone; the comparison and the returned value use the
    // text as read.
    if (Text::trimSpacesAndTabs(message->replyTo).isEmpty())
        return std::nullopt;
    if (message->replyTo == message->sender)
        return std::nullopt;
    return message->replyTo;
}

Destinations destinations(const QList<MailAccountInfo>& accounts, const MailMessageSnapshot& message)
{
    // The first account with the message's account name decides, even when all its folders are
    // filtered out.
    for (const MailAccountInfo& account : accounts) {
        if (account.name != message.accountName)
            continue;
        Destinations d;
        d.isGmail = account.isGmail();
        for (const QString& path : account.mailboxes) {
            if (path == message.mailboxName || MailSafety::isForbidden(path) || MailSafety::isSystem(path))
                continue;
            d.mailboxes.append(path);
        }
        return d;
    }
    return {};
}

std::optional<QString> proposedDestination(const std::optional<QString>& remembered,
                                           const QStringList& mailboxes, const QString& category)
{
    // A remembered folder that has left the list is ignored, and the category's name gets its
    // chance below. With the category "Factures", the path "factures" matches but
    // "Clients/Factures" does not.
    if (remembered && mailboxes.contains(*remembered))
        return remembered;
    const QString wanted = Text::fold(category);
    for (const QString& path : mailboxes) {
        if (Text::fold(path) == wanted)
            return path;
    }
    return std::nullopt;
}

int revealStep(qsizetype characters)
{
    // Integer division rounds the step down: 1532 characters give 25, hence 62 steps. From 60
    // characters up, the number of steps stays between 60 and 119.
    return characters < 60 ? 1 : int(characters / 60);
}

QList<qsizetype> revealLengths(qsizetype characters)
{
    QList<qsizetype> lengths;
    if (characters <= 0)
        return lengths;
    const qsizetype step = revealStep(characters);
    // The loop has no condition of its own because the length is appended before the end is
    // tested: the full length is thus always the last entry, and appears once. For 1532 the list
    // ends with 1525, 1532.
    for (qsizetype i = step;; i += step) {
        lengths.append(std::min(i, characters));
        if (i >= characters)
            break;
    }
    return lengths;
}

} // namespace Corvelle::AssistantPresentation
