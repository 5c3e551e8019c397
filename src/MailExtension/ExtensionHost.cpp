/*
 * Runs the mail extension from the command line, in place of a mail program. extensionMain() picks
 * one of two commands: `compose` opens windows that each show the extension's panel and runs the
 * event loop until the sessions are over, and `decide-action` reads message files and prints the
 * extension's decision for each. ComposeHost owns the sessions; a window's close and the host's
 * destruction both go through end(), which tells the handler, takes the window down and signals
 * sessionEnded.
 */
#include "MailExtension/ExtensionHost.h"

#include "MailExtension/MailExtension.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(extension_translations);
}

namespace CorvelleExtension {

namespace {

// Mail's compose window, reduced to the extension's panel.
class ComposeWindow final : public QWidget
{
public:
    explicit ComposeWindow(std::function<void()> closed) : m_closed(std::move(closed))
    {
        setObjectName(QStringLiteral("composeWindow"));
        setWindowTitle(QStringLiteral("Brivane"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window takes its layout's size hint and cannot be resized by the user.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // The session ended otherwise: a later close reports nothing.
    void forget() { m_closed = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        // Emptied before the call: the callback leads to end(), which calls forget() on this same
        // window, and that must not destroy the function while it runs. It also makes the report a
        // single one.
        if (m_closed)
            std::exchange(m_closed, nullptr)();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

// Members are destroyed in reverse order, so the controller goes before the handler that made it,
// and the session they were given goes last.
struct ComposeHost::Session
{
    MEComposeSession session;
    std::unique_ptr<MEComposeSessionHandler> handler;
    std::unique_ptr<MEExtensionViewController> controller;
    QPointer<ComposeWindow> window;
};

ComposeHost::ComposeHost(MEExtension& extension, QObject* parent) : QObject(parent), m_extension(extension) {}

ComposeHost::~ComposeHost()
{
    // Each end() removes the front session, which is what brings the loop to its end.
    while (!m_sessions.empty())
        end(m_sessions.front().get());
}

QWidget* ComposeHost::openSession()
{
    auto session = std::make_unique<Session>();
    // Stays valid after the move into m_sessions: only the unique_ptr moves, not the Session it
    // points to. The window's callback relies on this.
    Session* s = session.get();
    s->handler = m_extension.handler(s->session);
    s->handler->mailComposeSessionDidBegin(s->session);
    s->controller = s->handler->viewController(s->session);
    auto* window = new ComposeWindow([this, s] { end(s); });
    window->layout()->addWidget(s->controller->view());
    s->window = window;
    m_sessions.push_back(std::move(session));
    window->show();
    return window;
}

void ComposeHost::end(Session* session)
{
    // The pointer is only compared, not followed, until it is found, so a session that has already
    // ended is ignored.
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [session](const auto& s) { return s.get() == session; });
    if (it == m_sessions.end())
        return;
    // Taken out of the list first, so that the session is no longer in it when the handler and the
    // sessionEnded receivers run, yet lives on until the reset below.
    std::unique_ptr<Session> ended = std::move(*it);
    m_sessions.erase(it);
    ended->handler->mailComposeSessionDidEnd(ended->session);
    // Later: this may run inside the window's own close event.
    if (ended->window) {
        ended->window->forget();
        ended->window->hide();
        ended->window->deleteLater();
    }
    // The controller deletes its view, which leaves the window; then the handler goes.
    ended.reset();
    Q_EMIT sessionEnded();
}

bool installTranslation(QTranslator& table, const QStringList& languages)
{
    initTranslationResources();
    // The first French or English entry decides. {"de-DE", "en-GB", "fr-FR"} loads the English
    // table; {"fr-FR", "en-US"} returns false and leaves the source texts, which are in French.
    // With neither language the source texts stay as well.
    for (const QString& language : languages) {
        if (language.startsWith(QLatin1String("fr")))
            return false;
        if (language.startsWith(QLatin1String("en")))
            return table.load(QStringLiteral(":/extension-i18n/corvelle_en.qm")) &&
                   QCoreApplication::installTranslator(&table);
    }
    return false;
}

std::optional<MEMessageActionDecision> decideAction(MEExtension& extension, const MEMessage& message)
{
    // Stays empty unless the handler passes a decision. The callback writes to this local, so it
    // has to be called before this function returns.
    std::optional<MEMessageActionDecision> decision;
    extension.handlerForMessageActions().decideAction(
        message, [&decision](std::optional<MEMessageActionDecision> d) { decision = d; });
    return decision;
}

namespace {

int usage()
{
    std::fputs("usage: CorvelleExtension compose [--sessions <n>]\n"
               "       CorvelleExtension decide-action <message file>...\n",
               stderr);
    return 2;
}

int compose(int argc, char** argv, const QStringList& arguments)
{
    int sessions = 1;
    // The program name and the command count too: 2 arguments mean one session, 4 mean "--sessions
    // <n>" with n from 1 to 16. This is checked before QApplication is created, so a wrong call
    // needs no display.
    if (arguments.size() == 4 && arguments.at(2) == QLatin1String("--sessions")) {
        bool ok = false;
        sessions = arguments.at(3).toInt(&ok);
        if (!ok || sessions < 1 || sessions > 16)
            return usage();
    } else if (arguments.size() != 2) {
        return usage();
    }
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brivane"));
    QTranslator table;
    installTranslation(table, QLocale::system().uiLanguages());
    // Declared before the host, which keeps a reference to it: the host is destroyed first and can
    // still end its sessions.
    MailExtension extension;
    ComposeHost host(extension);
    for (int i = 0; i < sessions; ++i)
        host.openSession();
    QObject::connect(&host, &ComposeHost::sessionEnded, &app, [&host] {
        if (host.openSessionCount() == 0)
            QCoreApplication::quit();
    });
    return QApplication::exec();
}

// The largest message file read; a larger one is refused rather than held in memory.
constexpr qint64 kMaxMessageBytes = 64 * 1024 * 1024;

// `name` as it may go to a terminal: control characters and the backslash as escapes (\n, \t, \x1b,
// \\), so that a file name cannot move the cursor, change colours or forge a line of its own.
QByteArray printableName(const QString& name)
{
    QString out;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) // C0, DEL and C1 (0x9b starts a sequence too)
            out += QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
        else
            out += ch;
    }
    return QFile::encodeName(out);
}

// The bytes of the message file at `path`: only a regular file, and only up to kMaxMessageBytes (a
// pipe would wait for a writer, a device may never end).
std::optional<QByteArray> readMessageFile(const QString& path, QByteArray& error)
{
    // O_NONBLOCK lets the open return at once on a pipe without a writer, so that the check below
    // can refuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info = {};
    // Asked of the open descriptor rather than the path, so the file checked is the one read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return std::nullopt;
    }
    QFile file;
    // From here the QFile closes the descriptor, on each return below too; only when open() fails
    // is it closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString().toLocal8Bit();
        return std::nullopt;
    }
    // One byte past the limit tells a file of exactly 64 MB, which is accepted, from a larger one.
    QByteArray bytes = file.read(kMaxMessageBytes + 1);
    if (bytes.size() > kMaxMessageBytes) {
        error = "larger than " + QByteArray::number(kMaxMessageBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    }
    return bytes;
}

int decide(const QStringList& files)
{
    if (files.isEmpty())
        return usage();
    MailExtension extension;
    int status = 0;
    for (const QString& path : files) {
        QByteArray error;
        const std::optional<QByteArray> bytes = readMessageFile(path, error);
        if (!bytes) {
            std::fprintf(stderr, "CorvelleExtension: cannot read %s: %s\n", printableName(path).constData(),
                         error.constData());
            // One unreadable file makes the exit status 1, but the files after it are still
            // handled.
            status = 1;
            continue;
        }
        const MEMessage message(*bytes);
        const std::optional<MEMessageActionDecision> decision = decideAction(extension, message);
        std::printf("%s: %s\n", printableName(path).constData(), decision ? "action" : "no action");
    }
    std::fflush(stdout);
    return status;
}

} // namespace

int extensionMain(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // value() gives an empty string when there is no command, and the call ends in usage().
    const QString command = arguments.value(1);
    if (command == QLatin1String("compose"))
        return compose(argc, argv, arguments);
    if (command == QLatin1String("decide-action"))
        return decide(arguments.mid(2));
    return usage();
}

} // namespace CorvelleExtension
