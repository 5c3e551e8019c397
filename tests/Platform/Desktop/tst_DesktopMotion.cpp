/*
 * Checks that a change of the desktop's animation switch reaches a callback and the theme. Each
 * test writes the real GSettings key and watches the inverted value arrive: animations on means
 * reduce is false. The first value is expected at once, later ones through the event loop.
 */
#include "App/Startup.h"
#include "Features/Shared/Theme.h"
#include "Platform/Desktop/DesktopMotion.h"

#include <QApplication>
#include <QTest>
#include <gio/gio.h>
#include <memory>

using namespace Corvelle;

namespace {

// The desktop's own switch, written as the desktop's settings panel writes it.
void setDesktopAnimations(bool enabled)
{
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", enabled);
    // Writes are queued, so this blocks until they have reached the settings backend.
    g_settings_sync();
    g_object_unref(settings);
}

} // namespace

class DesktopMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setDesktopAnimations(true); }

    void follow_appliesTheDesktopsWishNowAndAtEachChange_untilItsOwnerGoes()
    {
        QList<bool> applied;
        auto owner = std::make_unique<QObject>();
        Platform::DesktopMotion::follow(owner.get(), [&](bool reduce) { applied.append(reduce); });
        QCOMPARE(applied, QList<bool>{false});

        setDesktopAnimations(false);
        QTRY_COMPARE(applied, (QList<bool>{false, true}));
        setDesktopAnimations(true);
        QTRY_COMPARE(applied, (QList<bool>{false, true, false}));

        owner.reset();
        setDesktopAnimations(false);
        // The absence of a call cannot be polled for, so the test gives a late one 50 ms to
        // arrive.
        QTest::qWait(50);
        QCOMPARE(applied, (QList<bool>{false, true, false}));
    }

    void followDesktopMotion_switchesTheThemesReduceMotion()
    {
        setDesktopAnimations(false);
        QObject owner;
        Startup::followDesktopMotion(&owner);
        QVERIFY(DS::Theme::instance().reduceMotion());

        setDesktopAnimations(true);
        QTRY_VERIFY(!DS::Theme::instance().reduceMotion());
    }
};

QTEST_MAIN(DesktopMotionTest)
#include "tst_DesktopMotion.moc"
