#pragma once

#include <QDialog>

namespace Corvelle::DS {

class DSButton;
class SheetHost;
class TokenLabel;

// The one alert of the application, for what it tells the user without asking anything (a quit that
// must wait, the answer of an update check): a message, an optional informative text under it, and
// one button "OK" at the right. "OK" accepts, Escape rejects; either way the alert is done.
//
// As in the confirmation, no button is a default button and Return does nothing: an alert opens
// unasked, and a Return typed for the window behind it must not dismiss it unread. The focus starts on
// "OK", so Space closes it from the keyboard.
//
// 420 px wide; the message wraps in DS::Font::strong(), the informative text in DS::Font::body() and
// textSecondary.
class AlertSheet : public QDialog
{
    Q_OBJECT

public:
    AlertSheet(const QString& message, const QString& informativeText = {}, QWidget* parent = nullptr);

    static constexpr int sheetWidth = 420;

    TokenLabel* messageLabel() const { return m_message; }
    TokenLabel* informativeLabel() const { return m_informative; }
    DSButton* okButton() const { return m_ok; }

    // The window an alert of the whole application goes over: the active window when it is a main
    // window (QMainWindow), otherwise the first main window that is shown and not minimised; null when
    // there is none (none open yet, or closed behind a tray icon, or minimised).
    static QWidget* applicationWindow();
    // Opens `sheet` without waiting for it: over `window` with SheetHost, like every sheet (the host is
    // returned); with no window, as a window of its own, application-modal and centred on the screen,
    // titled with its window title (null is returned).
    static SheetHost* present(AlertSheet* sheet, QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TokenLabel* m_message;
    TokenLabel* m_informative;
    DSButton* m_ok;
};

} // namespace Corvelle::DS
