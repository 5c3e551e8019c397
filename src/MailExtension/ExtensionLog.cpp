/*
 * Sends each log entry either to the one sink set for the whole process or, when none is set, to
 * syslog. A single mutex covers both the choice of target and the delivery, so entries from
 * several threads go out one at a time.
 */
#include "MailExtension/ExtensionLog.h"

#include <QMutex>
#include <syslog.h>

namespace CorvelleExtension {

namespace {

QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

Logger::Sink& currentSink()
{
    static Logger::Sink sink;
    return sink;
}

void writeToSyslog(const LogEntry& entry)
{
    // openlog keeps the pointer it is given: the ident is the constant text itself.
    static const bool opened = [] {
        ::openlog(kSubsystem, LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    // A mask of 0 only queries the current one, so a masked-out level returns before the line is
    // built.
    if ((::setlogmask(0) & LOG_MASK(LOG_INFO)) == 0)
        return;
    const QByteArray line = (entry.category + QStringLiteral(": ") + entry.message).toUtf8();
    ::syslog(LOG_INFO, "%s", line.constData());
}

} // namespace

Logger::Logger(QString category)
    : m_subsystem(QString::fromLatin1(kSubsystem)), m_category(std::move(category))
{
}

void Logger::info(const QString& message) const
{
    const LogEntry entry{m_subsystem, m_category, message};
    // Held while the sink runs, so a sink must not log or call setSink() itself: the mutex is not
    // recursive.
    QMutexLocker locker(&sinkMutex());
    if (currentSink())
        currentSink()(entry);
    else
        writeToSyslog(entry);
}

void Logger::setSink(Sink sink)
{
    QMutexLocker locker(&sinkMutex());
    currentSink() = std::move(sink);
}

} // namespace CorvelleExtension
