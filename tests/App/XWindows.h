#pragma once

// The real program's windows on a virtual X display (the tests that start it run under xvfb-run), seen
// and driven from outside as a user's desktop would, through xdotool.

#include "support/HangBound.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace XWindows {

// Why the display can be neither seen nor driven here, for the test to skip; none when it can.
inline const char* displayMissing()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        return "needs an X display (the test runs under xvfb-run)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return "xdotool is missing: run scripts/install-deps";
    return nullptr;
}

// Runs xdotool with `arguments` and gives its standard output, trimmed; none when it failed or did not
// end within `timeoutMs`, which only bounds a hang.
inline std::optional<QString> xdotool(const QStringList& arguments,
                                      int timeoutMs = 2 * ::Testing::hangBoundMs)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Where the X window `window` sits on the screen and its size, as xdotool gives them; a size of -1 by
// -1 when xdotool gave none.
inline QRect windowGeometry(const QString& window)
{
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).value_or(QString());
    QPoint origin;
    QSize size;
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            origin.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            origin.setY(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            size.setHeight(line.mid(7).toInt());
    }
    return {origin, size};
}

// The visible X windows of the process `pid`, as xdotool finds them; none while it shows none.
inline QStringList visibleWindows(qint64 pid)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(pid)})
        .value_or(QString())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace XWindows
