#include "Core/Mail/OsascriptRunner.h"

#include "Core/Mail/MailAutomationService.h"
#include "Core/Support/Cancellation.h"
#include "Core/Support/Text.h"

#include <QCoroSignal>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>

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

    // Every non-progress line, each followed by "\n", then the unterminated rest; only the last
    // `errorTailBytes` of it (from a character boundary, after "…") when the child wrote more.
    QString errorText() const
    {
        QByteArray text = m_errors + m_pending;
        bool cut = m_errorsCut || m_pendingCut;
        if (text.size() > errorTailBytes) {
            text.remove(0, text.size() - errorTailBytes);
            cut = true;
        }
        if (!cut)
            return QString::fromUtf8(text);
        qsizetype start = 0;
        while (start < text.size() && (uchar(text.at(start)) & 0xC0) == 0x80)
            ++start; // never start inside a UTF-8 sequence
        return QStringLiteral("…") + QString::fromUtf8(text.constData() + start, text.size() - start);
    }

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

    // Each byte of the chunk is looked at once: a line feed ends the line held in `m_pending`. The
    // kept text is bounded: a child may write hundreds of megabytes without a line feed.
    void absorb(const QByteArray& chunk)
    {
        const char* data = chunk.constData();
        const qsizetype size = chunk.size();
        qsizetype start = 0;
        while (start < size) {
            const void* found = std::memchr(data + start, '\n', size_t(size - start));
            if (!found) {
                appendPending(data + start, size - start);
                return;
            }
            const qsizetype newline = static_cast<const char*>(found) - data;
            appendPending(data + start, newline - start);
            takeLine();
            start = newline + 1;
        }
    }

    void appendPending(const char* bytes, qsizetype count)
    {
        m_pending.append(bytes, count);
        if (m_pending.size() > 2 * errorTailBytes) {
            // Too long for a progress report; only its end can reach the message.
            m_pending.remove(0, m_pending.size() - errorTailBytes);
            m_pendingCut = true;
        }
    }

    void takeLine()
    {
        if (!m_pendingCut && m_pending.startsWith("PROGRESS ")) {
            if (const std::optional<int> value =
                    OsascriptRunner::progressValue(QString::fromUtf8(m_pending))) {
                m_pending.clear();
                if (m_progress)
                    m_progress(*value);
                return;
            }
        }
        m_errors += m_pending;
        m_errors += '\n';
        m_pending.clear();
        m_pendingCut = false;
        if (m_errors.size() > 2 * errorTailBytes) {
            m_errors.remove(0, m_errors.size() - errorTailBytes);
            m_errorsCut = true;
        }
    }

    // The error message keeps the end of the child's error output, where the error number is.
    static constexpr qsizetype errorTailBytes = 64 * 1024;

    QProcess m_process;
    OsascriptRunner::Progress m_progress;
    QByteArray m_output;
    QByteArray m_pending; // the line after the last line feed (its end only when m_pendingCut)
    QByteArray m_errors;  // the error lines so far (their end only when m_errorsCut)
    bool m_pendingCut = false;
    bool m_errorsCut = false;
    bool m_exited = false;
    bool m_failedToStart = false;
    bool m_terminatedForCancellation = false;
};

} // namespace

OsascriptRunner::OsascriptRunner(QString executable) : m_executable(std::move(executable)) {}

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
