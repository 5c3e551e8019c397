#pragma once

#include "Features/Shared/MessageSheet.h"

namespace Corvelle::DS {

class SheetHost;

// The one alert of the application, for what it tells the user without asking anything (a quit that
// must wait, the answer of an update check): a message, an optional informative text under it, and
// one button "OK" at the right. "OK" accepts, Escape rejects; either way the alert is done.
//
// "OK" answers Return and Enter (and Space, where the focus starts), as the desktop's alert answers
// Return on its only button: the alert asks nothing, so no key can choose wrongly. It is the one sheet
// that does; a confirmation keeps Return for nothing.
//
// Laid out as a MessageSheet: the message is its headline, the informative text the text under it.
class AlertSheet : public MessageSheet
{
    Q_OBJECT

public:
    // The message is named alertMessage, the informative text alertInformativeText, the button okButton.
    AlertSheet(const QString& message, const QString& informativeText = {}, QWidget* parent = nullptr);

    // The window an alert of the whole application goes over: the active window when it is a main
    // window (QMainWindow), otherwise the first main window that is shown and not minimised; null when
    // there is none (none open yet, or closed behind a tray icon, or minimised).
    static QWidget* applicationWindow();
    // Opens `sheet` without waiting for it: over `window` with SheetHost, like every sheet (the host is
    // returned); with no window, as a window of its own, application-modal and centred on the screen,
    // titled with its window title (null is returned).
    static SheetHost* present(AlertSheet* sheet, QWidget* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DSButton* m_ok;
};

} // namespace Corvelle::DS
