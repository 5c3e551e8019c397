/*
 * Reports the desktop's animation switch, inverted, as a wish for reduced motion. When the setting
 * can't be found, follow() answers false once and creates nothing. Otherwise it creates a follower
 * that listens for changes of the key and passes each new value to the same callback, until its
 * parent, the owner, destroys it.
 */
#include "Platform/Desktop/DesktopMotion.h"

#include <gio/gio.h>

namespace Corvelle::Platform {

namespace {
constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

// The desktop's interface settings when they hold the animation switch; null otherwise. Looking the
// schema up first keeps GSettings from aborting on a schema that is not installed.
GSettings* interfaceSettings()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, interfaceSchema, TRUE);
    if (!schema)
        return nullptr;
    GSettings* settings = nullptr;
    if (g_settings_schema_has_key(schema, animationsKey))
        settings = g_settings_new_full(schema, nullptr, nullptr);
    // The settings object keeps its own reference to the schema, so the one from the lookup is
    // released on both paths.
    g_settings_schema_unref(schema);
    return settings;
}
} // namespace

void DesktopMotion::follow(QObject* owner, Apply apply)
{
    GSettings* settings = interfaceSettings();
    if (!settings) {
        apply(false);
        return;
    }
    auto* follower = new DesktopMotion(owner, settings, std::move(apply));
    // Must come after the constructor has connected: besides giving the first value, this read is
    // what makes GSettings emit later changes of the key.
    follower->notify();
}

DesktopMotion::DesktopMotion(QObject* owner, GSettings* settings, Apply apply)
    : QObject(owner), m_settings(settings), m_apply(std::move(apply))
{
    const QByteArray signal = QByteArray("changed::") + animationsKey;
    m_handler = g_signal_connect(m_settings, signal.constData(), G_CALLBACK(&DesktopMotion::changed), this);
}

DesktopMotion::~DesktopMotion()
{
    g_signal_handler_disconnect(m_settings, m_handler);
    g_object_unref(m_settings);
}

void DesktopMotion::changed(GSettings*, char*, DesktopMotion* self)
{
    self->notify();
}

void DesktopMotion::notify()
{
    m_apply(!g_settings_get_boolean(m_settings, animationsKey));
}

} // namespace Corvelle::Platform
