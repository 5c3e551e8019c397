#include "Core/Security/KeychainService.h"

#include "Core/Security/KeychainSchema.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace Corvelle {

const SecretSchema* keychainSchema()
{
    static const SecretSchema s = {
        "com.lumeroc.Corvelle.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &s;
}

namespace {

// Owns a GError and turns it into the keychain's numbering.
KeychainError toKeychainError(GError* error)
{
    qint32 status = KeychainError::internalComponent;
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            status = KeychainError::interactionNotAllowed;
            break;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            status = KeychainError::itemNotFound;
            break;
        case SECRET_ERROR_ALREADY_EXISTS:
            status = KeychainError::duplicateItem;
            break;
        default:
            break;
        }
    } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) {
        status = KeychainError::userCanceled;
    } else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) {
        // No session bus, no Secret Service on it, or the service went away.
        status = KeychainError::notAvailable;
    }
    KeychainError result(status, QString::fromUtf8(error->message));
    g_error_free(error);
    return result;
}

struct Attributes
{
    explicit Attributes(const QString& service, const QString& account)
        : serviceBytes(service.toUtf8()), accountBytes(account.toUtf8())
    {
        table = secret_attributes_build(keychainSchema(), "service", serviceBytes.constData(), "account",
                                        accountBytes.constData(), nullptr);
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    QByteArray serviceBytes;
    QByteArray accountBytes;
    GHashTable* table = nullptr;
};

SecretService* connectService()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error) {
        if (service)
            g_object_unref(service);
        throw toKeychainError(error);
    }
    return service;
}

} // namespace

KeychainError::KeychainError(qint32 status, QString systemMessage)
    : m_status(status), m_systemMessage(std::move(systemMessage))
{
}

QString KeychainError::description() const
{
    if (m_systemMessage.isEmpty())
        return QCoreApplication::translate("KeychainError", "Erreur du trousseau : code %1").arg(m_status);
    return QCoreApplication::translate("KeychainError", "Erreur du trousseau : %1").arg(m_systemMessage);
}

QString KeychainService::defaultServiceName()
{
    return QStringLiteral("com.lumeroc.Corvelle.apikeys");
}

KeychainService::KeychainService(QString service) : m_service(std::move(service)) {}

std::optional<QString> KeychainService::read(const QString& account)
{
    SecretService* service = connectService();
    const Attributes attributes(m_service, account);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        service, keychainSchema(), attributes.table,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    g_object_unref(service);
    if (error) {
        KeychainError failure = toKeychainError(error);
        if (failure.status() == KeychainError::itemNotFound)
            return std::nullopt;
        throw failure;
    }
    if (!items)
        return std::nullopt;

    std::optional<QString> result;
    SecretItem* item = SECRET_ITEM(items->data);
    SecretValue* value = secret_item_get_secret(item);
    if (value) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(QByteArrayView(bytes, static_cast<qsizetype>(length)));
        // Bytes that are not UTF-8 text read as if nothing were stored.
        if (!decoder.hasError())
            result = std::move(text);
        secret_value_unref(value);
    } else if (secret_item_get_locked(item)) {
        g_list_free_full(items, g_object_unref);
        throw KeychainError(KeychainError::interactionNotAllowed);
    }
    g_list_free_full(items, g_object_unref);
    return result;
}

void KeychainService::save(const QString& secret, const QString& account)
{
    const QByteArray bytes = secret.toUtf8();
    SecretService* service = connectService();
    const Attributes attributes(m_service, account);
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");

    GError* error = nullptr;
    GList* items = secret_service_search_sync(service, keychainSchema(), attributes.table,
                                              SECRET_SEARCH_UNLOCK, nullptr, &error);
    if (!error && items) {
        // Only the secret changes: the item keeps its label and other attributes.
        secret_item_set_secret_sync(SECRET_ITEM(items->data), value, nullptr, &error);
    } else if (!error || (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)) {
        g_clear_error(&error);
        secret_service_store_sync(service, keychainSchema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                  "Brivane – clé API", value, nullptr, &error);
    }
    g_list_free_full(items, g_object_unref);
    secret_value_unref(value);
    g_object_unref(service);
    if (error)
        throw toKeychainError(error);
}

void KeychainService::remove(const QString& account)
{
    SecretService* service = connectService();
    const Attributes attributes(m_service, account);
    GError* error = nullptr;
    secret_service_clear_sync(service, keychainSchema(), attributes.table, nullptr, &error);
    g_object_unref(service);
    if (error) {
        KeychainError failure = toKeychainError(error);
        if (failure.status() != KeychainError::itemNotFound)
            throw failure;
    }
}

} // namespace Corvelle
