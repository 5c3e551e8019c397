#pragma once

#include "Core/Security/SecretStore.h"
#include "Core/Support/Errors.h"

#include <QString>

namespace Corvelle {

// A refusal of the keychain, with the status of the failed call. Equal when the statuses are equal.
// The description says in French what happened and what the user can do; the Secret Service's own
// text (English, technical) is kept only for the log (systemMessage()).
class KeychainError final : public Error
{
public:
    // Statuses in the keychain's own numbering.
    static constexpr qint32 itemNotFound = -25300;
    static constexpr qint32 duplicateItem = -25299;
    static constexpr qint32 notAvailable = -25291;
    static constexpr qint32 noDefaultKeychain = -25307;
    static constexpr qint32 interactionNotAllowed = -25308;
    static constexpr qint32 userCanceled = -128;
    static constexpr qint32 internalComponent = -2070;
    // This application's own: the key store gave no answer within its time limit.
    static constexpr qint32 timedOut = -2071;
    // This application's own: the keyring is locked and its unlock prompt got no answer in time.
    static constexpr qint32 unlockUnanswered = -2072;

    // `systemMessage` is the Secret Service's own text for the failure, when it gave one.
    explicit KeychainError(qint32 status, QString systemMessage = {});
    // userCanceled, where what the user cancelled was the service's prompt for a new keyring's
    // password: said as such, not as an unlock.
    static KeychainError keyringCreationCanceled();

    qint32 status() const { return m_status; }
    bool cancelledKeyringCreation() const { return m_keyringCreation; }
    const QString& systemMessage() const { return m_systemMessage; }
    // What the user reads: "Erreur du trousseau : " and the cause().
    QString description() const override;
    // The French cause, with what the user can do: a sentence per known status (no key store running,
    // keyring locked, request cancelled, the creation of a new keyring cancelled, no default collection
    // that the service would create, no answer in time, unlock prompt left unanswered); otherwise
    // "code " and the status.
    QString cause() const;

    bool operator==(const KeychainError& other) const { return m_status == other.m_status; }

private:
    qint32 m_status;
    QString m_systemMessage;
    bool m_keyringCreation = false;
};

// Text secrets as generic passwords of the desktop Secret Service (libsecret's synchronous API),
// one item per account under one service name; items carry the attributes "service" and "account".
// A new item is labelled "Brivane – clé API" and goes to the default collection; saving over an
// existing item changes only its secret. Where the service has no default collection yet (a new
// account, a bare desktop), it is asked to create one through its own prompt first; a creation prompt
// dismissed is a cancelled request (KeychainError::userCanceled, said as the creation cancelled:
// keyringCreationCanceled()), and a service that refuses to create
// one leaves the user to (KeychainError::noDefaultKeychain). A locked item or collection is unlocked
// through the service's own prompt; a prompt dismissed leaves it locked
// (KeychainError::interactionNotAllowed). Before waiting on any prompt, noteUnlockPrompt() says so.
// Each call opens its own connection to the service.
//
// Every call blocks the calling thread on D-Bus, possibly for long (an unlock prompt, a service that
// does not answer): the window's thread reaches this store only through a SecretWorker. `stop` cancels
// the D-Bus exchange under way. The store keeps no state. A missing item
// is never an error. Every other failure is a KeychainError; nothing is retried, and nothing is ever
// written anywhere else.
class KeychainService final : public SecretStore
{
public:
    // "com.lumeroc.Corvelle.apikeys".
    static QString defaultServiceName();

    explicit KeychainService(QString service = defaultServiceName());

    // The service name every item of this store carries.
    const QString& service() const { return m_service; }

    // None when the account holds nothing, or holds bytes that are not UTF-8 text.
    std::optional<QString> read(const QString& account, std::stop_token stop = {}) override;
    void save(const QString& secret, const QString& account, std::stop_token stop = {}) override;
    void remove(const QString& account, std::stop_token stop = {}) override;

private:
    QString m_service;
};

} // namespace Corvelle
