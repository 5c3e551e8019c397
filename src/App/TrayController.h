#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace Corvelle {

class AppDelegate;

// The menu-bar extra of this platform: a tray icon titled "Brivane" with the menu "Ouvrir Brivane",
// a divider and "Quitter" (Ctrl+Q, through the quit guard). The icon exists only when the desktop has a
// tray; without one there is no icon and the main window is the only way in, so closing it quits
// (`keepsRunningWithoutWindow()`). Main thread only; needs a QApplication.
class TrayController final : public QObject
{
    Q_OBJECT

public:
    // `trayAvailable`: whether the desktop offers a tray (QSystemTrayIcon::isSystemTrayAvailable()).
    TrayController(AppDelegate& delegate, bool trayAvailable, QObject* parent = nullptr);
    explicit TrayController(AppDelegate& delegate, QObject* parent = nullptr);
    ~TrayController() override;

    // Whether the application stays when its last window is closed (only with a tray icon).
    bool keepsRunningWithoutWindow() const { return m_icon != nullptr; }

Q_SIGNALS:
    // "Ouvrir Brivane" or a click on the icon: open the main window (or raise it), then activate.
    void openMainWindowRequested();

private:
    AppDelegate& m_delegate;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
};

} // namespace Corvelle
