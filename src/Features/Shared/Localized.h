#pragma once

#include <QCoreApplication>
#include <QString>

namespace Corvelle::DS {

// Texts handed to the shared controls are looked up in one table, the context "Localizable", when
// shown; a text with no entry there is shown verbatim. Callers register their texts for translation
// with QT_TRANSLATE_NOOP("Localizable", "...").
inline QString localized(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QCoreApplication::translate("Localizable", text.toUtf8().constData());
}

} // namespace Corvelle::DS
