#pragma once

#include "Features/Shared/Palette.h"

#include <QObject>
#include <QPalette>

namespace Corvelle::DS {

// What the user chose; "automatic" follows the desktop.
enum class AppearanceSetting
{
    automatic,
    light,
    dark
};

// Resolves the appearance and applies it to the whole application: a QPalette built from the tokens
// is installed and every widget is repainted, so controls that read tokens when they paint switch at
// once. Lives on the GUI thread; create it once, after the QApplication, before the first window.
class Theme : public QObject
{
    Q_OBJECT
public:
    // The process-wide theme (created on first use, owned by the application object when one exists).
    static Theme& instance();

    static Appearance resolve(AppearanceSetting setting, Appearance system);
    // A QPalette whose roles come from the tokens of one appearance.
    static QPalette paletteFor(Appearance appearance);

    // The appearance every window is drawn in: the setting resolved against the desktop's.
    Appearance appearance() const { return m_appearance; }
    AppearanceSetting setting() const { return m_setting; }
    void setSetting(AppearanceSetting setting);
    // Overrides the detected desktop appearance (tests, or a platform hook that knows better). The
    // detected one is the desktop's appearance as far as Qt 6.4 can tell: a dark GTK theme name, or a
    // platform palette whose window is darker than its text, captured before this theme replaced it.
    void setSystemAppearance(Appearance system);

    // The desktop's wish for less motion, which the application applies at start and at each change
    // (Startup::followDesktopMotion). Two things follow it: a button's hover, which then changes at
    // once, and the assistant's draft, then shown whole at once. Activity indicators keep turning and
    // the bars and banners still slide.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

Q_SIGNALS:
    void appearanceChanged(Corvelle::DS::Appearance appearance);
    void reduceMotionChanged(bool on);

private:
    explicit Theme(QObject* parent);
    void apply();
    static Appearance detectSystemAppearance();

    AppearanceSetting m_setting = AppearanceSetting::automatic;
    Appearance m_system = Appearance::light;
    Appearance m_appearance = Appearance::light;
    bool m_reduceMotion = false;
};

} // namespace Corvelle::DS
