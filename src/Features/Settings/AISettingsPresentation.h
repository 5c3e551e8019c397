#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/Persistence/AISettingsStore.h"

#include <QList>
#include <QString>
#include <optional>

namespace Corvelle {

// The AI settings page's texts and picker rules as pure functions over the settings store. The page
// keeps no state of its own: everything it shows is read from the store when it is drawn.
namespace AISettingsPresentation {

// One entry of a vendor picker; none stands for "Par défaut" (the task follows the default vendor).
struct ProviderChoice
{
    QString title;
    std::optional<AIProviderKind> value;
    friend bool operator==(const ProviderChoice&, const ProviderChoice&) = default;
};

// The page's title, a key of the "Localizable" table.
QString pageTitleKey();

// "OpenAI", "Anthropic": the default vendor's picker.
QList<ProviderChoice> defaultProviderChoices();
// "Par défaut", "OpenAI", "Anthropic": a task's picker.
QList<ProviderChoice> taskProviderChoices();
// The entries the pickers show for the store's values.
int defaultProviderIndex(const AISettingsStore& settings);
int taskProviderIndex(const AISettingsStore& settings, AISettingsStore::Task task);

// "Modèle utilisé : " followed by the model the task uses, or "Aucun".
QString taskNote(const AISettingsStore& settings, AISettingsStore::Task task);
// "Utiliser <vendor> : <classification model> pour classer, <writing model> pour rédiger".
QString recommendedTitle(AIProviderKind kind);

QString defaultProviderTitle();
QString recommendedGroupTitle();
QString recommendedGroupNote();
QString applyTitle();
QString keysNote();
QString billingNote();

} // namespace AISettingsPresentation

} // namespace Corvelle
