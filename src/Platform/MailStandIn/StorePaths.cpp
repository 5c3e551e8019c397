#include "Platform/MailStandIn/StorePaths.h"

#include "Platform/MailStandIn/MailStore.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace Corvelle::MailStandIn::StorePaths {

bool isValidComponent(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool sameName(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

void sortLikeFinder(QStringList& names)
{
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

QStringList childDirectories(const QString& dir)
{
    QStringList out;
    const QStringList entries =
        QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& e : entries) {
        if (e.startsWith(QLatin1Char('.')) || e == QLatin1String("cur") || e == QLatin1String("new") ||
            e == QLatin1String("tmp"))
            continue;
        out.append(e);
    }
    sortLikeFinder(out);
    return out;
}

QString resolveChild(const QString& dir, const QString& name)
{
    if (!isValidComponent(name))
        throw StoreError(StoreError::Kind::invalidName, QStringLiteral("invalid name: ") + name);
    const QStringList children = childDirectories(dir);
    for (const QString& c : children) {
        if (c == name)
            return dir + QLatin1Char('/') + c;
    }
    for (const QString& c : children) {
        if (sameName(c, name))
            return dir + QLatin1Char('/') + c;
    }
    return {};
}

QString resolveFolder(const QString& accountDir, const QString& path)
{
    QString at = accountDir;
    for (const QString& component : path.split(QLatin1Char('/'))) {
        at = resolveChild(at, component);
        if (at.isEmpty())
            return {};
    }
    return at;
}

bool isMaildir(const QString& dir)
{
    return QFileInfo(dir + QStringLiteral("/cur")).isDir() && QFileInfo(dir + QStringLiteral("/new")).isDir();
}

} // namespace Corvelle::MailStandIn::StorePaths
