#pragma once

#include "Core/AI/HTTPTransport.h"

#include <QList>
#include <exception>
#include <functional>
#include <variant>

// An HTTPTransport that records every request and answers from a queue of scripted results.
// An entry is either an HTTPResult or an exception to throw. An empty queue fails the test call
// with a network error.
class FakeTransport final : public Corvelle::HTTPTransport
{
public:
    QCoro::Task<Corvelle::HTTPResult> send(Corvelle::HTTPRequest request, std::stop_token stop) override;

    void enqueue(int status, QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers = {});
    void enqueueError(std::exception_ptr error);

    QList<Corvelle::HTTPRequest> requests;

private:
    QList<std::variant<Corvelle::HTTPResult, std::exception_ptr>> m_queue;
};
