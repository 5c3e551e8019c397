#pragma once

#include "Core/Mail/MailCleanupService.h"
#include "Core/Mail/OsascriptRunner.h"

#include <QHash>
#include <QStringList>
#include <exception>

namespace Corvelle {

// MailCleanupService over script programs run by an OsascriptRunner. The listing (accounts and the
// helpers below) lives in AppleScriptCleanupService.cpp; the scan and trash operations in their own
// source file. A running call keeps its own copy of the runner and never reaches back into the
// service, so the service value may go away while its calls run.
class AppleScriptCleanupService final : public MailCleanupService
{
public:
    // The fast listing's result.
    struct FastListing
    {
        QList<CleanupAccount> accounts; // accounts whose paths were rebuilt, in listing order
        QStringList ambiguous;          // accounts to list again through the slow program
        QStringList order;              // every account with at least one folder, in listing order
        bool operator==(const FastListing&) const = default;
    };

    // The folder paths of an account cannot be rebuilt without doubt.
    class AmbiguousFolders final : public std::exception
    {
    public:
        const char* what() const noexcept override { return "ambiguous folders"; }
    };

    explicit AppleScriptCleanupService(OsascriptRunner runner);

    const OsascriptRunner& runner() const { return m_runner; }

    QCoro::Task<QList<CleanupAccount>> accounts(std::stop_token stop) override;
    QCoro::Task<QList<MailboxMessage>> scan(QString account, QString mailbox, ScanProgress progress,
                                            std::stop_token stop) override;
    QCoro::Task<TrashOutcome> trash(QString account, QString mailbox, QList<qint64> ids,
                                    TrashShouldContinue shouldContinue, TrashProgress progress,
                                    std::stop_token stop) override;

    // Runs the fast listing program and parses it.
    QCoro::Task<FastListing> accountsFastDetailed(std::stop_token stop) const;
    // Runs the slow listing program for the named accounts, or for every account and the local
    // folders when `only` is empty.
    QCoro::Task<QList<CleanupAccount>> accountsSlow(QStringList only, std::stop_token stop) const;

    // The program texts of the two listing tiers, each sent whole to the runner; empty when the
    // resource is missing.
    static QString fastListingScript();
    static QString slowListingScript();

    // Throws AmbiguousFolders when a record has fewer than 3 or more than 4 fields.
    static FastListing parseFastListing(const QString& output);
    // Container name -> container path, from the samples field of an account record.
    static QHash<QString, QString> containerPaths(const QString& samples);
    // The full path of each folder, in the order of `names`. Throws AmbiguousFolders.
    static QStringList folderPaths(const QStringList& names, const QStringList& parents,
                                   const QString& account, const QHash<QString, QString>& containers);
    static QList<CleanupAccount> merge(const QList<CleanupAccount>& fast, const QList<CleanupAccount>& slow,
                                       const QStringList& order);
    // Folder paths in the Finder's order (numeric, case-insensitive).
    static void sortPaths(QStringList& paths);

private:
    OsascriptRunner m_runner;
};

} // namespace Corvelle
