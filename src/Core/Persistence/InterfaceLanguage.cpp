// The interface language chosen at start: the preferred localisations and the translation tables.
#include "Core/Persistence/InterfaceLanguage.h"

#include "Core/Persistence/PreferencesStore.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

// Kept outside every namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is
// expanded, and inside a namespace that name would not link.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(corvelle_translations);
}

namespace Corvelle::InterfaceLanguage {

namespace {

const QString kInterfaceLanguage = QStringLiteral("interface.language.v1");

// The tables currently installed, owned here because the application keeps only a plain pointer to
// a translator. A null member means that no such table is in force.
struct Installed
{
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
};

Installed& installed()
{
    static Installed tables;
    return tables;
}

void remove(std::unique_ptr<QTranslator>& translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// Gives back a table only when it was both loaded and installed; otherwise the translator is freed
// here and the slot stays null.
std::unique_ptr<QTranslator> load(const QString& path)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

QStringList preferredLocalizations(const Defaults& defaults)
{
    const QString code = defaults.stringValue(kInterfaceLanguage).value_or(QString());
    if (code.isEmpty())
        return PreferencesStore::systemLocalizations();
    if (code.startsWith(QStringLiteral("en")) || code.startsWith(QStringLiteral("fr")))
        return {code};
    return {QStringLiteral("fr")};
}

QString englishTablePath()
{
    // The static's initialiser runs once, so the resource is registered before the path is first
    // handed out.
    static const bool ready = [] {
        initTranslationResources();
        return true;
    }();
    Q_UNUSED(ready);
    return QStringLiteral(":/i18n/corvelle_en.qm");
}

void apply(const QStringList& preferred)
{
    // Comes first because displayLanguage() below reads this list: ["en-GB"] gives "en" and loads
    // the English table, ["fr"] leaves tables.own null.
    PreferencesStore::setPreferredLocalizations(preferred);
    Installed& tables = installed();
    remove(tables.own);
    remove(tables.qt);
    const bool english = PreferencesStore::displayLanguage() == QStringLiteral("en");
    if (english)
        tables.own = load(englishTablePath());
    // Qt's own texts (standard buttons, context menus) in the same language; the table is optional.
    const QString qtTable = english ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_fr");
    tables.qt = load(QLibraryInfo::path(QLibraryInfo::TranslationsPath) % QLatin1Char('/') % qtTable);
}

} // namespace Corvelle::InterfaceLanguage
