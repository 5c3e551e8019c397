#include "Core/Security/KeychainService.h"

#include "Core/Security/KeychainSchema.h"

#include <QCoreApplication>
#include <QScopeGuard>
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

// Takes the GError (freed, and the caller's pointer cleared so that a later call can report into it
// again) and turns it into the keychain's numbering.
KeychainError toKeychainError(GError*& error)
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
    g_clear_error(&error);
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
    explicit Cancellation(const std::stop_token& stop) : m_cancellable(g_cancellable_new())
    {
        m_callback.emplace(stop, [c = m_cancellable] { g_cancellable_cancel(c); });
    }
    ~Cancellation()
    {
        // The callback goes first: its removal waits for a stop being requested on another thread
        // right now, which must still find the cancellable alive.
        m_callback.reset();
        g_object_unref(m_cancellable);
    }
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    GCancellable* get() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::optional<std::stop_callback<std::function<void()>>> m_callback;
};

// A connection of this call's own, never the process-wide one: a connection that saw its call time
// out or its service go away keeps the name of the owner it last reached, and every later call would
// fail on it although the service starts again on demand.
SecretService* connectService(GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
    if (error) {
        if (service)
            g_object_unref(service);
        throw toKeychainError(error);
    }
    return service;
}

// What the service's prompt answered, filled on this thread's own main context.
struct PromptAnswer
{
    bool completed = false;
    bool dismissed = false;
};

void onPromptCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data)
{
    auto* answer = static_cast<PromptAnswer*>(data);
    gboolean dismissed = FALSE;
    GVariant* result = nullptr;
    g_variant_get(parameters, "(bv)", &dismissed, &result);
    if (result)
        g_variant_unref(result);
    answer->completed = true;
    answer->dismissed = dismissed;
}

// Run on the thread that stops the call: the waiting thread's loop turns and sees the stop.
void wakeUp(GCancellable*, gpointer context)
{
    g_main_context_wakeup(static_cast<GMainContext*>(context));
}

// Shows the service's prompt at `prompt` (its own window: a password to unlock a keyring, or one to
// create it) and waits on the user's answer on this thread.
//
// The prompt is driven here on the bus rather than through libsecret, whose cancellation of a prompt
// under way returns its task twice (a GLib assertion): a stop sends the service "Dismiss" and throws
// KeychainError::userCanceled at once, whatever the service or its prompter do next. The worker is
// told first that the call now waits on the user, so that a prompt left unanswered is reported as such.
PromptAnswer runPrompt(SecretService* service, const QByteArray& prompt, GCancellable* cancellable)
{
    GDBusProxy* proxy = G_DBUS_PROXY(service);
    GDBusConnection* connection = g_dbus_proxy_get_connection(proxy);
    const gchar* name = g_dbus_proxy_get_name(proxy);
    noteUnlockPrompt();
    // The answer comes as a signal, delivered on a main context of this call's own.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    PromptAnswer answer;
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection, name, "org.freedesktop.Secret.Prompt", "Completed", prompt.constData(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onPromptCompleted, &answer, nullptr);
    // A handler rather than a cancellable source: GLib's source, cancelled on one thread while
    // released on another, is sometimes never freed. Disconnecting waits for a handler under way.
    const gulong stopped = g_cancellable_connect(cancellable, G_CALLBACK(wakeUp), context, nullptr);
    const auto cleanUp = qScopeGuard([&] {
        g_cancellable_disconnect(cancellable, stopped);
        g_dbus_connection_signal_unsubscribe(connection, subscription);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    });

    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, name, prompt.constData(), "org.freedesktop.Secret.Prompt", "Prompt",
        g_variant_new("(s)", ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
    if (!reply)
        throw toKeychainError(error);
    g_variant_unref(reply);
    while (!answer.completed && !g_cancellable_is_cancelled(cancellable))
        g_main_context_iteration(context, TRUE);
    if (!answer.completed) {
        // Stopped: the prompt goes away without this thread waiting for the service's reply.
        g_dbus_connection_call(connection, name, prompt.constData(), "org.freedesktop.Secret.Prompt",
                               "Dismiss", nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                               nullptr, nullptr);
        throw KeychainError(KeychainError::userCanceled);
    }
    return answer;
}

// Whether the prompt path of a reply names a prompt: "/" when the service needs none.
bool isPrompt(const QByteArray& path)
{
    return !path.isEmpty() && path != "/";
}

// Asks the service to unlock `object` (an item or a collection) through its own prompt. A prompt
// dismissed (or one the service cannot show) leaves it locked.
void unlock(SecretService* service, gpointer object, GCancellable* cancellable)
{
    GDBusProxy* proxy = G_DBUS_PROXY(service);
    const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(object));
    GError* error = nullptr;
    const gchar* paths[] = {path, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", "Unlock", g_variant_new("(^ao)", paths), G_VARIANT_TYPE("(aoo)"),
        G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
    if (!reply)
        throw toKeychainError(error);
    GVariant* unlocked = nullptr;
    const gchar* promptPath = nullptr;
    g_variant_get(reply, "(@ao&o)", &unlocked, &promptPath);
    const bool done = g_variant_n_children(unlocked) > 0;
    g_variant_unref(unlocked);
    const QByteArray prompt(promptPath);
    g_variant_unref(reply);
    if (done)
        return;
    if (!isPrompt(prompt) || runPrompt(service, prompt, cancellable).dismissed)
        throw KeychainError(KeychainError::interactionNotAllowed);
}

// Asks the service to create the default collection, as a store into the default alias does on a
// desktop that has none yet (a new account, a bare window manager): the service asks the user for the
// new keyring's password in its own prompt. A prompt dismissed is a cancelled request; a service that
// refuses leaves the user to make one (noDefaultKeychain).
void createDefaultCollection(SecretService* service, GCancellable* cancellable)
{
    GDBusProxy* proxy = G_DBUS_PROXY(service);
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    // The name desktop keyrings give the collection they create for the default alias; other
    // applications' items go there too, so it carries no name of this one.
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string("Default keyring"));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", "CreateCollection",
        g_variant_new("(a{sv}s)", &properties, SECRET_COLLECTION_DEFAULT), G_VARIANT_TYPE("(oo)"),
        G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
    if (!reply) {
        // An answer of the service itself is a refusal; a service that went away or a stop is not.
        const bool gone = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                          g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        if (!g_dbus_error_is_remote_error(error) || gone)
            throw toKeychainError(error);
        KeychainError refused(KeychainError::noDefaultKeychain, QString::fromUtf8(error->message));
        g_error_free(error);
        throw refused;
    }
    const gchar* promptPath = nullptr;
    g_variant_get(reply, "(&o&o)", nullptr, &promptPath);
    const QByteArray prompt(promptPath);
    g_variant_unref(reply);
    if (isPrompt(prompt) && runPrompt(service, prompt, cancellable).dismissed)
        throw KeychainError::keyringCreationCanceled();
}

// The collection of the default alias, or none when there is none.
SecretCollection* collectionOfDefaultAlias(SecretService* service, GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error);
    if (error) {
        if (collection)
            g_object_unref(collection);
        // The alias names a collection that is not there, or the service knows no aliases: none.
        if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
            g_clear_error(&error);
            return nullptr;
        }
        throw toKeychainError(error);
    }
    return collection;
}

// The user's default collection, unlocked; where there is none yet, the service is asked to create it,
// and names it by the alias once made.
SecretCollection* defaultCollection(SecretService* service, GCancellable* cancellable)
{
    SecretCollection* collection = collectionOfDefaultAlias(service, cancellable);
    if (!collection) {
        createDefaultCollection(service, cancellable);
        collection = collectionOfDefaultAlias(service, cancellable);
        if (!collection)
            throw KeychainError(KeychainError::noDefaultKeychain);
    }
    if (secret_collection_get_locked(collection)) {
        try {
            unlock(service, collection, cancellable);
        } catch (...) {
            g_object_unref(collection);
            throw;
        }
    }
    return collection;
}

// Releases a GObject at the end of a scope.
struct Unref
{
    gpointer object;
    ~Unref()
    {
        if (object)
            g_object_unref(object);
    }
};

// The items of the search, released at the end of a scope.
struct Items
{
    GList* list = nullptr;
    ~Items() { g_list_free_full(list, g_object_unref); }
};

// The opening of every call: a connection of the call's own, stopped with `stop`, and the items of the
// account (none is no error).
//
// The search is by attributes alone. Not by the schema's name as well: a keyring that is locked since
// its service started knows its items' other attributes only, and a search by name would find nothing
// there, reading a locked keyring as one without the key. Locked items are found too, and unlocked by
// the caller: a locked keyring is never read as one without the key.
class AccountSearch
{
public:
    AccountSearch(const QString& service, const QString& account, SecretSearchFlags flags,
                  const std::stop_token& stop)
        : m_cancellation(stop), m_service{connectService(m_cancellation.get())},
          m_attributes(service, account)
    {
        GError* error = nullptr;
        m_items.list = secret_service_search_sync(this->service(), nullptr, m_attributes.table, flags,
                                                  cancellable(), &error);
        if (error) {
            KeychainError failure = toKeychainError(error);
            if (failure.status() != KeychainError::itemNotFound)
                throw failure;
        }
    }

    GCancellable* cancellable() const { return m_cancellation.get(); }
    SecretService* service() const { return static_cast<SecretService*>(m_service.object); }
    GHashTable* attributes() const { return m_attributes.table; }
    // The first item found, or none.
    SecretItem* item() const { return m_items.list ? SECRET_ITEM(m_items.list->data) : nullptr; }
    GList* items() const { return m_items.list; }

private:
    Cancellation m_cancellation;
    Unref m_service;
    Attributes m_attributes;
    Items m_items;
};

} // namespace

KeychainError::KeychainError(qint32 status, QString systemMessage)
    : m_status(status), m_systemMessage(std::move(systemMessage))
{
}

KeychainError KeychainError::keyringCreationCanceled()
{
    KeychainError error(userCanceled);
    error.m_keyringCreation = true;
    return error;
}

QString KeychainError::cause() const
{
    if (m_status == userCanceled && m_keyringCreation)
        return QCoreApplication::translate("KeychainError",
                                           "la création du nouveau trousseau a été annulée. Réessayez et "
                                           "choisissez son mot de passe quand il le demande.");
    switch (m_status) {
    case notAvailable:
        return QCoreApplication::translate(
            "KeychainError",
            "aucun service de mots de passe ne fonctionne dans cette session. Ouvrez une session de bureau "
            "ou démarrez le service des mots de passe de votre bureau, puis réessayez.");
    case interactionNotAllowed:
        return QCoreApplication::translate(
            "KeychainError",
            "il est verrouillé. Déverrouillez-le (souvent avec le mot de passe de votre session), puis "
            "réessayez.");
    case userCanceled:
        return QCoreApplication::translate(
            "KeychainError",
            "la demande a été annulée. Réessayez et déverrouillez le trousseau quand il le demande.");
    case noDefaultKeychain:
        return QCoreApplication::translate("KeychainError",
                                           "aucune collection par défaut où ranger la clé. Créez-en une ou "
                                           "choisissez-en une par défaut dans le "
                                           "gestionnaire de mots de passe de votre bureau, puis réessayez.");
    case timedOut:
        return QCoreApplication::translate(
            "KeychainError",
            "pas de réponse dans le temps imparti. Vérifiez qu'aucune demande du trousseau n'attend dans une "
            "autre fenêtre, puis réessayez.");
    case unlockUnanswered:
        return QCoreApplication::translate("KeychainError",
                                           "il est verrouillé et sa demande de déverrouillage est restée "
                                           "sans réponse. Réessayez, puis déverrouillez-le dans "
                                           "la fenêtre qui s'ouvre.");
    case duplicateItem:
        return QCoreApplication::translate("KeychainError", "un élément identique existe déjà.");
    case internalComponent:
        return QCoreApplication::translate("KeychainError",
                                           "le service des mots de passe a signalé une erreur.");
    default:
        break;
    }
    return QCoreApplication::translate("KeychainError", "code %1").arg(m_status);
}

QString KeychainError::description() const
{
    return QCoreApplication::translate("KeychainError", "Erreur du trousseau : %1").arg(cause());
}

QString KeychainService::defaultServiceName()
{
    return QStringLiteral("com.lumeroc.Corvelle.apikeys");
}

KeychainService::KeychainService(QString service) : m_service(std::move(service)) {}

std::optional<QString> KeychainService::read(const QString& account, std::stop_token stop)
{
    const AccountSearch search(m_service, account, SECRET_SEARCH_NONE, stop);
    SecretItem* item = search.item();
    if (!item)
        return std::nullopt;
    if (secret_item_get_locked(item))
        unlock(search.service(), item, search.cancellable());
    GError* error = nullptr;
    secret_item_load_secret_sync(item, search.cancellable(), &error);
    if (error)
        throw toKeychainError(error);
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        throw KeychainError(KeychainError::interactionNotAllowed);
    std::optional<QString> result;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes, static_cast<qsizetype>(length)));
    // Bytes that are not UTF-8 text read as if nothing were stored.
    if (!decoder.hasError())
        result = std::move(text);
    secret_value_unref(value);
    return result;
}

void KeychainService::save(const QString& secret, const QString& account, std::stop_token stop)
{
    const QByteArray bytes = secret.toUtf8();
    const AccountSearch search(m_service, account, SECRET_SEARCH_NONE, stop);
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    const auto release = qScopeGuard([value] { secret_value_unref(value); });
    GError* error = nullptr;
    if (SecretItem* item = search.item()) {
        // Only the secret changes: the item keeps its label and other attributes.
        if (secret_item_get_locked(item))
            unlock(search.service(), item, search.cancellable());
        secret_item_set_secret_sync(item, value, search.cancellable(), &error);
        if (error)
            throw toKeychainError(error);
        return;
    }

    // A new item goes to the default collection, made first where there is none yet.
    const Unref collection{defaultCollection(search.service(), search.cancellable())};
    SecretItem* created = secret_item_create_sync(
        static_cast<SecretCollection*>(collection.object), keychainSchema(), search.attributes(),
        "Brivane – clé API", value, SECRET_ITEM_CREATE_NONE, search.cancellable(), &error);
    const Unref createdRef{created};
    if (error)
        throw toKeychainError(error);
}

void KeychainService::remove(const QString& account, std::stop_token stop)
{
    const AccountSearch search(m_service, account, SECRET_SEARCH_ALL, stop);
    for (GList* it = search.items(); it; it = it->next) {
        // A locked item is unlocked first: a deletion that skipped it would leave the key in place.
        SecretItem* item = SECRET_ITEM(it->data);
        if (secret_item_get_locked(item))
            unlock(search.service(), item, search.cancellable());
        GError* error = nullptr;
        secret_item_delete_sync(item, search.cancellable(), &error);
        if (error) {
            KeychainError failure = toKeychainError(error);
            if (failure.status() != KeychainError::itemNotFound)
                throw failure;
        }
    }
}

} // namespace Corvelle
