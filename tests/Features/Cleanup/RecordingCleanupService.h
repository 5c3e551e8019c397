#pragma once

#include "Core/Mail/AppleScriptCleanupService.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorosignal.h>

// The real clean-up service seen through a recorder: it counts the calls, records where the trash run
// went and how often the go-on question was asked, lets a test act right after a question is answered
// (as a user clicking while the batch runs), holds scan results back until released, and can ignore a
// stop so that a cancelled scan still delivers its result late.
class ScanGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

class RecordingCleanupService final : public Corvelle::MailCleanupService
{
public:
    explicit RecordingCleanupService(const QString& tool) : inner(Corvelle::OsascriptRunner(tool)) {}

    Corvelle::AppleScriptCleanupService inner;
    int accountCalls = 0;
    int scanCalls = 0;
    int trashCalls = 0;
    int finishedCalls = 0; // calls of any kind that returned or threw
    int questions = 0;
    QString trashAccount;
    QString trashMailbox;
    QList<qint64> trashIds;
    std::function<void(int question)> afterQuestion;
    bool holdScans = false; // read when a scan starts
    int heldScans = 0;      // scans done and waiting for the gate
    bool ignoreStop = false;
    ScanGate gate;
    Corvelle::ScanProgress lastProgress;

    QCoro::Task<QList<Corvelle::CleanupAccount>> accounts(std::stop_token stop) override
    {
        ++accountCalls;
        std::optional<QList<Corvelle::CleanupAccount>> result;
        std::exception_ptr error;
        try {
            result = co_await inner.accounts(stop);
        } catch (...) {
            error = std::current_exception();
        }
        ++finishedCalls;
        if (error)
            std::rethrow_exception(error);
        co_return *result;
    }

    QCoro::Task<QList<Corvelle::MailboxMessage>>
    scan(QString account, QString mailbox, Corvelle::ScanProgress progress, std::stop_token stop) override
    {
        ++scanCalls;
        lastProgress = progress;
        const bool hold = holdScans;
        std::optional<QList<Corvelle::MailboxMessage>> result;
        std::exception_ptr error;
        // Kept out of the co_await expression: g++ 12 destroys temporaries of a conditional there twice.
        std::stop_token token;
        if (!ignoreStop)
            token = stop;
        try {
            result = co_await inner.scan(account, mailbox, progress, token);
        } catch (...) {
            error = std::current_exception();
        }
        if (hold) {
            ++heldScans;
            co_await qCoro(&gate, &ScanGate::opened);
        }
        ++finishedCalls;
        if (error)
            std::rethrow_exception(error);
        co_return *result;
    }

    QCoro::Task<Corvelle::TrashOutcome> trash(QString account, QString mailbox, QList<qint64> ids,
                                              Corvelle::TrashShouldContinue shouldContinue,
                                              Corvelle::TrashProgress progress, std::stop_token stop) override
    {
        ++trashCalls;
        trashAccount = account;
        trashMailbox = mailbox;
        trashIds = ids;
        Corvelle::TrashShouldContinue asked = [this, shouldContinue] {
            return ask(shouldContinue, ++questions, afterQuestion);
        };
        std::optional<Corvelle::TrashOutcome> outcome;
        std::exception_ptr error;
        try {
            outcome = co_await inner.trash(account, mailbox, ids, asked, progress, stop);
        } catch (...) {
            error = std::current_exception();
        }
        ++finishedCalls;
        if (error)
            std::rethrow_exception(error);
        co_return *outcome;
    }

private:
    static QCoro::Task<bool> ask(Corvelle::TrashShouldContinue inner, int question,
                                 std::function<void(int)> after)
    {
        const bool answer = co_await inner();
        if (after)
            after(question);
        co_return answer;
    }
};
