/*
 * Runs one known script as a command-line tool. Handlers are registered by resource name;
 * runTool() hashes the program text it receives, finds the resource with the same hash, and calls
 * its handler with a context holding the remaining arguments and a mail store. A configured fault
 * can delay the run or replace it before the handler starts. Results go to stdout with exit code
 * 0; progress lines and errors go to stderr, and errors exit with 1.
 */
#include "Core/Mail/MailScriptSupport.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/OsascriptStandIn/StandInFaults.h"
#include "Platform/OsascriptStandIn/StandInProgram.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Corvelle::OsascriptStandIn {

namespace {

// The map is built on first use, so a registration made during static initialisation in another
// source file finds it ready, whatever the order of the files.
QMap<QString, ProgramHandler>& registry()
{
    static QMap<QString, ProgramHandler> programs;
    return programs;
}

void writeAll(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed at once so that a reader on a pipe sees each progress line while the program still
    // runs.
    std::fflush(stream);
}

int fail(int code, const QString& message)
{
    // One pass: a "%1" inside the message (a folder name) must not take the error number's place.
    writeAll(
        stderr,
        (QStringLiteral("execution error: %1 (%2)").arg(message, QString::number(code)) + u'\n').toUtf8());
    return 1;
}

// Appends "<resource name> <count>" to the request log of a test (see ProgramContext).
void logRequests(const QString& name, const ProgramContext& context)
{
    if (context.requests() == 0 || !MailStandIn::FaultControl::enabled())
        return;
    const QString path = qEnvironmentVariable("CORVELLE_STANDIN_REQUEST_LOG");
    if (path.isEmpty())
        return;
    QFile log(path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(name.toUtf8() + ' ' + QByteArray::number(context.requests()) + '\n');
}

QByteArray sha256(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

ProgramContext::ProgramContext(QStringList arguments, MailStandIn::MailStore store)
    : m_arguments(std::move(arguments)), m_store(std::move(store))
{
}

// Counts from 1 as AppleScript does: item(1) is m_arguments[0], and item(0) throws -1728.
QString ProgramContext::item(int n) const
{
    if (n < 1 || n > m_arguments.size())
        throw ScriptFailure(-1728, QStringLiteral("Can't get item %1 of argv.").arg(n));
    return m_arguments[n - 1];
}

void ProgramContext::requireMail() const
{
    if (!m_store.exists())
        throw ScriptFailure(-600, QStringLiteral("Mail n'est pas ouvert."));
}

void ProgramContext::report(int percent) const
{
    writeAll(stderr, QByteArray("PROGRESS ") + QByteArray::number(percent) + '\n');
}

qint64 ProgramContext::asInteger(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are accepted (" 42 " gives 42); "1.5", an empty text or a number beyond
    // 64 bits throws -1700.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw ScriptFailure(-1700, QStringLiteral("Can't make \"%1\" into type integer.").arg(text));
    return value;
}

QStringList ProgramContext::textItems(const QString& text, QChar delimiter)
{
    // Empty items are kept so positions hold: an empty text gives one empty item, not an empty
    // list.
    return text.split(delimiter);
}

namespace {

// The text with every character from `first` to U+001F (the output formats' separators) as a space.
QString separatorsAsSpaces(const QString& text, char16_t first)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= first && c.unicode() <= 0x1F)
            c = u' ';
    }
    return out;
}

} // namespace

QString ProgramContext::scrub(const QString& text)
{
    // Replaces only U+001E and U+001F; U+001C and U+001D stay, unlike in cleanName().
    return separatorsAsSpaces(text, 0x1E);
}

QString ProgramContext::cleanName(const QString& text)
{
    return separatorsAsSpaces(text, 0x1C);
}

int registerProgram(const char* resourceName, ProgramHandler handler)
{
    // A second registration under the same name replaces the first.
    registry().insert(QString::fromLatin1(resourceName), std::move(handler));
    return 1;
}

QStringList registeredPrograms()
{
    return registry().keys();
}

QString recognise(const QString& programText)
{
    const QByteArray wanted = sha256(programText);
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        const QString text = MailScripts::programText(it.key());
        // A resource without text is skipped; otherwise an empty program argument would match it.
        if (!text.isEmpty() && sha256(text) == wanted)
            return it.key();
    }
    return {};
}

int runTool(int argc, char** argv)
{
    // The arguments as given: the application object takes some options of its own (-qmljsdebugger)
    // out of argv, and a program's arguments are read by position whatever they look like.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QCoreApplication app(argc, argv);
    // Exactly "-e <program text> <arguments...>": arguments are positional, even when one starts with "-".
    if (args.size() < 3 || args[1] != u"-e")
        return fail(-2741, QStringLiteral("usage: corvelle-osascript -e <program> [argument ...]"));

    const QString name = recognise(args[2]);
    if (name.isEmpty())
        return fail(-2741, QStringLiteral("syntax error: this program is not known to the stand-in."));

    // The first three entries are the tool's name, "-e" and the program text, so item(1) is
    // args[3].
    ProgramContext context(args.mid(3), MailStandIn::MailStore());
    // The delay combines with any other fault, and alone it only postpones the real handler. After
    // it the order is hang, signal, error, output: a fault with both error and output fails. Runs
    // ended here write no request log.
    if (const std::optional<ProgramFault> fault = loadFault(context.store().root(), name)) {
        if (fault->delayMs > 0)
            QThread::msleep(ulong(fault->delayMs));
        if (fault->hang) {
            for (;;)
                ::pause(); // until terminated, like a blocked Apple event
        }
        if (fault->signal > 0) {
            // Restores the default action first, since an ignored signal inherited from the parent
            // process would leave raise() without effect.
            std::signal(fault->signal, SIG_DFL);
            std::raise(fault->signal);
        }
        if (fault->error)
            return fail(*fault->error, fault->message);
        if (fault->output) {
            writeAll(stdout, (*fault->output + u'\n').toUtf8());
            return 0;
        }
    }

    QString result;
    try {
        result = registry().value(name)(context);
    } catch (const ScriptFailure& failure) {
        // Logged on failure too, so the requests sent before the error are counted.
        logRequests(name, context);
        return fail(failure.code(), failure.message());
    } catch (const MailStandIn::StoreError& error) {
        logRequests(name, context);
        // Gives the same error as requireMail(), so a handler that reaches the store without that
        // check still reports Mail as not open.
        if (error.kind() == MailStandIn::StoreError::Kind::noStore)
            return fail(-600, QStringLiteral("Mail n'est pas ouvert."));
        const ScriptFailure failure = storeFailure(error, -1728);
        return fail(failure.code(), failure.message());
    }
    logRequests(name, context);
    writeAll(stdout, (result + u'\n').toUtf8());
    return 0;
}

} // namespace Corvelle::OsascriptStandIn
