#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace Testing {

// The widget a screen names `name`, found below `parent` the way an accessibility client would: by
// its object name, not through a getter the application itself never calls. A missing or mistyped
// name stops the test at once with the name it looked for, rather than crashing on a null pointer.
template <typename T> T* namedChild(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child named '%s' below '%s'", qPrintable(name), qPrintable(parent->objectName()));
    return found;
}

} // namespace Testing
