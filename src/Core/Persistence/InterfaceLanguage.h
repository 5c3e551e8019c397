#pragma once

#include "Core/Persistence/Defaults.h"

#include <QStringList>

namespace Corvelle::InterfaceLanguage {

// The preferred localisations the stored interface language ("interface.language.v1") asks for:
// [code] for a code beginning with "en" or "fr", ["fr"] (the source language) for any other code,
// and the system's languages that have a localisation when no language is stored.
QStringList preferredLocalizations(const Defaults& defaults);

// Puts `preferred` in force for the process: `PreferencesStore::displayLanguage()` follows it (date
// labels, the analysis prompt) and the English table is installed when it says "en", removed
// otherwise, together with Qt's own table of that language when the system has one. Called by the
// start-up before the first window; main thread.
void apply(const QStringList& preferred);

// The English table embedded at build (":/i18n/corvelle_en.qm").
QString englishTablePath();

} // namespace Corvelle::InterfaceLanguage
