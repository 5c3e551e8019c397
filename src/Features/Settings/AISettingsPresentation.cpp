/*
 * Turns the stored AI settings into what the page displays: picker entries, the index a picker
 * should show, and texts. The entry lists are rebuilt on each call in the same order, so an index
 * found here fits a picker filled from the matching function, and AISettingsView turns a chosen
 * index back into a value the same way. Free functions have no tr(), so the translated sentences
 * name their context explicitly.
 */
#include "Features/Settings/AISettingsPresentation.h"

#include <QCoreApplication>

namespace Corvelle::AISettingsPresentation {

namespace {

int indexOf(const QList<ProviderChoice>& choices, std::optional<AIProviderKind> value)
{
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (choices.at(i).value == value)
            return int(i);
    }
    // A value without an entry falls back to the first one: the first vendor in the default list,
    // "Par défaut" in a task's list.
    return 0;
}

} // namespace

QString pageTitleKey()
{
    // QT_TRANSLATE_NOOP only marks the literal for extraction; the key is returned untranslated,
    // and translating it is left to the caller.
    return QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "IA"));
}

QList<ProviderChoice> defaultProviderChoices()
{
    QList<ProviderChoice> choices;
    for (AIProviderKind kind : AIProviderKinds::allCases())
        choices.append(ProviderChoice{AIProviderKinds::displayName(kind), kind});
    return choices;
}

QList<ProviderChoice> taskProviderChoices()
{
    // The extra first entry shifts the vendors by one: the vendor at index 0 of the default list
    // is at index 1 here, so indexes of the two lists must not be mixed.
    QList<ProviderChoice> choices{ProviderChoice{
        QCoreApplication::translate("Corvelle::AISettingsPresentation", "Par défaut"), std::nullopt}};
    choices.append(defaultProviderChoices());
    return choices;
}

int defaultProviderIndex(const AISettingsStore& settings)
{
    return indexOf(defaultProviderChoices(), settings.defaultProvider());
}

int taskProviderIndex(const AISettingsStore& settings, AISettingsStore::Task task)
{
    // A task without an entry of its own becomes nullopt, which matches "Par défaut" and gives
    // index 0.
    const auto own = settings.taskProviders().constFind(task);
    return indexOf(taskProviderChoices(), own == settings.taskProviders().constEnd()
                                              ? std::nullopt
                                              : std::optional<AIProviderKind>(*own));
}

QString taskNote(const AISettingsStore& settings, AISettingsStore::Task task)
{
    const std::optional<QString> model = settings.model(task);
    const QString shown =
        model ? *model : QCoreApplication::translate("Corvelle::AISettingsPresentation", "Aucun");
    return QCoreApplication::translate("Corvelle::AISettingsPresentation", "Modèle utilisé : %1").arg(shown);
}

QString recommendedTitle(AIProviderKind kind)
{
    using Task = AISettingsStore::Task;
    // The multi-argument arg() fills the three places in one pass, so a percent sequence inside a
    // model name is not replaced in turn.
    return QCoreApplication::translate("Corvelle::AISettingsPresentation",
                                       "Utiliser %1 : %2 pour classer, %3 pour rédiger")
        .arg(AIProviderKinds::displayName(kind),
             AISettingsStore::recommendedModel(kind, Task::classification),
             AISettingsStore::recommendedModel(kind, Task::writing));
}

QString defaultProviderTitle()
{
    return QCoreApplication::translate("Corvelle::AISettingsPresentation", "Fournisseur IA par défaut");
}

QString recommendedGroupTitle()
{
    return QCoreApplication::translate("Corvelle::AISettingsPresentation", "Réglage recommandé");
}

QString recommendedGroupNote()
{
    return QCoreApplication::translate(
        "Corvelle::AISettingsPresentation",
        "Un modèle économique pour classer, un modèle plus soigné pour rédiger les brouillons.");
}

QString applyTitle()
{
    return QCoreApplication::translate("Corvelle::AISettingsPresentation", "Appliquer");
}

QString keysNote()
{
    return QCoreApplication::translate(
        "Corvelle::AISettingsPresentation",
        "Les clés sont enregistrées dans le trousseau macOS. Le test de connexion interroge la liste des "
        "modèles du fournisseur : il ne consomme aucun token.");
}

QString billingNote()
{
    return QCoreApplication::translate(
        "Corvelle::AISettingsPresentation",
        "L'IA est facturée par Anthropic ou OpenAI, à part de l'abonnement Brivane, sur un crédit prépayé. "
        "Conseil : 5 à 10 $ de crédit, recharge automatique désactivée, plafond mensuel de 10 $. Ordre de "
        "grandeur : moins de 1 $ pour 1 000 messages classés, 1 à 4 centimes par brouillon.");
}

} // namespace Corvelle::AISettingsPresentation
