#pragma once

#include <QByteArray>
#include <QString>
#include <gio/gio.h>

namespace Testing {

// Takes a bus name (by default the Secret Service's) on a connection of its own and never answers a
// call made to it, as a hung keyring daemon does; with the desktop prompter's name, a keyring's unlock
// prompt is never answered. Given an `answer`, it answers the calls that function does (a reply or an
// error message for the call; none leaves the call unanswered), on GDBus's worker thread. Only ever
// used on a private session bus (with-private-keyring.sh).
class SilentSecretService
{
public:
    using Answer = GDBusMessage* (*)(GDBusMessage* call);

    explicit SilentSecretService(QByteArray busName = "org.freedesktop.secrets", Answer answer = nullptr)
        : m_busName(std::move(busName)), m_answer(answer)
    {
    }
    ~SilentSecretService() { stop(); }

    // Leaves the bus, and the name with it.
    void stop()
    {
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
            m_connection = nullptr;
        }
    }
    SilentSecretService(const SilentSecretService&) = delete;
    SilentSecretService& operator=(const SilentSecretService&) = delete;

    // Empty when the name is taken; otherwise why not.
    QString start()
    {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address) {
            m_connection = g_dbus_connection_new_for_address_sync(
                address,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            g_free(address);
        }
        if (!m_connection)
            return failure(error);
        g_dbus_connection_add_filter(m_connection, takeCalls, this, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", m_busName.constData(), 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!reply)
            return failure(error);
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1
                   ? QString()
                   : QStringLiteral("the name %1 is owned by another").arg(QString::fromUtf8(m_busName));
    }

private:
    // Every call coming in is taken from the connection's own dispatch, answered when the answer
    // function says so; replies to our own calls pass.
    static GDBusMessage* takeCalls(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                   gpointer self)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            if (const Answer answer = static_cast<SilentSecretService*>(self)->m_answer) {
                if (GDBusMessage* reply = answer(message)) {
                    g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                                   nullptr);
                    g_object_unref(reply);
                }
            }
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }
    static QString failure(GError* error)
    {
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("no session bus");
        g_clear_error(&error);
        return text;
    }

    QByteArray m_busName;
    Answer m_answer;
    GDBusConnection* m_connection = nullptr;
};

} // namespace Testing
