#include "Features/Shared/MenuRefill.h"

#include <QMenu>

namespace Corvelle::DS {

void emptyMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        if (action->parent() == menu)
            action->deleteLater();
    }
    // A submenu owns its own entry, which goes with it.
    for (QMenu* submenu : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
}

} // namespace Corvelle::DS
