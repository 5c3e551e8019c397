#include "Core/Mail/ReadMessage.h"

#include <QCryptographicHash>

namespace Corvelle {

QString ReadMessage::identity() const
{
    if (messageID.isEmpty())
        return QStringLiteral("id-") + QString::number(mailID);
    return QStringLiteral("mail:") + account + QLatin1Char('|') + mailbox + QLatin1Char('|') + messageID;
}

QString ReadMessage::contentHash() const
{
    const QChar us(0x1F);
    const QString joined = sender + us + replyTo + us + subject + us + body;
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace Corvelle
