#pragma once

// Offscreen screenshots of the screens and sheets, written to $CORVELLE_BINARY_DIR/view-renders/ for a
// person to look at, in the appearance the theme is set to.

#include "Features/Shared/MenuStyle.h"
#include "Features/Shared/Theme.h"
#include "support/HangBound.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace ViewRenders {

#ifndef VIEW_RENDERS_OWN_LOOK
// Screens are shown in the look the application installs when it starts (its menus, combo lists and
// font), so that their tests and renders see what a user sees. A program with a look of its own (the
// Mail extension's panel) defines VIEW_RENDERS_OWN_LOOK before including this file.
inline void useApplicationLook()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        Corvelle::DS::installApplicationStyle();
}
Q_COREAPP_STARTUP_FUNCTION(useApplicationLook)
#endif

// $CORVELLE_BINARY_DIR/view-renders (the working folder's when the variable is unset), created.
inline QString folder()
{
    const QString result =
        qEnvironmentVariable("CORVELLE_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/view-renders");
    QDir().mkpath(result);
    return result;
}

inline void setAppearance(Corvelle::DS::Appearance appearance)
{
    Corvelle::DS::Theme::instance().setSetting(appearance == Corvelle::DS::Appearance::dark
                                                   ? Corvelle::DS::AppearanceSetting::dark
                                                   : Corvelle::DS::AppearanceSetting::light);
}

inline QString appearanceName(Corvelle::DS::Appearance appearance)
{
    return appearance == Corvelle::DS::Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The rows of a render test made in both appearances and both interface languages: the columns
// "appearance" (Corvelle::DS::Appearance) and "language" ("fr", "en").
inline void addAppearanceAndLanguageRows()
{
    QTest::addColumn<Corvelle::DS::Appearance>("appearance");
    QTest::addColumn<QString>("language");
    for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
        for (Corvelle::DS::Appearance appearance :
             {Corvelle::DS::Appearance::light, Corvelle::DS::Appearance::dark})
            QTest::addRow("%s %s", qPrintable(appearanceName(appearance)), qPrintable(language))
                << appearance << language;
    }
}

// Grabs the whole window of `widget` and saves it as <name>-<appearance>.png.
inline QImage save(QWidget* widget, const QString& name)
{
    // A change deep in the tree reaches the window's layout one level per pass of posted layout
    // requests; a single pass would grab a row still sized for its old text.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // A banner or a bar still sliding in is grabbed once in place; an endless animation (a turning
    // activity indicator) is grabbed as it is.
    const auto sliding = [window = widget->window()] {
        for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
                return true;
        }
        return false;
    };
    if (!QTest::qWaitFor([&] { return !sliding(); }, Testing::hangBoundMs))
        qWarning("%s is grabbed while still sliding", qPrintable(name));
    const QImage image = widget->grab().toImage();
    image.save(folder() + QLatin1Char('/') + name + QLatin1Char('-') +
               appearanceName(Corvelle::DS::Theme::instance().appearance()) + QStringLiteral(".png"));
    return image;
}

} // namespace ViewRenders
