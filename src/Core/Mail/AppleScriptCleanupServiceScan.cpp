#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/CleanupAnalyzer.h"
#include "Core/Mail/MailSafety.h"
#include "Core/Mail/MailScriptSupport.h"
#include "Core/Support/Cancellation.h"
#include "Core/Support/Text.h"

#include <algorithm>

// The folder scan and the trash batches of the clean-up screen.
namespace Corvelle {

namespace {

// One child process per batch of this many ids: a stop request lets at most one batch through.
constexpr qsizetype trashBatchSize = 20;

QString trimSpacesTabsAndLineBreaks(const QString& text)
{
    auto trimmed = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || Text::isNewline(c.unicode());
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QCoro::Task<QList<MailboxMessage>>
AppleScriptCleanupService::scan(QString account, QString mailbox, ScanProgress progress, std::stop_token stop)
{
    QStringList arguments{account, mailbox};
    const QString output = co_await MailScripts::runProgram(m_runner, QString(MailScripts::scanProgram),
                                                            std::move(arguments), std::move(progress), stop);
    co_return CleanupAnalyzer::parse(output);
}

// Batches run one after another, never overlapping. Between two batches the run awaits the caller's
// hooks: `shouldContinue` before each batch (false ends the run with the counts so far) and `progress`
// after each one. A cancellation of `stop` terminates the running batch's child or is noticed before
// the next batch; a failing batch ends the run with its error (earlier counts were reported through
// `progress`).
QCoro::Task<TrashOutcome> AppleScriptCleanupService::trash(QString account, QString mailbox,
                                                           QList<qint64> ids,
                                                           TrashShouldContinue shouldContinue,
                                                           TrashProgress progress, std::stop_token stop)
{
    // A move out of the trash or the junk folder is not reliable: nothing is sent to Mail.
    if (MailSafety::isForbidden(mailbox))
        throw MailError::unreliableSource(mailbox);

    const OsascriptRunner runner = m_runner; // the frame keeps its own copy across suspensions
    TrashOutcome outcome;
    for (qsizetype start = 0; start < ids.size(); start += trashBatchSize) {
        if (shouldContinue && !(co_await shouldContinue()))
            co_return outcome;
        throwIfStopped(stop);

        const QList<qint64> batch = ids.mid(start, trashBatchSize);
        QStringList arguments{account, mailbox};
        for (qint64 id : batch)
            arguments.append(QString::number(id));
        const QString output =
            co_await MailScripts::runProgram(runner, QString(MailScripts::trashProgram), std::move(arguments),
                                             OsascriptRunner::Progress(), stop);

        // An empty or unreadable answer counts as nothing deleted; a count outside 0...batch size cannot
        // be true and is held to that range (summed unchecked, a huge one would overflow).
        const qint64 deleted = Text::parseStrictInt(trimSpacesTabsAndLineBreaks(output)).value_or(0);
        outcome.deleted += std::clamp<qint64>(deleted, 0, batch.size());
        outcome.submitted += batch.size();
        if (progress)
            co_await progress(outcome.submitted);
    }
    co_return outcome;
}

} // namespace Corvelle
