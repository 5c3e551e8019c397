#pragma once

#include <QChar>
#include <QStringList>
#include <initializer_list>

// Writing the reading programs' output in tests: the separators of the formats, and lists of UTF-8
// literals.
namespace ScriptOutput {

inline const QChar US(0x1F);
inline const QChar RS(0x1E);
inline const QChar GS(0x1D);
inline const QChar FS(0x1C);

inline QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace ScriptOutput
