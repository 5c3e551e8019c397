#pragma once

#include "Core/Support/Errors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The vocabulary every exchange with Mail shares: the two records that cross the Mail interface,
// the user-facing errors of Mail operations and folder scans, and the interface itself.
namespace Corvelle {

// One account of Mail as the in-process library lists it. Identified by `name`.
struct MailAccountInfo
{
    // The account's name in Mail; the empty string stands for the local folders ("Sur mon Mac").
    QString name;
    // The account type as Mail reports it; "local" for the local folders.
    QString type;
    bool isEnabled = false;
    // Full folder paths inside the account, components joined with "/".
    QStringList mailboxes;

    const QString& id() const { return name; }
    // True when a folder path begins with "[Gmail]/" or "[Google Mail]/" (exact, case-sensitive).
    bool isGmail() const;

    bool operator==(const MailAccountInfo&) const = default;
};
size_t qHash(const MailAccountInfo& account, size_t seed = 0);

// The message selected in Mail, or a flow item turned into the same shape for a reply draft.
struct MailMessageSnapshot
{
    // The Message-ID header, without angle brackets.
    QString messageID;
    QString subject;
    // Sender as Mail shows it (display name and address).
    QString sender;
    // Empty for the local folders.
    QString accountName;
    // Full folder path of the message inside its account.
    QString mailboxName;
    // Plain-text body, possibly cut to the length the caller asked for.
    QString body;
    bool bodyWasTruncated = false;
    // How many messages were selected in Mail when it was read (1 for a snapshot built from a flow item).
    int selectedCount = 1;
    // The Reply-To address list; empty when the message has none.
    QString replyTo;
    // Mail's numeric id of the message the user picked; 0 when unknown. With it, an action reaches
    // that message and no other holding the same Message-ID (a copy, a look-alike).
    qint64 mailID = 0;

    bool operator==(const MailMessageSnapshot&) const = default;
};
size_t qHash(const MailMessageSnapshot& message, size_t seed = 0);

// The failure of a Mail operation. `description()` is the French sentence shown to the user, looked
// up in the translation table (context "MailError"); payloads are inserted as they are.
class MailError final : public Error
{
public:
    enum class Case
    {
        forbiddenDestination, // payload: destination folder path
        unreliableSource,     // payload: source folder path
        noReplyAddress,       // payload: the reply target
        mailboxNotFound,      // payload: a folder name (may be empty)
        script,               // payload: code and message
        automationDenied,
        mailNotRunning,
        noSelection,
        multipleSelection,
        messageNotFound,
        crossAccount,
        moveNotConfirmed,
        ambiguousMessage, // several messages of the folder hold the Message-ID
    };

    static MailError forbiddenDestination(QString path)
    {
        return MailError(Case::forbiddenDestination, std::move(path));
    }
    static MailError unreliableSource(QString path)
    {
        return MailError(Case::unreliableSource, std::move(path));
    }
    static MailError noReplyAddress(QString target)
    {
        return MailError(Case::noReplyAddress, std::move(target));
    }
    static MailError mailboxNotFound(QString name)
    {
        return MailError(Case::mailboxNotFound, std::move(name));
    }
    static MailError script(int code, QString message)
    {
        MailError e(Case::script, std::move(message));
        e.m_code = code;
        return e;
    }
    static MailError automationDenied() { return MailError(Case::automationDenied); }
    static MailError mailNotRunning() { return MailError(Case::mailNotRunning); }
    static MailError noSelection() { return MailError(Case::noSelection); }
    static MailError multipleSelection() { return MailError(Case::multipleSelection); }
    static MailError messageNotFound() { return MailError(Case::messageNotFound); }
    static MailError crossAccount() { return MailError(Case::crossAccount); }
    static MailError moveNotConfirmed() { return MailError(Case::moveNotConfirmed); }
    static MailError ambiguousMessage() { return MailError(Case::ambiguousMessage); }

    Case kind() const { return m_case; }

    QString description() const override;

    bool operator==(const MailError& other) const
    {
        return m_case == other.m_case && m_text == other.m_text && m_code == other.m_code;
    }

private:
    explicit MailError(Case c, QString text = {}) : m_case(c), m_text(std::move(text)) {}

    Case m_case;
    QString m_text; // the path, the reply target, the folder name or the script message
    int m_code = 0; // the script error number (0 unless the case is script)
};

// The two errors of a folder scan. `description()` is looked up in the translation table
// (context "CleanupError").
class CleanupError final : public Error
{
public:
    enum class Case
    {
        unreadableScan, // the scan program's output does not have the expected shape
        mailboxChanged, // script error 9010: the folder changed while it was being scanned
    };

    explicit CleanupError(Case c) : m_case(c) {}
    static CleanupError unreadableScan() { return CleanupError(Case::unreadableScan); }
    static CleanupError mailboxChanged() { return CleanupError(Case::mailboxChanged); }

    Case kind() const { return m_case; }
    QString description() const override;

    bool operator==(const CleanupError& other) const { return m_case == other.m_case; }

private:
    Case m_case;
};
inline size_t qHash(const CleanupError& error, size_t seed = 0)
{
    return ::qHash(int(error.kind()), seed);
}

// The application's work on the message selected in Mail. Every operation is synchronous, runs on
// the main thread (it holds it for the whole call: a move may wait up to about ten seconds for the
// message to show up in its destination) and throws MailError.
class MailIntegrationService
{
public:
    virtual ~MailIntegrationService() = default;

    // Every account of Mail, then the local folders (empty name, type "local") last.
    virtual QList<MailAccountInfo> listAccounts() = 0;
    // The message selected in Mail, its body cut to `maxBodyCharacters` user-perceived characters.
    virtual MailMessageSnapshot readSelectedMessage(int maxBodyCharacters) = 0;
    // Moves the message to `toMailbox` (a full folder path) inside its own account.
    virtual void moveMessage(const MailMessageSnapshot& message, const QString& toMailbox) = 0;
    // Opens a reply draft in Mail whose content is MailQuote::replyBody(body, message).
    virtual void createReplyDraft(const MailMessageSnapshot& to, const QString& body, bool replyAll) = 0;
};

} // namespace Corvelle
