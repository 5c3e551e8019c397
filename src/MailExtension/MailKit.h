#pragma once

// The part of Mail's extension interface that this extension sees. Mail (on this platform the host of
// ExtensionHost.h, which plays Mail inside the extension's process) creates the sessions and messages,
// asks the principal class for its handlers and calls them on the main thread; it owns what it
// receives. The extension never reads the sessions and messages it is handed.

#include <QByteArray>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace CorvelleExtension {

// A compose window of Mail.
class MEComposeSession
{
public:
    MEComposeSession() : m_sessionID(QUuid::createUuid()) {}
    QUuid sessionID() const { return m_sessionID; }

private:
    QUuid m_sessionID;
};

// A message that Mail received.
class MEMessage
{
public:
    explicit MEMessage(QByteArray rawData) : m_rawData(std::move(rawData)) {}
    const QByteArray& rawData() const { return m_rawData; }

private:
    QByteArray m_rawData;
};

// What an extension may ask Mail to do with an incoming message.
enum class MEMessageActionDecision
{
    moveToTrash,
    moveToArchive,
    moveToJunk,
    markAsRead,
    markAsUnread,
    flag
};

// The view Mail shows for a compose session. The view is made on first use by loadView(); a view that
// Mail has placed in one of its windows belongs to that window and is not deleted twice.
class MEExtensionViewController
{
public:
    MEExtensionViewController() = default;
    MEExtensionViewController(const MEExtensionViewController&) = delete;
    MEExtensionViewController& operator=(const MEExtensionViewController&) = delete;
    virtual ~MEExtensionViewController() { delete m_view.data(); }

    QWidget* view()
    {
        if (!m_view)
            loadView();
        return m_view;
    }

protected:
    virtual void loadView() = 0;
    void setView(QWidget* view) { m_view = view; }

private:
    QPointer<QWidget> m_view;
};

class MEComposeSessionHandler
{
public:
    virtual ~MEComposeSessionHandler() = default;
    virtual void mailComposeSessionDidBegin(const MEComposeSession& session) = 0;
    virtual void mailComposeSessionDidEnd(const MEComposeSession& session) = 0;
    virtual std::unique_ptr<MEExtensionViewController> viewController(const MEComposeSession& session) = 0;
};

// Called from any thread; the completion is called once, with none for "no action".
class MEMessageActionHandler
{
public:
    using Completion = std::function<void(std::optional<MEMessageActionDecision>)>;
    virtual ~MEMessageActionHandler() = default;
    virtual void decideAction(const MEMessage& message, const Completion& completionHandler) = 0;
};

// The principal class's interface: Mail asks it for the handlers of the capabilities it declares.
class MEExtension
{
public:
    virtual ~MEExtension() = default;
    // Mail keeps no ownership of this one: it lives as long as the process.
    virtual MEMessageActionHandler& handlerForMessageActions() = 0;
    virtual std::unique_ptr<MEComposeSessionHandler> handler(const MEComposeSession& session) = 0;
};

} // namespace CorvelleExtension
