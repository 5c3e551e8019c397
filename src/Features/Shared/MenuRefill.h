#pragma once

class QMenu;

namespace Corvelle::DS {

// Takes every entry (and submenu) out of a menu that is about to be filled again, deleting them on a
// later turn of the event loop: the entry whose choice led to the refill may still be running.
void emptyMenu(QMenu* menu);

} // namespace Corvelle::DS
