#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

namespace Corvelle::DS {

// Hands `url` to the desktop's opener. `failed` runs once, on the window's thread, when the desktop
// reports that nothing could open the address, and never once `context` is gone.
//
// Where the desktop's opener is xdg-open (every Linux desktop), the address goes to it directly and
// its exit status is the answer: QDesktopServices only says whether xdg-open started, so an address
// that no program took (no browser installed) looked opened and the user was told nothing. Elsewhere,
// QDesktopServices's own answer. The opener is never waited on: with some desktops xdg-open lasts as
// long as the browser it started.
void openOnDesktop(const QUrl& url, QObject* context, std::function<void()> failed);

} // namespace Corvelle::DS
