#pragma once

#include <QString>
#include <exception>

// Failures and cancellation.
//
// Every failure an operation reports to the user is a typed exception deriving from `Error`
// (AIError, MailError, CleanupError, KeychainError, ...). `description()` gives the French text the
// user reads, already looked up in the translation table where that text is meant to be translated.
//
// A cancellation is NOT an Error: it is the single type `Cancelled`, thrown by any operation whose
// std::stop_token was stopped. Callers catch `Cancelled` first and show nothing for it.
namespace Corvelle {

class Error : public std::exception
{
public:
    ~Error() override = default;
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

class Cancelled final : public std::exception
{
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// The text the user reads for a failure: an Error's description; anything that is not one of ours
// still says what happened.
QString describe(const std::exception& error);

} // namespace Corvelle
