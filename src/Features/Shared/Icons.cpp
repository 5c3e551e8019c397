/*
 * Turns symbol names into drawings: a name leads through the table to a Mapping, whose SVG text is
 * read, recoloured, parsed and rendered. Pixmaps and icons go through paint(), which chooses
 * between a plain render, a solid one and the crossed box. The table, the SVG texts and the
 * renderers stay in function statics for the life of the process, which ties callers to one
 * thread.
 */
#include "Features/Shared/Icons.h"

#include "Features/Shared/Fonts.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

namespace Corvelle::DS::Icons {

namespace {

// An unreadable table gives an empty hash, so each name then draws the fallback. When a name
// occurs twice, the later line replaces the earlier.
QHash<QString, Mapping> loadTable()
{
    ensureResources();
    QHash<QString, Mapping> result;
    QFile file(QStringLiteral(":/icons/symbols.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Skipping empty parts lets several tabs in a row align the columns.
        const QStringList cells = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (cells.size() < 2)
            continue;
        Mapping mapping{cells.at(1)};
        const QString variant = cells.size() > 2 ? cells.at(2) : QString();
        mapping.filled = variant == QLatin1String("filled");
        // "solid:2" gives 2, the third shape.
        if (variant.startsWith(QLatin1String("solid:")))
            mapping.solidPart = variant.mid(6).toInt();
        result.insert(cells.at(0), mapping);
    }
    return result;
}

QString svgPath(const QString& file)
{
    return QStringLiteral(":/icons/lucide/") + file + QStringLiteral(".svg");
}

QByteArray sourceOf(const QString& file)
{
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(file);
    if (it == sources.end()) {
        QFile f(svgPath(file));
        // A file that cannot be read is kept as empty text; its renderer is invalid, which leads
        // paint() to the fallback.
        it = sources.insert(file, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return *it;
}

bool isShape(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    for (const char* tag : {"<path", "<circle", "<rect", "<line", "<polyline", "<polygon", "<ellipse"})
        if (t.startsWith(tag))
            return true;
    return false;
}

enum class Part
{
    all,
    solidOnly,
    withoutSolid
};

// The SVG text coloured for one use; lucide draws with "currentColor", no fill, one shape a line.
QByteArray colouredSvg(const Mapping& mapping, const QColor& color, Part part)
{
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    QByteArray svg;
    int shape = -1;
    for (const QByteArray& line : sourceOf(mapping.file).split('\n')) {
        if (isShape(line)) {
            // Shapes count from 0 in file order; other lines, such as the svg element, are kept
            // for each part. With a solidPart of -1 no shape matches.
            ++shape;
            const bool solid = shape == mapping.solidPart;
            if ((part == Part::solidOnly && !solid) || (part == Part::withoutSolid && solid))
                continue;
        }
        svg += line + '\n';
    }
    svg.replace("currentColor", rgb);
    if (mapping.filled || part == Part::solidOnly)
        svg.replace("fill=\"none\"", QByteArray("fill=\"" + rgb + "\""));
    return svg;
}

// The cache owns the renderer, so callers must not delete it. The key leaves out alpha, which
// paint() applies as painter opacity instead.
QSvgRenderer* rendererFor(const Mapping& mapping, const QColor& color, Part part)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString key = mapping.file + QLatin1Char('|') + QString::number(int(mapping.filled)) +
                        QString::number(mapping.solidPart) + QString::number(int(part)) + QLatin1Char('|') +
                        color.name(QColor::HexRgb);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<QSvgRenderer>(colouredSvg(mapping, color, part)));
    return it->get();
}

// A solid symbol: the filled shape with the other strokes cut out, so what lies behind shows through.
void paintSolid(QPainter& painter, const QRectF& target, const Mapping& mapping, const QColor& color)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels to stay sharp: a 16-px target at ratio 2 gets a 32-px layer. The
    // minimum of 1 by 1 avoids a null image for a tiny target.
    QImage layer((target.size() * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), target.size());
        rendererFor(mapping, color, Part::solidOnly)->render(&p, box);
        // DestinationOut erases the layer where the strokes fall. Done directly on the caller's
        // painter it would erase the background too, hence the separate layer.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        rendererFor(mapping, color, Part::withoutSolid)->render(&p, box);
    }
    painter.drawImage(target, layer);
}

void paintFallback(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const qreal side = qMin(rect.width(), rect.height());
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The stroke is a twelfth of the side but at least 1: a side of 24 gives 2, a side of 8 gives
    // 1.
    const qreal w = qMax<qreal>(1.0, side / 12);
    const QRectF inner = box.adjusted(w, w, -w, -w);
    QPen pen(color, w);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(inner);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomLeft());
}

} // namespace

const QHash<QString, Mapping>& table()
{
    static const QHash<QString, Mapping> t = loadTable();
    return t;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor opaque(color.red(), color.green(), color.blue());
    // Multiplied in, so a faded painter stays faded: opacity 0.5 with alpha 0.5 draws at 0.25.
    painter.setOpacity(painter.opacity() * color.alphaF());
    const auto it = table().constFind(name);
    const qreal side = qMin(rect.width(), rect.height());
    // The largest centred square: a 20 by 16 rect gets a 16-px square, 2 px in from the left.
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QSvgRenderer* renderer = it == table().constEnd() ? nullptr : rendererFor(*it, opaque, Part::all);
    if (!renderer || !renderer->isValid())
        paintFallback(painter, rect, opaque);
    else if (it->solidPart >= 0)
        paintSolid(painter, target, *it, opaque);
    else
        renderer->render(&painter, target);
    painter.restore();
}

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    // With the ratio set, painting below uses logical units: size 16 at ratio 2 has 32 pixels but
    // is still drawn as 0 to 16.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int size)
{
    QIcon result;
    // Two densities, so that QIcon has a sharp pixmap for a ratio of 2 as well.
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

} // namespace Corvelle::DS::Icons
