/*
 * Keeps one light or dark appearance for the whole application, worked out from the user's setting
 * and the desktop's appearance. Changes to either input are stored first and then pass through
 * apply(), which resolves them, installs a fresh palette, asks every widget to repaint and finally
 * signals if the result differs. Reduced motion is a separate flag with its own signal and does
 * not touch the palette.
 */
#include "Features/Shared/Theme.h"

#include <QApplication>
#include <QWidget>

namespace Corvelle::DS {

Theme& Theme::instance()
{
    static Theme* theme = new Theme(QCoreApplication::instance());
    return *theme;
}

// The desktop is examined in the initialiser list because apply() replaces the application
// palette, which detection reads; run later, it would see the theme's own colours.
Theme::Theme(QObject* parent) : QObject(parent), m_system(detectSystemAppearance())
{
    // Set beforehand so that apply() finds no difference and construction emits no signal.
    m_appearance = resolve(m_setting, m_system);
    apply();
}

Appearance Theme::resolve(AppearanceSetting setting, Appearance system)
{
    switch (setting) {
    case AppearanceSetting::light:
        return Appearance::light;
    case AppearanceSetting::dark:
        return Appearance::dark;
    case AppearanceSetting::automatic:
        break;
    }
    // Only the automatic setting gets here: with a dark desktop it gives dark, whereas an explicit
    // light setting stays light.
    return system;
}

Appearance Theme::detectSystemAppearance()
{
    // Qt 6.4 has no colour-scheme hint; a GTK theme name ending in ":dark" or "-dark" is the common
    // desktop signal, and the platform palette (not yet replaced by ours) is the other.
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME").toLower();
    if (gtkTheme.endsWith(QLatin1String(":dark")) || gtkTheme.endsWith(QLatin1String("-dark")))
        return Appearance::dark;
    // The cast is null without a GUI application, where there is no platform palette to compare
    // and the answer falls to light.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette platform = QGuiApplication::palette();
        if (platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness())
            return Appearance::dark;
    }
    return Appearance::light;
}

QPalette Theme::paletteFor(Appearance a)
{
    using Palette::Token;
    // Resolves tokens for the requested appearance, not the current one, so the palette can be
    // built before or without switching.
    auto c = [a](Token t) { return Palette::resolve(t, a); };
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The disabled group differs only in its window, field and button text, which turn
        // tertiary.
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c(Token::textTertiary) : c(Token::text);
        p.setColor(group, QPalette::Window, c(Token::background));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c(Token::background));
        p.setColor(group, QPalette::AlternateBase, c(Token::sidebar));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, c(Token::textTertiary));
        p.setColor(group, QPalette::Button, c(Token::raised));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, c(Token::onAccent));
        p.setColor(group, QPalette::Light, c(Token::raised));
        p.setColor(group, QPalette::Midlight, c(Token::line));
        p.setColor(group, QPalette::Mid, c(Token::lineStrong));
        p.setColor(group, QPalette::Dark, c(Token::lineStrong));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(group, QPalette::Highlight, c(Token::accent));
        p.setColor(group, QPalette::HighlightedText, c(Token::onAccent));
        p.setColor(group, QPalette::Link, c(Token::text));
        p.setColor(group, QPalette::LinkVisited, c(Token::textSecondary));
        p.setColor(group, QPalette::ToolTipBase, c(Token::raised));
        p.setColor(group, QPalette::ToolTipText, c(Token::text));
    }
    return p;
}

void Theme::setSetting(AppearanceSetting setting)
{
    m_setting = setting;
    apply();
}

void Theme::setSystemAppearance(Appearance system)
{
    // Stored even under an explicit setting; it then changes nothing visible until the setting
    // returns to automatic.
    m_system = system;
    apply();
}

void Theme::setReduceMotion(bool on)
{
    // Repeating the current wish is silent, so listeners hear only real changes.
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged(on);
}

void Theme::apply()
{
    const Appearance next = resolve(m_setting, m_system);
    // Compared before the assignment, or the old appearance would be lost and no change ever seen.
    const bool changed = next != m_appearance;
    m_appearance = next;
    // The palette and repaint need a widget application; without one the appearance is still
    // updated and signalled.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(paletteFor(m_appearance));
        // Painters read tokens when they paint: repainting every widget switches every window.
        const QList<QWidget*> widgets = QApplication::allWidgets();
        for (QWidget* w : widgets)
            w->update();
    }
    // Emitted last, so slots that read appearance() or rebuild their own palette, as the text
    // field does, already find the new state. The palette and repaint above happen even when
    // nothing changed.
    if (changed)
        Q_EMIT appearanceChanged(m_appearance);
}

} // namespace Corvelle::DS
