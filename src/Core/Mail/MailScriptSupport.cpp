#include "Core/Mail/MailScriptSupport.h"

#include "Core/Support/Text.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <optional>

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

namespace {

// The Finder-order collator for the current default locale, built again only when that locale changes:
// a caller may sort a listing at every look-up of an account or a folder.
const QCollator& finderCollator()
{
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    thread_local std::optional<QCollator> collator;
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setNumericMode(true);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *collator;
}

} // namespace

void sortLikeFinder(QStringList& names)
{
    const QCollator& collator = finderCollator();
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

} // namespace Corvelle::MailScripts
