/*
 * Plays back scripted answers in the order they were enqueued, one per send, with results and
 * errors sharing one queue.
 */
#include "support/FakeTransport.h"

#include "Core/AI/AIError.h"
#include "Core/Support/Cancellation.h"

using namespace Corvelle;

QCoro::Task<HTTPResult> FakeTransport::send(HTTPRequest request, std::stop_token stop)
{
    // Comes first, so an already stopped call is neither recorded nor uses up an answer.
    throwIfStopped(stop);
    requests.append(request);
    if (m_queue.isEmpty())
        throw AIError::network(QStringLiteral("no scripted answer"));
    auto next = m_queue.takeFirst();
    if (auto* error = std::get_if<std::exception_ptr>(&next))
        std::rethrow_exception(*error);
    co_return std::get<HTTPResult>(next);
}

void FakeTransport::enqueue(int status, QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers)
{
    HTTPResult result;
    result.body = std::move(body);
    result.response.statusCode = status;
    result.response.headers = std::move(headers);
    m_queue.append(result);
}

// `error` must not be null, since send() hands it to std::rethrow_exception.
void FakeTransport::enqueueError(std::exception_ptr error)
{
    m_queue.append(error);
}
