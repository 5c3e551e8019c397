#pragma once

#include "Core/AI/AITypes.h"
#include "Core/AI/EmailPrompt.h"
#include "Core/Mail/MailClassification.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Models/MailCategory.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The assistant page's rules that need no widget: the texts it composes, which controls are shown and
// enabled, where a classified message is proposed to go, and the schedule of the progressive display.
// Pure functions of plain values; the model and the views both use them.
namespace Corvelle {

// What the assistant model is doing.
enum class AssistantActivity
{
    idle,
    classifying,
    writing
};

namespace AssistantPresentation {

// The subject, or "(sans objet)" when it has no character at all (spaces are shown as they are).
QString subjectTitle(const QString& subject);
// Where the message comes from and how much of it was read: "Travail › Clients/2024 · 1532 caractères",
// with ", tronqué" for a cut body and "conversation de N, le plus récent" from two selected messages.
QString metaLine(const MailMessageSnapshot& message);
// "Réponse adressée à " followed by the Reply-To text.
QString replyToWarning(const QString& replyTo);
// The whole percentage (halves away from zero) then " % — estimation du modèle, non calibrée".
QString confidenceText(double confidence);
// "Ton : " followed by the tone's name.
QString toneTitle(ReplyTone tone);
// "Retenir pour « category »".
QString rememberTitle(const QString& category);
// The provider's name, " · ", the model, then " · tokens : " and the counts that the answer carries.
QString usageLine(const AIResponse& response);
// "Dernier appel : " followed by the usage line.
QString lastCallLine(const QString& usage);
// The symbol of the first category (active or not) named exactly `name`; "tray" when none is.
QString categorySymbol(const QList<MailCategory>& categories, const QString& name);
// The warning over a draft's bracketed placeholders, joined with " · "; empty when there is none.
QString bracketsWarning(const QString& draft);

// The line under the reply section's header: the no-reply warning wins over the "no action" hint.
enum class ReplyHint
{
    none,
    noReplyAddress,
    noActionRequested,
};
ReplyHint replyHint(const std::optional<MailMessageSnapshot>& message,
                    const std::optional<MailClassification>& classification);

// What the page's controls show and whether they act, from the model's values.
struct Controls
{
    bool readEnabled = false;     // "Lire un autre message" and "Fermer ce message"
    bool classifyEnabled = false; // "Analyser" / "Réanalyser"
    bool moveEnabled = false;     // "Ranger"
    bool draftEnabled = false;    // "Rédiger avec l'IA" / "Régénérer"
    bool showsRegenerate = false; // the draft holds text: "Régénérer" in place of "Rédiger avec l'IA"
    bool toneEnabled = false;     // the tone menu
    bool showsDraftBlock = false; // editor, brackets, actions and note
    bool editorEnabled = false;   // the draft editor
    bool retouchEnabled = false;  // "Retoucher"
    bool exportEnabled = false;   // "Copier" and "Créer le brouillon dans Mail"
    bool operator==(const Controls&) const = default;
};
struct ControlInputs
{
    AssistantActivity activity = AssistantActivity::idle;
    std::optional<MailMessageSnapshot> message;
    bool hasDestination = false;
    QString draft;
    bool canExportDraft = false;
};
Controls controls(const ControlInputs& inputs);

// Whether a draft may be copied or sent to Mail: idle, the message (if any) can be answered, its
// placeholders are acknowledged or absent, and it is not blank.
bool canExportDraft(AssistantActivity activity, const std::optional<MailMessageSnapshot>& message,
                    const QString& draft, bool bracketsAcknowledged);
// The Reply-To text as read when, trimmed of spaces and tabs, it is not empty and differs from the
// sender text (letter case included); none otherwise.
std::optional<QString> replyTargetIfDifferent(const std::optional<MailMessageSnapshot>& message);

// The folders a message may be filed into: its account's folders in order, without its own folder and
// without trash, junk and system folders; none without a matching account. `isGmail` is the account's.
struct Destinations
{
    QStringList mailboxes;
    bool isGmail = false;
};
Destinations destinations(const QList<MailAccountInfo>& accounts, const MailMessageSnapshot& message);
// The remembered folder when it is allowed, else the first allowed path equal to the category name
// ignoring case and accents (the whole path), else none.
std::optional<QString> proposedDestination(const std::optional<QString>& remembered,
                                           const QStringList& mailboxes, const QString& category);

// The progressive display of a text of `characters` user-perceived characters: the displayed lengths
// one after the other (each followed by a 16 ms pause), about 60 steps whatever the length.
int revealStep(qsizetype characters);
QList<qsizetype> revealLengths(qsizetype characters);

} // namespace AssistantPresentation

} // namespace Corvelle
