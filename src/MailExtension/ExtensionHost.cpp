#include "MailExtension/ExtensionHost.h"

#include "MailExtension/MailExtension.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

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
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // The session ended otherwise: a later close reports nothing.
    void forget() { m_closed = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (m_closed)
            std::exchange(m_closed, nullptr)();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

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
    while (!m_sessions.empty())
        end(m_sessions.front().get());
}

QWidget* ComposeHost::openSession()
{
    auto session = std::make_unique<Session>();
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

QWidget* ComposeHost::window(qsizetype index) const
{
    return m_sessions.at(size_t(index))->window;
}

const MEComposeSessionHandler* ComposeHost::handler(qsizetype index) const
{
    return m_sessions.at(size_t(index))->handler.get();
}

void ComposeHost::end(Session* session)
{
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [session](const auto& s) { return s.get() == session; });
    if (it == m_sessions.end())
        return;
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

int decide(const QStringList& files)
{
    if (files.isEmpty())
        return usage();
    MailExtension extension;
    int status = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "CorvelleExtension: cannot read %s: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
            status = 1;
            continue;
        }
        const MEMessage message(file.readAll());
        const std::optional<MEMessageActionDecision> decision = decideAction(extension, message);
        std::printf("%s: %s\n", qPrintable(path), decision ? "action" : "no action");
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
    const QString command = arguments.value(1);
    if (command == QLatin1String("compose"))
        return compose(argc, argv, arguments);
    if (command == QLatin1String("decide-action"))
        return decide(arguments.mid(2));
    return usage();
}

} // namespace CorvelleExtension
