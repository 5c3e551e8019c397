#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace Corvelle {

// The application's commands, as data: what each is called, where it sits, its shortcut and when it
// is enabled. The main window builds its menus from this and performs them; nothing here needs a
// widget. Shortcuts are Qt's portable sequences (Ctrl stands for the command key).
namespace AppCommands {

enum class Id
{
    checkForUpdates, // "Rechercher les mises à jour…"
    showOnboarding,  // "Présentation de Brivane…"
    showSettings,    // "Paramètres…", Ctrl+,
    quit,            // "Quitter Brivane", Ctrl+Q, through the quit guard
    readFolder,      // "Lire un dossier de Mail…", Ctrl+Shift+L
    backToDemo       // "Revenir à la démo"
};

enum class Menu
{
    application, // titled with the application's name
    flow         // "Flux"
};

// What the enabling of the commands depends on, read from the models when it changes.
struct Conditions
{
    bool hasUpdateController = false; // the self-update controller exists
    bool isReadingFolder = false;     // the folder-reading model's phase is reading
    bool sourceIsMail = false;        // the flow shows a Mail folder rather than the demonstration
    bool isReviewing = false;         // the reply review is open

    bool operator==(const Conditions&) const = default;
};

// Every command, in menu order.
const QList<Id>& all();
Menu menu(Id id);
// A divider comes before this command in its menu.
bool startsGroup(Id id);
// The label, in the interface language.
QString title(Id id);
// Empty when the command has none.
QKeySequence shortcut(Id id);
bool isEnabled(Id id, const Conditions& conditions);

// The menu's title, in the interface language.
QString menuTitle(Menu menu);

} // namespace AppCommands

} // namespace Corvelle
