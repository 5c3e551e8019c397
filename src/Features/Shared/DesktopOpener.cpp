#include "Features/Shared/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace Corvelle::DS {

void openOnDesktop(const QUrl& url, QObject* context, std::function<void()> failed)
{
    const QPointer<QObject> held(context);
    const auto fail = [held, failed = std::move(failed)] {
        if (held && failed)
            failed();
    };
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            QTimer::singleShot(0, qApp, fail);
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
                     [process, fail](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             fail();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         fail();
                         process->deleteLater();
                     });
    process->start();
}

} // namespace Corvelle::DS
