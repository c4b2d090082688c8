#pragma once

#include "map/MapCamera.h"

#include <QColor>

class QPainter;

namespace rondevo {

class TileFetcher;

// What a map view draws under its annotations: a neutral background with a faint graticule
// (all that shows where no tile arrives) and the raster tiles the camera lists, a coarser tile
// at hand standing in for one still on its way. Reads the fetcher's pictures, starts nothing.
struct MapPainter {
    QColor background;
    QColor graticule;
    const TileFetcher* tiles = nullptr;
    double devicePixelRatio = 1;

    void paint(QPainter& painter, const mercator::MapCamera& camera) const;

private:
    void paintGraticule(QPainter& painter, const mercator::MapCamera& camera) const;
    void paintTiles(QPainter& painter, const mercator::MapCamera& camera) const;
};

} // namespace rondevo
