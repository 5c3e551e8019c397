/*
 * Supplies the parts of the shared Mail types that need code: the Gmail test, the hashes of the
 * two records and the sentences of the two error classes. Each `description` picks a sentence by
 * the error's case, has it translated and, where the case carries a payload, inserts the payload
 * afterwards. The hashes go with the equality operators declared on the same records and must
 * follow them when fields change.
 */
#include "Core/Mail/MailTypes.h"

#include <QCoreApplication>

namespace Corvelle {

bool MailAccountInfo::isGmail() const
{
    // One matching folder settles it. The slash is part of the test, so a lone "[Gmail]" entry
    // does not count, nor does a prefix deeper in the path.
    for (const QString& path : mailboxes) {
        if (path.startsWith(QLatin1String("[Gmail]/")) || path.startsWith(QLatin1String("[Google Mail]/")))
            return true;
    }
    return false;
}

size_t qHash(const MailAccountInfo& account, size_t seed)
{
    // Covers the same fields as the defaulted equality, so equal accounts hash alike. The folder
    // list counts in its order, as it does in the comparison.
    return qHashMulti(seed, account.name, account.type, account.isEnabled, account.mailboxes);
}

size_t qHash(const MailMessageSnapshot& m, size_t seed)
{
    // All ten fields take part, as in the defaulted equality, so two readings of one message with
    // bodies cut at different lengths are different keys.
    return qHashMulti(seed, m.messageID, m.subject, m.sender, m.accountName, m.mailboxName, m.body,
                      m.bodyWasTruncated, m.selectedCount, m.replyTo, m.mailID);
}

QString MailError::description() const
{
    // With no default branch, a compiler can warn when a new case has no sentence.
    switch (m_case) {
    case Case::forbiddenDestination:
        // The French text is also the translation key, so rewording it detaches existing
        // translations. `%1` is filled after the look-up because the key must stay constant.
        return QCoreApplication::translate("MailError",
                                           "Le déplacement automatique vers « %1 » est interdit.")
            .arg(m_text);
    case Case::unreliableSource:
        return QCoreApplication::translate(
                   "MailError", "Ce message est dans « %1 ». Sortez-le d'abord de ce dossier à la main : un "
                                "déplacement depuis la Corbeille ou les Indésirables n'est pas fiable.")
            .arg(m_text);
    case Case::noReplyAddress:
        return QCoreApplication::translate(
                   "MailError",
                   "« %1 » est une adresse automatique sans réponse. Aucun brouillon créé : utilisez "
                   "le canal de contact indiqué dans le message.")
            .arg(m_text);
    case Case::mailboxNotFound:
        return QCoreApplication::translate("MailError", "Dossier « %1 » introuvable dans ce compte.")
            .arg(m_text);
    case Case::script:
        // Both values go through one `arg` call, which replaces the markers in a single pass. With
        // chained calls, a "%2" inside the first value would be replaced too. Code -1 with message
        // "x" gives "Erreur Mail (-1) : x".
        return QCoreApplication::translate("MailError", "Erreur Mail (%1) : %2")
            .arg(QString::number(m_code), m_text);
    case Case::automationDenied:
        return QCoreApplication::translate("MailError",
                                           "Brivane n'est pas autorisé à piloter Mail. Réglages Système › "
                                           "Confidentialité et sécurité › Automatisation.");
    case Case::mailNotRunning:
        return QCoreApplication::translate("MailError", "Mail n'est pas ouvert.");
    case Case::noSelection:
        return QCoreApplication::translate("MailError", "Aucun message n'est sélectionné dans Mail.");
    case Case::multipleSelection:
        return QCoreApplication::translate("MailError",
                                           "Plusieurs messages sont sélectionnés. Sélectionnez-en un seul.");
    case Case::messageNotFound:
        return QCoreApplication::translate(
            "MailError", "Le message n'est plus dans le dossier où il a été lu. Opération annulée.");
    case Case::crossAccount:
        return QCoreApplication::translate(
            "MailError",
            "Le dossier de destination n'appartient pas au compte du message. Opération annulée.");
    case Case::moveNotConfirmed:
        return QCoreApplication::translate(
            "MailError", "Mail a accepté l'ordre, mais le message n'a pas été retrouvé dans le "
                         "dossier de destination. Vérifiez à la main.");
    case Case::ambiguousMessage:
        return QCoreApplication::translate(
            "MailError", "Plusieurs messages de ce dossier portent le même Message-ID : impossible de savoir "
                         "lequel est visé. Rien n'a été fait ; agissez à la main dans Mail.");
    }
    // Reached just for a value outside the enumeration, since each case above returns.
    return {};
}

QString CleanupError::description() const
{
    // Neither case has a payload, so the translated sentence is returned unchanged.
    switch (m_case) {
    case Case::unreadableScan:
        return QCoreApplication::translate("CleanupError",
                                           "Mail a renvoyé une liste de messages illisible. Réessayez.");
    case Case::mailboxChanged:
        return QCoreApplication::translate(
            "CleanupError", "Le dossier a changé pendant l'analyse (nouveau message ?). Relancez l'analyse.");
    }
    return {};
}

} // namespace Corvelle
