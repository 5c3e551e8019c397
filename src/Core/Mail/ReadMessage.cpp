#include "Core/Mail/ReadMessage.h"

#include <QCryptographicHash>
#include <openssl/evp.h>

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
    const QByteArray joined = (sender + us + replyTo + us + subject + us + body).toUtf8();
    // Every message of a read is hashed on the GUI thread when the read is merged: OpenSSL's digest
    // uses the processor's SHA instructions and runs several times faster than QCryptographicHash.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(joined.constData(), size_t(joined.size()), digest, &length, EVP_sha256(), nullptr) == 1)
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha256).toHex());
}

} // namespace Corvelle
