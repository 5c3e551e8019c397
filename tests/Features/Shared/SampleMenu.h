#pragma once

// A menu with two sections, as the reply menus have: drawn over the gallery and measured by the menu
// tests.

#include <QMenu>

namespace DsRender {

inline QMenu* menuWithSections(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addSection(QStringLiteral("Une réponse séparée par message"));
    menu->addAction(QStringLiteral("Accepter"));
    menu->addAction(QStringLiteral("Décliner poliment"));
    menu->addSection(QStringLiteral("Autres"));
    menu->addAction(QStringLiteral("Marquer traité"));
    return menu;
}

} // namespace DsRender
