// Relaunch: ask the quit guard, hand the single-instance claim over, start the new instance, quit.
#include "App/AppRelauncher.h"

#include "App/AppDelegate.h"
#include "App/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>

namespace Corvelle {

namespace {

AppRelauncher::Process& registeredProcess()
{
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialised.
    static AppRelauncher::Process process;
    return process;
}

AppRelauncher::Outcome relaunchOwnProgram(AppDelegate& delegate, SingleInstance* instance,
                                          const AppRelauncher::Starter& start)
{
    // The first argument is the program's own name, which relaunch() receives separately.
    QStringList options = QCoreApplication::arguments().mid(1);
    const QStringList urls = SingleInstance::urlArguments(options);
    for (const QString& url : urls)
        options.removeOne(url);
    return AppRelauncher::relaunch(delegate, instance, QCoreApplication::applicationFilePath(), options,
                                   start);
}

} // namespace

void AppRelauncher::setProcess(Process process)
{
    registeredProcess() = std::move(process);
}

AppRelauncher::Outcome AppRelauncher::relaunchProcess()
{
    const Process& process = registeredProcess();
    // The QPointer turns null once the delegate is destroyed, so that case fails here too. The
    // instance is a plain pointer without such tracking and must stay valid while registered.
    if (!process.delegate)
        return Outcome::failed;
    if (process.start)
        return relaunchOwnProgram(*process.delegate, process.instance, process.start);
    return relaunch(*process.delegate, process.instance);
}

AppRelauncher::Outcome AppRelauncher::relaunch(AppDelegate& delegate, SingleInstance* instance)
{
    return relaunchOwnProgram(delegate, instance, [](const QString& program, const QStringList& arguments) {
        // Detached, so the new process outlives this one; true says only that it started.
        return QProcess::startDetached(program, arguments);
    });
}

AppRelauncher::Outcome AppRelauncher::relaunch(AppDelegate& delegate, SingleInstance* instance,
                                               const QString& program, const QStringList& arguments,
                                               const Starter& start)
{
    if (delegate.applicationShouldTerminate() == AppDelegate::TerminateReply::terminateCancel)
        return Outcome::refused;
    // Read before release(), so that a failed start takes back only a claim this process held; a
    // null or non-primary instance skips both steps.
    const bool wasPrimary = instance && instance->isPrimary();
    if (wasPrimary)
        instance->release();
    // Started after the release, since the new process may look for the claim as soon as it runs.
    if (!start(program, arguments)) {
        if (wasPrimary)
            instance->reclaim();
        return Outcome::failed;
    }
    // The guard allowed quitting a moment ago with no event in between: quit without asking again.
    delegate.terminateNow();
    // With the default terminate action the event loop ends only once control returns to it, so
    // the caller still receives this outcome.
    return Outcome::relaunched;
}

QString AppRelauncher::failureText()
{
    return QCoreApplication::translate("AppRelauncher",
                                       "Brivane n'a pas pu être relancé. Quittez-le, puis rouvrez-le.");
}

} // namespace Corvelle
