/*
 * Gives the clean-up value types their hash, their fixed display order and their names, and makes
 * the ready-made tasks that trash hooks return.
 */
#include "Core/Mail/CleanupTypes.h"

#include <QCoreApplication>

namespace Corvelle {

// Combines the same seven fields that the defaulted operator== compares, so equal messages hash
// alike; a field hashed here but not compared there would break that.
size_t qHash(const MailboxMessage& m, size_t seed) noexcept
{
    return qHashMulti(seed, m.id, m.sender, m.subject, m.sizeBytes, m.ageDays, m.isFlagged, m.duplicateKey);
}

namespace CleanupKinds {

const QList<CleanupKind>& allCases()
{
    // Built once, on the first call, so the returned reference stays valid; the order is written
    // by hand and must follow the enum.
    static const QList<CleanupKind> cases{CleanupKind::promotions, CleanupKind::notifications,
                                          CleanupKind::heavy, CleanupKind::duplicates, CleanupKind::old};
    return cases;
}

QString rawValue(CleanupKind kind)
{
    switch (kind) {
    case CleanupKind::promotions:
        return QStringLiteral("promotions");
    case CleanupKind::notifications:
        return QStringLiteral("notifications");
    case CleanupKind::heavy:
        return QStringLiteral("heavy");
    case CleanupKind::duplicates:
        return QStringLiteral("duplicates");
    case CleanupKind::old:
        return QStringLiteral("old");
    }
    // Reached only by a value outside the enumerators, which gives an empty string.
    return {};
}

QString title(CleanupKind kind)
{
    switch (kind) {
    case CleanupKind::promotions:
        // The French text is itself the lookup key, and is what shows when no translation is
        // found.
        return QCoreApplication::translate("CleanupKind", "Publicités et lettres d'information");
    case CleanupKind::notifications:
        return QCoreApplication::translate("CleanupKind", "Notifications automatiques");
    case CleanupKind::heavy:
        return QCoreApplication::translate("CleanupKind", "Messages lourds");
    case CleanupKind::duplicates:
        return QCoreApplication::translate("CleanupKind", "Doublons");
    case CleanupKind::old:
        return QCoreApplication::translate("CleanupKind", "Anciens messages");
    }
    return {};
}

} // namespace CleanupKinds

namespace TrashHooks {

// `value` is taken by copy into the coroutine's frame, so the task never refers back to the
// caller's variable.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

QCoro::Task<void> done()
{
    co_return;
}

} // namespace TrashHooks

} // namespace Corvelle
