/*
 * Draws the map from back to front: background, graticule lines, then tiles on top. Each slot the
 * camera lists gets its own picture or an enlarged piece of a coarser one, and where neither is at
 * hand the lines stay visible.
 */
#include "MapPainter.h"

#include "map/TileFetcher.h"

#include <QPainter>

#include <cmath>

namespace rondevo {

using namespace mercator;

void MapPainter::paint(QPainter& painter, const MapCamera& camera) const {
    painter.fillRect(QRectF(0, 0, camera.width(), camera.height()), background);
    paintGraticule(painter, camera);
    paintTiles(painter, camera);
}

void MapPainter::paintGraticule(QPainter& painter, const MapCamera& camera) const {
    // A sense of place and movement where no tile has arrived.
    const MapCamera::Graticule lines = camera.graticule();
    // Saved and restored so that the pen and the switched-off antialiasing do not reach the tiles.
    painter.save();
    painter.setPen(QPen(graticule, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (double x : lines.xs)
        painter.drawLine(QPointF(x, 0), QPointF(x, camera.height()));
    for (double y : lines.ys)
        painter.drawLine(QPointF(0, y), QPointF(camera.width(), y));
    painter.restore();
}

void MapPainter::paintTiles(QPainter& painter, const MapCamera& camera) const {
    if (!tiles)
        return;
    for (const MapCamera::TileSlot& slot : camera.tiles(devicePixelRatio)) {
        const QRectF rect(slot.x, slot.y, slot.side, slot.side);
        const QImage image = tiles->tile(slot.id);
        if (!image.isNull()) {
            // Drawn pixel for device pixel, unless the zoom lies between levels.
            painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                  std::abs(slot.side * devicePixelRatio - image.width()) > 0.01);
            painter.drawImage(rect, image);
            continue;
        }
        // Until it arrives, an enlarged part of a coarser tile already at hand stands in.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (int up = 1; up <= 4 && slot.id.z - up >= minZoom; ++up) {
            const TileId parent{slot.id.z - up, slot.id.x >> up, slot.id.y >> up};
            const QImage coarse = tiles->tile(parent);
            if (coarse.isNull())
                continue;
            // One tile covers 1/2^up of its ancestor's side. For x 13, y 6 and up 2 the parent is
            // x 3, y 1; in a 256 pixel picture the part is 64 wide and starts at (64, 128).
            const double part = double(coarse.width()) / (1 << up);
            const QRectF source((slot.id.x - (parent.x << up)) * part,
                                (slot.id.y - (parent.y << up)) * part, part, part);
            painter.drawImage(rect, coarse, source);
            break;
        }
    }
}

} // namespace rondevo
