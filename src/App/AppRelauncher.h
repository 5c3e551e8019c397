#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace Corvelle {

class AppDelegate;
class SingleInstance;

// Starts a fresh instance of the application and ends this one (after a change of interface
// language). The quit guard is asked first: a refused relaunch starts nothing, so two instances never
// share the settings and the cache. The new instance is started only once quitting is allowed; this
// instance first gives up its single-instance claim so the new one can take it, and takes it back when
// the new one cannot be started, in which case it keeps running and reports the failure.
class AppRelauncher final
{
public:
    enum class Outcome
    {
        relaunched, // the new instance started; this one is quitting
        refused,    // the quit guard refused (its alert is shown); nothing was started
        failed      // the new instance could not be started; this one keeps running
    };

    // Starts `program` with `arguments` detached; true when it started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The application's own program and its launch options (URL arguments are not passed on).
    static Outcome relaunch(AppDelegate& delegate, SingleInstance* instance = nullptr);
    static Outcome relaunch(AppDelegate& delegate, SingleInstance* instance, const QString& program,
                            const QStringList& arguments, const Starter& start);

    // What the relaunch of the general settings page works with: the process's quit guard and
    // single-instance claim, registered by the entry once both exist (tests register their own,
    // with a starter that records). An empty starter starts the program detached.
    struct Process
    {
        QPointer<AppDelegate> delegate;
        SingleInstance* instance = nullptr;
        Starter start;
    };
    static void setProcess(Process process);
    // relaunch(delegate, instance) over the registered process; `failed` when none is registered.
    static Outcome relaunchProcess();

    // Shown by the relaunch row when the outcome is `failed`.
    static QString failureText();
};

} // namespace Corvelle
