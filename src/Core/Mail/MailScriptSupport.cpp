#include "Core/Mail/MailScriptSupport.h"

#include "Core/Support/Text.h"

#include <QFile>

static void initScriptResources()
{
    // The program texts are compiled into the static core library; make sure they are registered.
    Q_INIT_RESOURCE(corvelle_scripts);
}

namespace Corvelle::MailScripts {

QString programText(const QString& resourceName)
{
    static const bool initialised = [] {
        initScriptResources();
        return true;
    }();
    Q_UNUSED(initialised);
    QFile file(QStringLiteral(":/scripts/") + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QCoro::Task<QString> runProgram(OsascriptRunner runner, QString resourceName, QStringList arguments,
                                OsascriptRunner::Progress progress, std::stop_token stop)
{
    const QString text = programText(resourceName);
    if (text.isEmpty())
        throw MailError::script(-1, QStringLiteral("missing program ") + resourceName);
    co_return co_await runner.run(text, std::move(arguments), std::move(progress), std::move(stop));
}

QString trimLineBreaks(const QString& text)
{
    return Text::trimNewlines(text);
}

} // namespace Corvelle::MailScripts
