/*
 * Gives transport tests a ready GET-style request and turns the end of an awaited call into a
 * plain value. await() runs the task, catches the two exceptions a call is expected to end with,
 * and records which way it went, so that a test can compare an Outcome instead of writing its own
 * try blocks.
 */
#pragma once

#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"
#include "Core/Support/Cancellation.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <optional>
#include <utility>

// What the transport's tests share: a request that carries a key, and how a call ended.
namespace TransportTesting {

using namespace Corvelle;

inline HTTPRequest get(const QUrl& url)
{
    HTTPRequest r;
    r.url = url;
    r.headers.append({QByteArrayLiteral("x-api-key"), QByteArrayLiteral("secret-key")});
    return r;
}

enum class Ending
{
    result,
    aiError,
    cancelled
};

// The ending tells which field counts: result is filled when the call returned, error when it
// threw an AIError, and neither after a cancellation.
struct Outcome
{
    Ending ending = Ending::result;
    HTTPResult result;
    std::optional<AIError> error;
};

// Moves from the caller's task, which must not be awaited again. An exception of another type
// passes through to the caller.
inline Outcome await(QCoro::Task<HTTPResult>& task)
{
    Outcome out;
    try {
        out.result = Testing::await(std::move(task), Testing::hangBoundMs);
    } catch (const AIError& e) {
        out.ending = Ending::aiError;
        out.error = e;
    } catch (const Cancelled&) {
        out.ending = Ending::cancelled;
    }
    return out;
}

using Headers = QList<std::pair<QByteArray, QByteArray>>;

} // namespace TransportTesting
