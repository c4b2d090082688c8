#pragma once

namespace rondevo::buildSettings {

// The CMake cache variable RONDEVO_API_URL as this build was configured with it (may be empty).
extern const char* const apiUrl;
// The CMake cache variable RONDEVO_TILE_URL: the XYZ template of the map tiles.
extern const char* const tileUrl;
// The CMake cache variable RONDEVO_GEOCODER_URL: where address search asks (may be empty).
extern const char* const geocoderUrl;
// The project's version, which the app names itself with to the services it uses.
extern const char* const appVersion;

} // namespace rondevo::buildSettings
