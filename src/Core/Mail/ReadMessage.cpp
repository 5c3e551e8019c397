#include "Core/Mail/ReadMessage.h"

#include <QCryptographicHash>

namespace Corvelle {

QString ReadMessage::identity() const
{
    // Without a Message-ID, Mail's numeric id stands in its place; the account and folder stay in front.
    const QString key = messageID.isEmpty() ? QStringLiteral("id-") + QString::number(mailID) : messageID;
    return QStringLiteral("mail:") + account + QLatin1Char('|') + mailbox + QLatin1Char('|') + key;
}

QString ReadMessage::contentHash() const
{
    const QChar us(0x1F);
    const QString joined = sender + us + replyTo + us + subject + us + body;
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace Corvelle
