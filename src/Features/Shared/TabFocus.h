#pragma once

class QWidget;

namespace Corvelle::DS {

// Makes `control` (a button, a menu button, a switch, a link: anything clicked rather than typed in) take
// the keyboard focus by Tab only, as such controls do on the desktop the application comes from: a click
// on it moves the focus nowhere, so the keys stay with what the user was typing in (the message list).
//
// A focus policy alone does not do it: Qt gives a click that the control refuses to the nearest container
// behind it that takes focus on click (a scroll area, whose content the control lies in). A press on the
// control therefore gives the focus back to the control that had it when that press took it away. Text
// fields keep their click focus; Tab still reaches `control`, which shows its focus ring as before.
void focusByTabOnly(QWidget* control);

} // namespace Corvelle::DS
