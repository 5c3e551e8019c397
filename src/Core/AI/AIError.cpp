/*
 * Builds the failures that carry a payload and turns any failure into its sentence for the user.
 * The cases share one optional number and one optional text, so the case alone tells what they
 * mean: the number is a wait in seconds for a rate limit and an HTTP status for a server error.
 * The factories fill these fields, and reachedProvider() and description() read them back by case.
 */
#include "Core/AI/AIError.h"

#include <QCoreApplication>

namespace Corvelle {

// An absent wait stays distinct from zero: description() says "dans un instant" for nullopt, but
// "dans 0 s." for 0 and "dans 30 s." for 30.
AIError AIError::rateLimited(std::optional<qint64> retryAfterSeconds)
{
    AIError e(Case::rateLimited);
    e.m_number = retryAfterSeconds;
    return e;
}

AIError AIError::modelUnavailable(std::optional<QString> model)
{
    AIError e(Case::modelUnavailable);
    e.m_text = std::move(model);
    return e;
}

AIError AIError::badRequest(QString text)
{
    AIError e(Case::badRequest);
    e.m_text = std::move(text);
    return e;
}

AIError AIError::server(int status)
{
    AIError e(Case::server);
    e.m_number = status;
    return e;
}

AIError AIError::network(QString text)
{
    AIError e(Case::network);
    e.m_text = std::move(text);
    return e;
}

AIError AIError::unusableBaseURL(QString settingKey)
{
    AIError e(Case::unusableBaseURL);
    e.m_text = std::move(settingKey);
    return e;
}

// Stays in the network case, so the user reads the same sentence as for network(). Only the flag
// differs; reachedProvider() reads it and operator== compares it, so network("x") and
// unreachable("x") are not equal.
AIError AIError::unreachable(QString text)
{
    AIError e = network(std::move(text));
    e.m_unsent = true;
    return e;
}

// A case added to the enum falls into `default` and counts as reached; one that arises before
// anything is sent must be listed with the first three.
bool AIError::reachedProvider() const
{
    switch (m_case) {
    case Case::missingKey:
    case Case::missingModel:
    case Case::unusableBaseURL:
        return false;
    case Case::network:
        return !m_unsent;
    default:
        return true;
    }
}

QString AIError::description() const
{
    // Only the two "missing" cases are built with a provider. The others keep the constructor's
    // default, openAI, so the name must not be used in their sentences.
    const QString name = AIProviderKinds::displayName(m_provider);
    switch (m_case) {
    case Case::missingKey:
        return QCoreApplication::translate("AIError", "Aucune clé API %1 n'est enregistrée.").arg(name);
    case Case::missingModel:
        return QCoreApplication::translate("AIError", "Aucun modèle %1 n'est sélectionné.").arg(name);
    case Case::rateLimited:
        if (!m_number)
            return QStringLiteral("Trop de requêtes. Réessayez dans un instant.");
        return QStringLiteral("Trop de requêtes. Réessayez dans ") + QString::number(*m_number) +
               QStringLiteral(" s.");
    // Tests whether a model was given, not whether its text is empty.
    case Case::modelUnavailable:
        if (!m_text)
            return QStringLiteral("Modèle introuvable ou inaccessible avec cette clé.");
        return QStringLiteral("Le modèle « ") + *m_text +
               QStringLiteral(" » est introuvable ou inaccessible avec cette clé.");
    case Case::badRequest:
        return QStringLiteral("Requête refusée par le fournisseur : ") + text();
    // The status comes back from the shared number: server(503) reads "(erreur 503)".
    case Case::server:
        return QStringLiteral("Le fournisseur est momentanément indisponible (erreur ") +
               QString::number(status()) + QStringLiteral(").");
    case Case::network:
        return QStringLiteral("Réseau indisponible : ") + text();
    case Case::invalidKey:
        return QCoreApplication::translate(
            "AIError",
            "Clé API refusée par le fournisseur. Vérifiez qu'elle est complète et toujours active.");
    case Case::permissionDenied:
        return QCoreApplication::translate("AIError",
                                           "Cette clé n'a pas le droit d'effectuer cette opération.");
    case Case::quotaExceeded:
        return QCoreApplication::translate(
            "AIError",
            "Crédit épuisé chez le fournisseur d'IA. Ajoutez du crédit dans sa console (Paramètres › IA › "
            "« Facturation et crédit »), puis réessayez. Rien n'est perdu.");
    case Case::invalidResponse:
        return QStringLiteral("Réponse inattendue du fournisseur.");
    case Case::refused:
        return QStringLiteral("Le modèle a refusé de traiter cette demande.");
    case Case::unusableBaseURL:
        return QCoreApplication::translate("AIError",
                                           "Le réglage « %1 » ne contient pas une adresse utilisable : "
                                           "indiquez une adresse https://, ou http:// vers cette machine "
                                           "seulement. Aucune requête n'a été envoyée.")
            .arg(text());
    }
    // The switch has no `default`, so a compiler can warn when a new case lacks a sentence; this
    // line is reached only by a value outside the enum.
    return {};
}

} // namespace Corvelle
