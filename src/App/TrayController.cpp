// The tray icon and its menu.
#include "App/TrayController.h"

#include "App/AppDelegate.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/Palette.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace Corvelle {

// Asks the desktop once, at construction; a tray that appears later gets no icon from this object.
TrayController::TrayController(AppDelegate& delegate, QObject* parent)
    : TrayController(delegate, QSystemTrayIcon::isSystemTrayAvailable(), parent)
{
}

TrayController::TrayController(AppDelegate& delegate, bool trayAvailable, QObject* parent)
    : QObject(parent), m_delegate(delegate), m_menu(std::make_unique<QMenu>())
{
    m_menu->setTitle(QStringLiteral("Brivane"));
    QAction* open = m_menu->addAction(tr("Ouvrir Brivane"));
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(tr("Quitter"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(open, &QAction::triggered, this, &TrayController::openMainWindowRequested);
    connect(quit, &QAction::triggered, this, [this] { m_delegate.requestQuit(); });

    // Without a tray `m_icon` stays null. keepsRunningWithoutWindow() reads exactly that, so
    // main() then lets the last closed window quit the application.
    if (!trayAvailable)
        return;
    m_icon = new QSystemTrayIcon(this);
    // The star-cluster symbol, in the text colour of the dark appearance that most panels use.
    m_icon->setIcon(DS::Icons::icon(QStringLiteral("sparkles"),
                                    DS::Palette::resolve(DS::Palette::Token::text, DS::Appearance::dark),
                                    64));
    m_icon->setToolTip(QStringLiteral("Brivane"));
    // The icon does not take ownership of the menu: `m_menu` must outlive it.
    m_icon->setContextMenu(m_menu.get());
    // Opening the context menu is reported here too, with another reason, and must not raise the
    // main window.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openMainWindowRequested();
    });
    m_icon->show();
}

TrayController::~TrayController()
{
    // As a child, the icon would otherwise go in the QObject destructor, after the member `m_menu`
    // is already destroyed. Deleting it here keeps its menu valid to the end and also takes it off
    // the parent's child list; without a tray this deletes null, which does nothing.
    delete m_icon;
}

} // namespace Corvelle
