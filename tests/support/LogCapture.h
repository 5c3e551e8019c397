#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Testing {

// Everything written to the log while it lives, from any thread (the key store's worker logs from its
// own), each line as "<category>: <message>"; the handler in place before goes on receiving every
// message and is put back when the capture ends. One capture at a time.
class LogCapture
{
public:
    LogCapture()
    {
        {
            const QMutexLocker guard(&s_lock);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines captured so far, one a line.
    static QString all()
    {
        const QMutexLocker guard(&s_lock);
        return s_lines.join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            const QMutexLocker guard(&s_lock);
            s_lines.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QMutex s_lock;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace Testing
