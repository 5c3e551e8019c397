#pragma once

#include "MailExtension/ExtensionLog.h"
#include "MailExtension/MailKit.h"

#include <QString>

namespace CorvelleExtension {

// The URL that hands the user over to the application's assistant: scheme "corvelle", the intent as
// the host, nothing else. The application reads the same text (its own copy).
inline constexpr char kComposeURL[] = "corvelle://compose";

// One per compose window: logs the window's opening and closing and gives Mail the panel to show in
// it. Main thread.
class ComposeSessionHandler final : public MEComposeSessionHandler
{
public:
    ComposeSessionHandler();

    void mailComposeSessionDidBegin(const MEComposeSession& session) override;
    void mailComposeSessionDidEnd(const MEComposeSession& session) override;
    // A new controller at every call.
    std::unique_ptr<MEExtensionViewController> viewController(const MEComposeSession& session) override;

private:
    Logger m_logger;
};

// Shows the compose panel in a view of 300 × 150 at 0, 0.
class ComposeSessionViewController final : public MEExtensionViewController
{
public:
    static QSize viewSize() { return {300, 150}; }

protected:
    void loadView() override;
};

// Opens the compose URL through the desktop, as the panel's button does; the outcome is not looked at.
void openComposeURL();

} // namespace CorvelleExtension
