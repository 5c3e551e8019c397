// The entry of Corvelle: one instance per user, the interface language, the fonts and every quit path
// through the quit guard, then the main window.
#include "App/AppDelegate.h"
#include "App/AppUpdater.h"
#include "App/MainWindow.h"
#include "App/QuitSignals.h"
#include "App/SingleInstance.h"
#include "App/Startup.h"
#include "App/TrayController.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Shared/Fonts.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

using namespace Corvelle;

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QStringList urls = SingleInstance::urlArguments(arguments.mid(1));

    const QString noDisplay =
        Startup::missingDisplayMessage(QProcessEnvironment::systemEnvironment(), arguments);
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 1;
    }

    // A second `corvelle <url>` hands the URL to the running instance and ends here.
    SingleInstance instance(SingleInstance::defaultLocation());
    switch (instance.claim(urls)) {
    case SingleInstance::Claim::forwarded:
        return 0;
    case SingleInstance::Claim::failed:
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Claim::primary:
        break;
    }

    QApplication app(argc, argv);
    Startup::describeApplication();

    // The interface language takes effect here, before the first window; a change waits for the next start.
    std::unique_ptr<SettingsDefaults> userDefaults;
    Defaults* defaults = nullptr;
    if (PreferencesStore::isRunningTests()) {
        defaults = &PreferencesStore::testDefaults();
    } else {
        userDefaults = std::make_unique<SettingsDefaults>(SettingsDefaults::standardFilePath());
        defaults = userDefaults.get();
    }
    InterfaceLanguage::apply(InterfaceLanguage::preferredLocalizations(*defaults));
    DS::Font::registerFonts();

    AppDelegate delegate;
    QuitSignals quitSignals(delegate);
    OpenRequests openRequests;
    for (const QString& url : urls)
        openRequests.add(url);
    openRequests.listenTo(instance);
    if (!instance.listen())
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
    TrayController tray(delegate);
    QApplication::setQuitOnLastWindowClosed(!tray.keepsRunningWithoutWindow());

    // Until the application state composes every service, the window shows the demonstration flow.
    PreferencesStore preferences(*defaults);
    Startup::followAppearance(preferences);
    FlowModel flow(DemoMailbox::items());
    AppUpdater updater(*defaults);

    QPointer<MainWindow> window;
    const auto openWindow = [&] {
        if (!window) {
            MainWindow::Options options;
            options.closingKeepsRunning = tray.keepsRunningWithoutWindow();
            window = new MainWindow(delegate, flow, &updater, options);
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        window->bringToFront();
    };
    QObject::connect(&tray, &TrayController::openMainWindowRequested, &app, openWindow);
    QObject::connect(&openRequests, &OpenRequests::activationRequested, &app, openWindow);
    openWindow();

    const int status = QApplication::exec();
    delete window;
    return status;
}
