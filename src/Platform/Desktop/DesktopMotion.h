#pragma once

#include <QObject>
#include <functional>

using GSettings = struct _GSettings;

namespace Corvelle::Platform {

// The desktop's wish for less motion. GNOME and the GTK desktops keep it as the `enable-animations`
// key of `org.gnome.desktop.interface` (off means: reduce motion), read here through GSettings; a
// desktop without that schema never asks for less motion.
//
// follow() calls `apply` with the current wish at once and again whenever the user changes it (the
// change arrives through the GLib main context that Qt's event loop runs on this platform). Main
// thread only; the follower stops with `owner`.
class DesktopMotion final : public QObject
{
public:
    using Apply = std::function<void(bool reduceMotion)>;

    static void follow(QObject* owner, Apply apply);

    ~DesktopMotion() override;

private:
    DesktopMotion(QObject* owner, GSettings* settings, Apply apply);
    static void changed(GSettings* settings, char* key, DesktopMotion* self);
    void notify();

    GSettings* m_settings;
    unsigned long m_handler = 0;
    Apply m_apply;
};

} // namespace Corvelle::Platform
