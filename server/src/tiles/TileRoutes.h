#pragma once

namespace rondevo::server {

class MbTiles;
class Router;

// GET /tiles/{z}/{x}/{y}.png: map tiles from the server's MBTiles file, for anyone (tiles are
// public), cacheable for a day and revalidated by ETag; 404 for a tile the set does not hold.
void registerTileRoutes(Router& router, MbTiles& tiles);

} // namespace rondevo::server
