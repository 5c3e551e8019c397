#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

namespace Corvelle::DS {

// Hands `url` to the desktop's opener. `failed` runs once, on the window's thread, when the desktop
// reports that nothing could open the address; `answered` runs once the desktop has answered either way
// (after `failed`). Neither runs once `context` is gone.
//
// Where the desktop's opener is xdg-open (every Linux desktop), the address goes to it directly and
// its exit status is the answer: QDesktopServices only says whether xdg-open started, so an address
// that no program took (no browser installed) looked opened and the user was told nothing. Elsewhere,
// QDesktopServices's own answer. xdg-open gives up only once it has tried every program it knows (a
// score of them, each a process of its own), which takes from a fraction of a second to seconds on a
// busy machine: the answer comes when it exits, never after a set time. The opener is never waited on:
// with some desktops xdg-open lasts as long as the browser it started.
void openOnDesktop(const QUrl& url, QObject* context, std::function<void()> failed,
                   std::function<void()> answered = {});

} // namespace Corvelle::DS
