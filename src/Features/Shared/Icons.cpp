#include "Features/Shared/Icons.h"

#include "Features/Shared/Fonts.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

namespace Corvelle::DS::Icons {

namespace {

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
        const QStringList cells = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (cells.size() < 2)
            continue;
        const bool filled = cells.size() > 2 && cells.at(2) == QLatin1String("filled");
        result.insert(cells.at(0), Mapping{cells.at(1), filled});
    }
    return result;
}

// The SVG text coloured for one use; lucide draws with "currentColor" and no fill.
QByteArray colouredSvg(const Mapping& mapping, const QColor& color)
{
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(mapping.file);
    if (it == sources.end()) {
        QFile file(QStringLiteral(":/icons/lucide/") + mapping.file + QStringLiteral(".svg"));
        it = sources.insert(mapping.file, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    QByteArray svg = *it;
    svg.replace("currentColor", rgb);
    if (mapping.filled)
        svg.replace("fill=\"none\"", QByteArray("fill=\"" + rgb + "\""));
    return svg;
}

QSvgRenderer* rendererFor(const Mapping& mapping, const QColor& color)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString key = mapping.file + QLatin1Char('|') +
                        (mapping.filled ? QLatin1Char('f') : QLatin1Char('o')) + QLatin1Char('|') +
                        color.name(QColor::HexRgb);
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto renderer = std::make_shared<QSvgRenderer>(colouredSvg(mapping, color));
        it = cache.insert(key, renderer);
    }
    return it->get();
}

void paintFallback(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const qreal side = qMin(rect.width(), rect.height());
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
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

bool isMapped(const QString& name)
{
    return table().contains(name);
}

QString resourcePath(const QString& name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    return QStringLiteral(":/icons/lucide/") + it->file + QStringLiteral(".svg");
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor opaque(color.red(), color.green(), color.blue());
    painter.setOpacity(painter.opacity() * color.alphaF());
    const auto it = table().constFind(name);
    QSvgRenderer* renderer = it == table().constEnd() ? nullptr : rendererFor(*it, opaque);
    if (renderer && renderer->isValid()) {
        const qreal side = qMin(rect.width(), rect.height());
        renderer->render(&painter,
                         QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
    } else {
        paintFallback(painter, rect, opaque);
    }
    painter.restore();
}

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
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
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

} // namespace Corvelle::DS::Icons
