#pragma once

// What Mail does with its extension, played inside the extension's own process: this platform has no
// Mail to load it. Each compose window is a window of ours showing the extension's panel; closing it
// ends its session. A message handed over for a decision is given to the action handler exactly as
// Mail would. Main thread.

#include "MailExtension/MailKit.h"

#include <QObject>
#include <QStringList>
#include <vector>

class QTranslator;

namespace CorvelleExtension {

class ComposeHost final : public QObject
{
    Q_OBJECT

public:
    explicit ComposeHost(MEExtension& extension, QObject* parent = nullptr);
    // Ends the sessions still open.
    ~ComposeHost() override;

    // Opens one compose window: a new session, a new handler asked of the extension, its "did begin",
    // then its view controller's view shown in the window. Returns the window.
    QWidget* openSession();
    qsizetype openSessionCount() const { return qsizetype(m_sessions.size()); }

Q_SIGNALS:
    // The window of a session closed and its handler heard "did end".
    void sessionEnded();

private:
    struct Session;
    void end(Session* session);

    MEExtension& m_extension;
    std::vector<std::unique_ptr<Session>> m_sessions;
};

// The extension's table: the panel's texts stay in French (the source) unless the first of `languages`
// (the system's, most wanted first) that the extension has a table for is English. True when the
// English table was installed into `table`.
bool installTranslation(QTranslator& table, const QStringList& languages);

// Mail's question about one incoming message; returns the extension's decision (none: no action).
std::optional<MEMessageActionDecision> decideAction(MEExtension& extension, const MEMessage& message);

// The entry of the extension's process, in place of the system's extension main routine. The host's
// request is the command line:
//   CorvelleExtension compose [--sessions <n>]     n compose windows (1 by default), until all are closed
//   CorvelleExtension decide-action <file>...      one decision per message file, printed on stdout
int extensionMain(int argc, char** argv);

} // namespace CorvelleExtension
