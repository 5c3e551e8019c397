#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

// How the tests find a widget: by the object name its screen gives it, below a parent, the way an
// accessibility client would, not through a getter the application itself never calls. Every look-up
// by name goes through these functions.
//
// A look-up that finds nothing cannot tell a control that is gone from a name the screen no longer
// uses, so a check that a control is missing or hidden would pass after a rename. Here a test that
// finds nothing under a name must also find something under it, before or after, in the same test
// function and data row: it shows the control there in another state. When the test run ends, a name
// some test only ever missed fails it, so that a renamed control fails its absence checks as surely
// as its presence checks.
namespace Testing {

namespace Detail {

class FoundNames
{
public:
    static FoundNames& instance()
    {
        static FoundNames names;
        return names;
    }

    void found(const QString& name)
    {
        const QString test = currentTest();
        m_found[test].insert(name);
        m_missing[test].remove(name);
    }
    // Nothing was found under `name` below `parent`: fine once the same test finds it.
    void missing(const QObject* parent, const QString& name)
    {
        const QString test = currentTest();
        if (!m_found.value(test).contains(name))
            m_missing[test].insert(name, parent->objectName());
    }

    // The run is over: every name a test missed and never found fails it.
    ~FoundNames()
    {
        QStringList faults;
        for (auto test = m_missing.cbegin(); test != m_missing.cend(); ++test) {
            for (auto name = test->cbegin(); name != test->cend(); ++name)
                faults << QStringLiteral(
                              "%1 found nothing named '%2' below '%3' and nothing by that name at all")
                              .arg(test.key(), name.key(), name.value());
        }
        if (!faults.isEmpty())
            qFatal("%s: a check that a control is missing or hidden passes whatever the screen calls its "
                   "controls; show it present in the same test (or mend the test that stopped before)",
                   qPrintable(faults.join(QStringLiteral("; "))));
    }

private:
    static QString currentTest()
    {
        return QString::fromLatin1(QTest::currentTestFunction()) + u'(' +
               QString::fromLatin1(QTest::currentDataTag()) + u')';
    }

    QHash<QString, QSet<QString>> m_found;             // test → names found
    QHash<QString, QHash<QString, QString>> m_missing; // test → name missed → its parent's name
};

} // namespace Detail

// The child named `name`, which must be there: a missing or mistyped name stops the test at once with
// the name it looked for, rather than crashing on a null pointer.
template <typename T>
T* namedChild(const QObject* parent, const QString& name,
              Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    T* found = parent->findChild<T*>(name, options);
    if (!found)
        qFatal("no child named '%s' below '%s'", qPrintable(name), qPrintable(parent->objectName()));
    Detail::FoundNames::instance().found(name);
    return found;
}

// Every child named `name`, in the order of the object tree; none while there is none yet (a test
// waiting for one to come). A test that expects none checks `absent` instead.
template <typename T>
QList<T*> namedChildren(const QObject* parent, const QString& name,
                        Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    QList<T*> found = parent->findChildren<T*>(name, options);
    if (!found.isEmpty())
        Detail::FoundNames::instance().found(name);
    return found;
}

// Whether nothing (no `T`) below `parent` is named `name` now; the same test must find that name too.
template <typename T = QObject> bool absent(const QObject* parent, const QString& name)
{
    if (parent->findChild<T*>(name)) {
        Detail::FoundNames::instance().found(name);
        return false;
    }
    Detail::FoundNames::instance().missing(parent, name);
    return true;
}

// The child named `name` that `parent` shows, or null while none shows: a screen built once hides what
// its state lacks. With none by that name at all, the same test must find that name too.
template <typename T = QWidget>
T* shownChild(const QWidget* parent, const QString& name,
              Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    const QList<T*> found = namedChildren<T>(parent, name, options);
    if (found.isEmpty())
        Detail::FoundNames::instance().missing(parent, name);
    for (T* child : found) {
        if (child->isVisibleTo(parent))
            return child;
    }
    return nullptr;
}

// The last of the children named `name` (of siblings, the one added last), or null while there is none
// (a banner replaced or cleared stays until it has slid away). With none, the same test must find that
// name too.
template <typename T>
T* newestChild(const QObject* parent, const QString& name,
               Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    const QList<T*> found = namedChildren<T>(parent, name, options);
    if (found.isEmpty()) {
        Detail::FoundNames::instance().missing(parent, name);
        return nullptr;
    }
    return found.last();
}

} // namespace Testing
