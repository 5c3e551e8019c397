#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace Corvelle::DS::Icons {

// Where a symbol name leads: an SVG under ":/icons/lucide/", drawn as an outline, with every shape
// filled, or solid: one shape filled and the other strokes cut out of it.
struct Mapping
{
    QString file;
    bool filled = false;
    int solidPart = -1; // index of the filled shape of a solid symbol
    friend bool operator==(const Mapping&, const Mapping&) = default;
};

// The symbol table from ":/icons/symbols.tsv" (name, icon file, optional "filled" or "solid:N"),
// read once.
const QHash<QString, Mapping>& table();

// Draws the symbol fitted into `rect` in `color`. An unmapped name draws a visible fallback, a
// crossed box, never nothing.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& color, int size = 16);

} // namespace Corvelle::DS::Icons
