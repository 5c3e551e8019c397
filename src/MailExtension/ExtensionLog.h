#pragma once

// The extension's system log: on this platform syslog at the informational level, under the
// application's bundle identifier as ident, each message prefixed by its category ("Compose: …").
// Tests put a sink of their own in place of syslog. Thread-safe.

#include <QString>
#include <functional>

namespace CorvelleExtension {

// The application's bundle identifier, the subsystem of every entry (written here as a fixed text:
// the extension shares nothing with the application).
inline constexpr char kSubsystem[] = "com.lumeroc.Corvelle";

struct LogEntry
{
    QString subsystem;
    QString category;
    QString message;
    bool operator==(const LogEntry&) const = default;
};

class Logger
{
public:
    // A logger of `category` under kSubsystem.
    explicit Logger(QString category);

    // Writes one informational entry, unless syslog's mask leaves the informational level out.
    void info(const QString& message) const;

    using Sink = std::function<void(const LogEntry&)>;
    // Replaces syslog for every logger of the process; an empty sink restores syslog.
    static void setSink(Sink sink);

private:
    QString m_subsystem;
    QString m_category;
};

} // namespace CorvelleExtension
