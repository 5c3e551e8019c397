#pragma once

#include "Core/Mail/MailTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stop_token>
#include <variant>

namespace Corvelle {

// Runs one script program in a child process of the script tool and returns what it printed.
//
// Command line: <executable> -e <program text> <arguments...>; the program reads the arguments as
// its argv list. The executable, handed over by the composition (tests pass a fake child), takes that
// command line and speaks the output protocol of the system's script tool.
//
// Protocol: standard output is the program's result (decoded as UTF-8 with replacement and returned
// unchanged, including the tool's final line feed). Standard error carries "PROGRESS n" lines, handed
// to the progress callback clamped to 0...100, and error text. A non-zero exit status is a failure:
// the error number in parentheses at the end of the error text picks the error (9010 is
// CleanupError::mailboxChanged, every other number goes through MailAutomationService::mapError).
//
// Threading and lifetime: run() is a coroutine on the calling (GUI) thread; the child is a QProcess
// driven by that thread's event loop, and the progress callback is called on that thread. Nothing
// outlives the run: the process is owned by the coroutine frame.
//
// Cancellation: a token already stopped starts no process and throws Cancelled. A stop while the child
// runs terminates it (SIGTERM, posted from the stop callback, never run inside request_stop()) and the
// run throws Cancelled once it has died of that. A child that finishes before the termination arrives
// returns its normal result. A child that dies of a signal the runner did not send (killed, crashed)
// is a failure, MailError::script(-1, ...), never a cancellation. The runner sets no time limit.
class OsascriptRunner
{
public:
    using Progress = std::function<void(int percent)>;
    using Failure = std::variant<MailError, CleanupError>;

    explicit OsascriptRunner(QString executable);

    const QString& executable() const { return m_executable; }

    // Throws MailError or CleanupError for a failing program, Cancelled for a cancellation.
    QCoro::Task<QString> run(QString program, QStringList arguments, Progress progress,
                             std::stop_token stop) const;

    // The error a failing program's standard-error text stands for.
    static Failure error(const QString& errorText);
    [[noreturn]] static void throwFailure(const Failure& failure);

    // A "PROGRESS n" report: the value clamped to 0...100, or nullopt when the line is error text.
    static std::optional<int> progressValue(QStringView line);

private:
    QString m_executable;
};

} // namespace Corvelle
