/*
 * Answers what the menus need to know about a command from its Id, plus, for enabling, a
 * Conditions snapshot passed by the caller. Nothing is kept between calls except one constant
 * list. A new command needs an entry in all() and a case in each switch over Id; these have no
 * default, so compiler warnings can point out a missing case.
 */
#include "App/AppCommands.h"

#include <QCoreApplication>

namespace Corvelle::AppCommands {

const QList<Id>& all()
{
    // The application menu's four commands come first, then the flow menu's two, so picking
    // entries by menu() keeps each menu's order.
    static const QList<Id> commands{Id::checkForUpdates, Id::showOnboarding, Id::showSettings, Id::quit,
                                    Id::readFolder,      Id::backToDemo};
    return commands;
}

Menu menu(Id id)
{
    switch (id) {
    case Id::checkForUpdates:
    case Id::showOnboarding:
    case Id::showSettings:
    case Id::quit:
        return Menu::application;
    case Id::readFolder:
    case Id::backToDemo:
        return Menu::flow;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return Menu::application;
}

bool startsGroup(Id id)
{
    // With the order of all(), this splits the application menu into three groups: updates and
    // onboarding, settings, quit.
    return id == Id::showSettings || id == Id::quit;
}

QString title(Id id)
{
    switch (id) {
    case Id::checkForUpdates:
        return QCoreApplication::translate("AppCommands", "Rechercher les mises à jour…");
    case Id::showOnboarding:
        return QCoreApplication::translate("AppCommands", "Présentation de Brivane…");
    case Id::showSettings:
        return QCoreApplication::translate("AppCommands", "Paramètres…");
    case Id::quit:
        return QCoreApplication::translate("AppCommands", "Quitter Brivane");
    case Id::readFolder:
        return QCoreApplication::translate("AppCommands", "Lire un dossier de Mail…");
    case Id::backToDemo:
        return QCoreApplication::translate("AppCommands", "Revenir à la démo");
    }
    return {};
}

QKeySequence shortcut(Id id)
{
    switch (id) {
    case Id::showSettings:
        return QKeySequence(Qt::CTRL | Qt::Key_Comma);
    case Id::quit:
        return QKeySequence(Qt::CTRL | Qt::Key_Q);
    case Id::readFolder:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    case Id::checkForUpdates:
    case Id::showOnboarding:
    case Id::backToDemo:
        return {};
    }
    return {};
}

bool isEnabled(Id id, const Conditions& conditions)
{
    switch (id) {
    case Id::checkForUpdates:
        return conditions.hasUpdateController;
    case Id::readFolder:
        return !conditions.isReadingFolder;
    case Id::backToDemo:
        // Both must hold: even with a Mail folder shown, an open reply review keeps this command
        // disabled.
        return conditions.sourceIsMail && !conditions.isReviewing;
    case Id::showOnboarding:
    case Id::showSettings:
    case Id::quit:
        return true;
    }
    return false;
}

QString menuTitle(Menu menu)
{
    switch (menu) {
    case Menu::application:
        return QStringLiteral("Brivane");
    case Menu::flow:
        return QCoreApplication::translate("AppCommands", "Flux");
    }
    return {};
}

} // namespace Corvelle::AppCommands
