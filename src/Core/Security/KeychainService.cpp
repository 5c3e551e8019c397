#include "Core/Security/KeychainService.h"

#include "Core/Security/KeychainSchema.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <functional>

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

// A GCancellable cancelled when `stop` is requested, from whatever thread requests it.
class Cancellation
{
public:
    explicit Cancellation(const std::stop_token& stop)
        : m_cancellable(g_cancellable_new()),
          m_callback(stop, [c = m_cancellable] { g_cancellable_cancel(c); })
    {
    }
    ~Cancellation() { g_object_unref(m_cancellable); }
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    GCancellable* get() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::stop_callback<std::function<void()>> m_callback;
};

SecretService* connectService(GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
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
    switch (m_status) {
    case notAvailable:
        return QCoreApplication::translate(
            "KeychainError",
            "Aucun trousseau n'est disponible : le service des mots de passe du bureau (par exemple GNOME "
            "Trousseau ou KWallet) ne fonctionne pas. Démarrez-le ou ouvrez une session de bureau, puis "
            "réessayez.");
    case interactionNotAllowed:
        return QCoreApplication::translate(
            "KeychainError",
            "Le trousseau est verrouillé. Déverrouillez-le (souvent avec le mot de passe de votre session), "
            "puis réessayez.");
    case userCanceled:
        return QCoreApplication::translate(
            "KeychainError",
            "La demande du trousseau a été annulée. Réessayez et déverrouillez le trousseau quand il le "
            "demande.");
    case noDefaultKeychain:
        return QCoreApplication::translate(
            "KeychainError",
            "Le trousseau n'a pas de trousseau par défaut où ranger la clé. Créez-en un ou choisissez-en un "
            "par défaut (par exemple dans « Mots de passe et clés »), puis réessayez.");
    case timedOut:
        return QCoreApplication::translate(
            "KeychainError",
            "Le trousseau ne répond pas. Vérifiez qu'aucune demande du trousseau n'attend dans une autre "
            "fenêtre, ou redémarrez votre session, puis réessayez.");
    default:
        break;
    }
    return QCoreApplication::translate("KeychainError", "Erreur du trousseau : code %1").arg(m_status);
}

QString KeychainService::defaultServiceName()
{
    return QStringLiteral("com.lumeroc.Corvelle.apikeys");
}

KeychainService::KeychainService(QString service) : m_service(std::move(service)) {}

std::optional<QString> KeychainService::read(const QString& account, std::stop_token stop)
{
    const Cancellation cancellation(stop);
    SecretService* service = connectService(cancellation.get());
    const Attributes attributes(m_service, account);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        service, keychainSchema(), attributes.table,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), cancellation.get(),
        &error);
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

void KeychainService::save(const QString& secret, const QString& account, std::stop_token stop)
{
    const QByteArray bytes = secret.toUtf8();
    const Cancellation cancellation(stop);
    SecretService* service = connectService(cancellation.get());
    const Attributes attributes(m_service, account);
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");

    GError* error = nullptr;
    GList* items = secret_service_search_sync(service, keychainSchema(), attributes.table,
                                              SECRET_SEARCH_UNLOCK, cancellation.get(), &error);
    bool creating = false;
    if (!error && items) {
        // Only the secret changes: the item keeps its label and other attributes.
        secret_item_set_secret_sync(SECRET_ITEM(items->data), value, cancellation.get(), &error);
    } else if (!error || (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)) {
        g_clear_error(&error);
        creating = true;
        secret_service_store_sync(service, keychainSchema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                  "Brivane – clé API", value, cancellation.get(), &error);
    }
    g_list_free_full(items, g_object_unref);
    secret_value_unref(value);
    g_object_unref(service);
    if (!error)
        return;
    // A new item goes to the default collection; when that alias leads nowhere the service answers
    // that the object does not exist.
    if (creating && ((error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT) ||
                     (error->domain == G_DBUS_ERROR && (error->code == G_DBUS_ERROR_UNKNOWN_OBJECT ||
                                                        error->code == G_DBUS_ERROR_UNKNOWN_METHOD)))) {
        KeychainError failure(KeychainError::noDefaultKeychain, QString::fromUtf8(error->message));
        g_error_free(error);
        throw failure;
    }
    throw toKeychainError(error);
}

void KeychainService::remove(const QString& account, std::stop_token stop)
{
    const Cancellation cancellation(stop);
    SecretService* service = connectService(cancellation.get());
    const Attributes attributes(m_service, account);
    GError* error = nullptr;
    secret_service_clear_sync(service, keychainSchema(), attributes.table, cancellation.get(), &error);
    g_object_unref(service);
    if (error) {
        KeychainError failure = toKeychainError(error);
        if (failure.status() != KeychainError::itemNotFound)
            throw failure;
    }
}

} // namespace Corvelle
