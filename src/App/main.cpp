// The entry of Corvelle: one instance per user, the interface language, the fonts and every quit path
// through the quit guard, then the main window.
#include "App/AppDelegate.h"
#include "App/AppRelauncher.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/QuitSignals.h"
#include "App/SingleInstance.h"
#include "App/Startup.h"
#include "App/TrayController.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Features/Chrome/NavigationModel.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuStyle.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

using namespace Corvelle;

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QStringList urls = SingleInstance::urlArguments(arguments.mid(1));

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString noDisplay = Startup::missingDisplayMessage(environment, arguments);
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 1;
    }

    // A second `corvelle <url>` hands the URL to the running instance and ends here.
    SingleInstance instance(SingleInstance::defaultLocation());
    const SingleInstance::Claim claim = instance.claim(urls);
    if (claim == SingleInstance::Claim::forwarded)
        return 0;
    const bool refused = claim == SingleInstance::Claim::failed;
    if (refused) {
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
        // Started from the desktop entry, no one reads that: where a window is seen, one says it too.
        if (!Startup::showsWindows(environment, arguments))
            return 1;
    }

    QApplication app(argc, argv);
    Startup::describeApplication();
    if (refused) {
        // The kit's look and the language the user chose, read without writing anything: the running
        // instance may be saving the settings.
        InterfaceLanguage::apply(
            PreferencesStore::isRunningTests()
                ? InterfaceLanguage::preferredLocalizations(PreferencesStore::testDefaults())
                : Startup::storedLocalizations(SettingsDefaults::standardFilePath()));
        DS::Font::registerFonts();
        DS::installApplicationStyle();
        return Startup::showRefusal(instance.errorString(), 1);
    }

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
    // Menus, combo lists and message boxes in the design system's font, panel and section headers.
    DS::installApplicationStyle();

    AppDelegate delegate;
    QuitSignals quitSignals(delegate);
    OpenRequests openRequests;
    for (const QString& url : urls)
        openRequests.add(url);
    openRequests.listenTo(instance);
    if (!instance.listen())
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
    // The general settings page's "Relancer Brivane" asks this guard and hands this claim over.
    AppRelauncher::setProcess({&delegate, &instance, {}});
    TrayController tray(delegate);
    QApplication::setQuitOnLastWindowClosed(!tray.keepsRunningWithoutWindow());

    // Every service and model, once, for the life of the process.
    const std::unique_ptr<AppState> state = makeState(*defaults);
    Startup::followAppearance(state->preferences());
    Startup::followDesktopMotion(&app);

    QPointer<MainWindow> window;
    const auto openWindow = [&] {
        if (!window) {
            MainWindow::Options options;
            options.closingKeepsRunning = tray.keepsRunningWithoutWindow();
            window = new MainWindow(*state, delegate, options);
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        window->bringToFront();
    };
    QObject::connect(&tray, &TrayController::openMainWindowRequested, &app, openWindow);
    QObject::connect(&openRequests, &OpenRequests::activationRequested, &app, openWindow);
    openWindow();
    Startup::reportStartupWhenAsked(window, sinceMain);

    // A compose request brings the window to the front on the assistant; a closed window is opened
    // again first (its root view then starts on the assistant).
    QObject::connect(state.get(), &AppState::lastExtensionIntentChanged, &app, [&] {
        if (state->lastExtensionIntent() != SharedConstants::Intent::composeAssistant)
            return;
        const bool reopened = !window;
        openWindow();
        if (reopened)
            window->rootView()->navigation()->showAssistant();
    });
    openRequests.setHandler([&state](const QString& raw) { state->handle(raw); });

    const int status = QApplication::exec();
    delete window;
    return status;
}
