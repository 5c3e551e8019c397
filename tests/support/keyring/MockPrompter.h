#pragma once

#include <QByteArray>
#include <QString>
#include <dlfcn.h>
#include <gio/gio.h>

namespace Testing {

// gcr's own stand-in for the desktop's prompter (gnome-keyring shows its prompts through gcr), taken
// from the system's library at run time. It answers the keyring daemon's prompts as told, one answer
// queued per prompt: a password typed and confirmed, or the prompt cancelled, after an optional delay.
// start() routes to it the prompts of a keyring daemon that the bus starts afterwards: only ever used on
// a private session bus before any keyring daemon runs (with-private-keyring.sh's bare mode).
class MockPrompter
{
public:
    MockPrompter() = default;
    ~MockPrompter()
    {
        if (m_stop && m_started)
            m_stop();
        // The library stays loaded: it registered GObject types.
    }
    MockPrompter(const MockPrompter&) = delete;
    MockPrompter& operator=(const MockPrompter&) = delete;

    // Empty when started and routed; otherwise why not.
    QString start()
    {
        void* library = dlopen("libgcr-base-3.so.1", RTLD_NOW | RTLD_NODELETE);
        if (!library)
            return QStringLiteral("gcr's library is not installed: %1").arg(QString::fromUtf8(dlerror()));
        m_start = reinterpret_cast<StartFunction>(dlsym(library, "gcr_mock_prompter_start"));
        m_stop = reinterpret_cast<VoidFunction>(dlsym(library, "gcr_mock_prompter_stop"));
        m_expectPassword =
            reinterpret_cast<PasswordFunction>(dlsym(library, "gcr_mock_prompter_expect_password_ok"));
        m_expectCancel =
            reinterpret_cast<VoidFunction>(dlsym(library, "gcr_mock_prompter_expect_password_cancel"));
        m_setDelay = reinterpret_cast<DelayFunction>(dlsym(library, "gcr_mock_prompter_set_delay_msec"));
        m_isExpecting = reinterpret_cast<BoolFunction>(dlsym(library, "gcr_mock_prompter_is_expecting"));
        if (!m_start || !m_stop || !m_expectPassword || !m_expectCancel || !m_setDelay || !m_isExpecting)
            return QStringLiteral("gcr's library has no mock prompter");
        const QByteArray busName(m_start());
        m_started = true;

        // gnome-keyring's daemon prompts through the prompter its environment names.
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        GVariant* reply = nullptr;
        if (bus) {
            GVariantBuilder environment;
            g_variant_builder_init(&environment, G_VARIANT_TYPE("a{ss}"));
            g_variant_builder_add(&environment, "{ss}", "GNOME_KEYRING_TEST_PROMPTER", busName.constData());
            reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "UpdateActivationEnvironment",
                                                g_variant_new("(a{ss})", &environment), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            g_object_unref(bus);
        }
        if (!reply) {
            const QString why = QString::fromUtf8(error ? error->message : "no session bus");
            g_clear_error(&error);
            return why;
        }
        g_variant_unref(reply);
        return {};
    }

    // The next prompt: the user types `password` and confirms.
    void answerPassword(const char* password) const { m_expectPassword(password, nullptr); }
    // The next prompt: the user cancels it.
    void cancel() const { m_expectCancel(); }
    // Every answer comes `milliseconds` after its prompt showed.
    void setDelay(unsigned milliseconds) const { m_setDelay(milliseconds); }
    // Whether an answer queued still waits for its prompt.
    bool expecting() const { return m_isExpecting(); }

private:
    using StartFunction = const char* (*)();
    using VoidFunction = void (*)();
    using PasswordFunction = void (*)(const char* password, const char* firstProperty, ...);
    using DelayFunction = void (*)(unsigned milliseconds);
    using BoolFunction = gboolean (*)();

    StartFunction m_start = nullptr;
    VoidFunction m_stop = nullptr;
    PasswordFunction m_expectPassword = nullptr;
    VoidFunction m_expectCancel = nullptr;
    DelayFunction m_setDelay = nullptr;
    BoolFunction m_isExpecting = nullptr;
    bool m_started = false;
};

} // namespace Testing
