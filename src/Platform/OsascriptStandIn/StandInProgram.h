#pragma once

#include "Platform/MailStandIn/MailStore.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// The program host of `corvelle-osascript`.
//
// Each child program the application sends is one resource text (resources/scripts/<name>); the tool
// recognises a program by the SHA-256 of its exact text and runs the handler registered for that
// resource name. A handler does over the mail store what the AppleScript does over Mail: it validates
// its arguments as strictly as the script would, reports progress, and returns the program's result
// text or throws ScriptFailure with the error number the script would stop with.
//
// Adding a program: one new file in this folder with
//     CORVELLE_STANDIN_PROGRAM(Tag, "Name.applescript", handler)
// where Tag is a plain identifier. The tool's entry point links every registered program through its
// anchor (see src/Platform/Tools/osascript/main.cpp).
namespace Corvelle::OsascriptStandIn {

// A script error: the tool prints "execution error: <message> (<code>)" and exits with status 1.
class ScriptFailure final : public std::exception
{
public:
    ScriptFailure(int code, QString message) : m_code(code), m_message(std::move(message)) {}
    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "script failure"; }

private:
    int m_code;
    QString m_message;
};

// What Mail answers when the store fails under a program: a store whose lock a stuck holder keeps
// answers as a Mail that does not respond (the Apple event times out, -1712); any other failure gives
// `number` with the store's message.
inline ScriptFailure storeFailure(const MailStandIn::StoreError& error, int number)
{
    if (error.kind() == MailStandIn::StoreError::Kind::timedOut)
        return ScriptFailure(MailStandIn::appleEventTimedOutNumber, MailStandIn::appleEventTimedOutMessage());
    return ScriptFailure(number, QStringLiteral("Mail got an error: ") + error.message());
}

// What a running program sees: its argv, the store, the progress channel and the count of the
// requests (Apple events) it sends to Mail.
//
// Request counting is for tests: a handler calls sendRequests() wherever its script sends Apple events
// to Mail (a bulk `name of every mailbox of acct` is one; `box_path` is one per container step), so
// what a program costs shows even though the stand-in answers from the store either way. When
// CORVELLE_STANDIN_FAULTS=1 and CORVELLE_STANDIN_REQUEST_LOG names a file, the tool appends one line
// "<resource name> <count>" to it per run that counted any request. The listing and reading programs
// count theirs; the clean-up's scan and trash batch do not.
class ProgramContext
{
public:
    ProgramContext(QStringList arguments, MailStandIn::MailStore store);

    const QStringList& arguments() const { return m_arguments; }
    int argumentCount() const { return int(m_arguments.size()); }
    // `item n of argv` (1-based); -1728 when there is no such item.
    QString item(int n) const;

    MailStandIn::MailStore& store() { return m_store; }

    // Mail "is running" when the store exists; otherwise "Mail n'est pas ouvert." (-600).
    void requireMail() const;
    // `log "PROGRESS " & p`: one line on standard error, flushed at once.
    void report(int percent) const;

    // The script sends `count` more Apple events to Mail.
    void sendRequests(int count = 1) { m_requests += count; }
    int requests() const { return m_requests; }

    // `text as integer`: optional sign and digits around optional spaces; -1700 otherwise.
    static qint64 asInteger(const QString& text);
    // `text items of t` with the given delimiter.
    static QStringList textItems(const QString& text, QChar delimiter);
    // U+001E and U+001F become spaces (free text must not break the output format).
    static QString scrub(const QString& text);
    // U+001C...U+001F become spaces (folder names in the listing formats).
    static QString cleanName(const QString& text);

private:
    QStringList m_arguments;
    MailStandIn::MailStore m_store;
    int m_requests = 0;
};

using ProgramHandler = std::function<QString(ProgramContext&)>;

// Registers a handler under a resource name; returns a value for the anchor variable.
int registerProgram(const char* resourceName, ProgramHandler handler);

// The registered resource names.
QStringList registeredPrograms();
// The resource name whose text is exactly `programText`; empty when none is.
QString recognise(const QString& programText);
// Runs the whole tool: the entry point of corvelle-osascript.
int runTool(int argc, char** argv);

} // namespace Corvelle::OsascriptStandIn

#define CORVELLE_STANDIN_PROGRAM(Tag, resourceName, handler)                                                 \
    extern "C" {                                                                                             \
    extern const int corvelleStandInProgram_##Tag;                                                           \
    const int corvelleStandInProgram_##Tag =                                                                 \
        ::Corvelle::OsascriptStandIn::registerProgram(resourceName, handler);                                \
    }
