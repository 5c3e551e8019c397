/*
 * Passes an address to xdg-open when it is installed, or to QDesktopServices when not, and reports
 * the outcome through callbacks. Both routes end in one shared lambda, which decides which
 * callbacks run.
 */
#include "Features/Shared/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace Corvelle::DS {

void openOnDesktop(const QUrl& url, QObject* context, std::function<void()> failed,
                   std::function<void()> answered)
{
    const QPointer<QObject> held(context);
    const auto answer = [held, failed = std::move(failed), answered = std::move(answered)](bool opened) {
        if (held && !opened && failed)
            failed();
        // Checked again because `failed` may have destroyed the context.
        if (held && answered)
            answered();
    };
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        // Put off to the event loop, so on this route no callback runs before the function has
        // returned.
        QTimer::singleShot(0, qApp, [answer, opened] { answer(opened); });
        return;
    }
    // Owned by the application rather than the caller: a page closed meanwhile must not stop the
    // opening it asked for.
    auto* process = new QProcess(qApp);
    process->setProgram(xdgOpen);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Its complaints ("no method available for opening") are told to the user by `failed`.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus status) {
                         // A crash or a non-zero exit code counts as not opened.
                         answer(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         // A process that failed to start never emits finished(), so it is
                         // answered here. Other errors are left to finished(): a crash emits both
                         // signals, and answering here too would run the callbacks twice.
                         if (error != QProcess::FailedToStart)
                             return;
                         answer(false);
                         process->deleteLater();
                     });
    process->start();
}

} // namespace Corvelle::DS
