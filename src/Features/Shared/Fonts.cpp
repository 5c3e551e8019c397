/*
 * Builds the DM Sans fonts of the interface and registers their files from the compiled resources.
 * The text styles go through dmSans() and keep their QFont in a function static, made on first
 * use. registerFonts() initialises the resources before it lists the font directory, which would
 * otherwise be empty.
 */
#include "Features/Shared/Fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and cannot be
// used inside one.
static void initDesignSystemResources()
{
    // The resource object lives in a static library; make sure its initialiser is linked in.
    Q_INIT_RESOURCE(corvelle_ds_resources);
}

namespace Corvelle::DS {

void ensureResources()
{
    static const bool done = [] {
        initDesignSystemResources();
        return true;
    }();
    Q_UNUSED(done);
}

namespace Font {

namespace {
const QString family = QStringLiteral("DM Sans");
}

QFont dmSans(qreal size, QFont::Weight weight)
{
    const bool regular = weight == QFont::Normal;
    QFont font(family);
    // The style name picks the face file itself, so a medium face is never a synthesised bold.
    font.setStyleName(regular ? QStringLiteral("Regular") : QStringLiteral("Medium"));
    font.setWeight(regular ? QFont::Normal : QFont::Medium);
    // Pixel sizes are whole numbers of at least 1: 12.5 becomes 13 and 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

QFont title()
{
    static const QFont f = dmSans(17, QFont::Medium);
    return f;
}
QFont listTitle()
{
    static const QFont f = dmSans(15, QFont::Medium);
    return f;
}
QFont body()
{
    static const QFont f = dmSans(13, QFont::Normal);
    return f;
}
QFont strong()
{
    static const QFont f = dmSans(13, QFont::Medium);
    return f;
}
QFont secondary()
{
    static const QFont f = dmSans(12, QFont::Normal);
    return f;
}
QFont caption()
{
    static const QFont f = dmSans(11, QFont::Medium);
    return f;
}
QFont meta()
{
    static const QFont f = dmSans(11, QFont::Normal);
    return f;
}

void registerFonts()
{
    ensureResources();
    static QSet<QString> registered;
    const QDir dir(QStringLiteral(":/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = dir.filePath(file);
        if (registered.contains(path))
            continue;
        // Only successes are remembered, so a file that failed is tried again on the next call.
        if (QFontDatabase::addApplicationFont(path) >= 0)
            registered.insert(path);
    }
}

} // namespace Font
} // namespace Corvelle::DS
