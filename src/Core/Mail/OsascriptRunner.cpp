#include "Core/Mail/OsascriptRunner.h"

#include "Core/Mail/MailAutomationService.h"
#include "Core/Support/Cancellation.h"
#include "Core/Support/Text.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QProcess>
#include <QRegularExpression>

namespace Corvelle {

namespace {

// One run: the child process, its standard-error bookkeeping and how it ended. Lives in the
// coroutine frame; the stop callback reaches it only through a queued call guarded by a QPointer.
class Box final : public QObject
{
    Q_OBJECT

public:
    explicit Box(OsascriptRunner::Progress progress) : m_progress(std::move(progress))
    {
        connect(&m_process, &QProcess::readyReadStandardError, this,
                [this] { absorb(m_process.readAllStandardError()); });
        connect(&m_process, &QProcess::readyReadStandardOutput, this,
                [this] { m_output += m_process.readAllStandardOutput(); });
        connect(&m_process, &QProcess::finished, this, [this] {
            m_exited = true;
            announceEnd();
        });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                m_failedToStart = true;
                announceEnd();
            }
        });
    }

    QProcess& process() { return m_process; }
    bool hasEnded() const { return m_exited || m_failedToStart; }
    bool failedToStart() const { return m_failedToStart; }
    bool terminatedForCancellation() const { return m_terminatedForCancellation; }

    // Called from the event loop after a stop: the child gets SIGTERM once.
    void terminateForCancellation()
    {
        if (m_terminatedForCancellation || m_process.state() == QProcess::NotRunning)
            return;
        m_terminatedForCancellation = true;
        m_process.terminate();
    }

    // Takes what is left in both pipes once the child has exited.
    void drain()
    {
        m_output += m_process.readAllStandardOutput();
        absorb(m_process.readAllStandardError());
    }

    QString outputText() const { return QString::fromUtf8(m_output); }

    // Every non-progress line, each followed by "\n", then the unterminated rest.
    QString errorText() const { return m_errors + QString::fromUtf8(m_pending); }

Q_SIGNALS:
    void ended();

private:
    // The waiting coroutine resumes from the event loop, never inside QProcess's own signal: it
    // destroys the process when it returns.
    void announceEnd()
    {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT ended(); }, Qt::QueuedConnection);
    }

    void absorb(const QByteArray& chunk)
    {
        if (chunk.isEmpty())
            return;
        m_pending += chunk;
        qsizetype newline;
        while ((newline = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.constData(), newline);
            m_pending.remove(0, newline + 1);
            if (const std::optional<int> value = OsascriptRunner::progressValue(line)) {
                if (m_progress)
                    m_progress(*value);
                continue;
            }
            m_errors += line;
            m_errors += u'\n';
        }
    }

    QProcess m_process;
    OsascriptRunner::Progress m_progress;
    QByteArray m_output;
    QByteArray m_pending;
    QString m_errors;
    bool m_exited = false;
    bool m_failedToStart = false;
    bool m_terminatedForCancellation = false;
};

} // namespace

OsascriptRunner::OsascriptRunner(QString executable) : m_executable(std::move(executable)) {}

QString OsascriptRunner::standInExecutable()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvelle-osascript");
}

std::optional<int> OsascriptRunner::progressValue(QStringView line)
{
    static const QLatin1StringView prefix("PROGRESS ");
    if (!line.startsWith(prefix))
        return std::nullopt;
    // Strict decimal after trimming spaces and tabs: optional sign, digits only, within the 64-bit range.
    const std::optional<qint64> value =
        Text::parseStrictInt(Text::trimSpacesAndTabs(line.sliced(prefix.size()).toString()));
    if (!value)
        return std::nullopt;
    return int(std::clamp<qint64>(*value, 0, 100));
}

OsascriptRunner::Failure OsascriptRunner::error(const QString& errorText)
{
    const QString text = Text::trimWhitespaceAndNewlines(errorText);
    static const QRegularExpression trailingCode(QStringLiteral("\\((-?\\d+)\\)$"));
    int code = -1;
    const QRegularExpressionMatch match = trailingCode.match(text);
    if (match.hasMatch()) {
        bool ok = false;
        const int parsed = match.captured(1).toInt(&ok);
        if (ok)
            code = parsed;
    }
    if (code == 9010)
        return CleanupError::mailboxChanged();
    return MailAutomationService::mapError(code, text);
}

void OsascriptRunner::throwFailure(const Failure& failure)
{
    std::visit([](const auto& error) { throw error; }, failure);
    Q_UNREACHABLE();
}

QCoro::Task<QString> OsascriptRunner::run(QString program, QStringList arguments, Progress progress,
                                          std::stop_token stop) const
{
    // Cancelled before launch: no process at all.
    throwIfStopped(stop);

    auto box = std::make_unique<Box>(std::move(progress));
    Box* raw = box.get();
    QStringList commandLine{QStringLiteral("-e"), program};
    commandLine += arguments;
    raw->process().setProgram(m_executable);
    raw->process().setArguments(commandLine);
    raw->process().setProcessChannelMode(QProcess::SeparateChannels);
    raw->process().start(QIODevice::ReadOnly);

    // The callback may run inside request_stop() on any thread: it only posts the termination.
    std::stop_callback onStop(stop, [raw] { deferAbort(raw, [raw] { raw->terminateForCancellation(); }); });

    if (!raw->hasEnded())
        co_await qCoro(raw, &Box::ended);

    if (raw->failedToStart())
        throw MailError::script(-1, raw->process().errorString());

    raw->drain();
    if (raw->process().exitStatus() == QProcess::CrashExit) {
        if (raw->terminatedForCancellation())
            throw Cancelled{};
        // Killed or crashed by someone else: a failure of the program, not a cancellation.
        QString message = Text::trimWhitespaceAndNewlines(raw->errorText());
        if (message.isEmpty())
            message = raw->process().errorString();
        throw MailError::script(-1, message);
    }
    if (raw->process().exitCode() != 0)
        throwFailure(error(raw->errorText()));
    co_return raw->outputText();
}

} // namespace Corvelle

#include "OsascriptRunner.moc"
