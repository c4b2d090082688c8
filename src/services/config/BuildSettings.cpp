/*
 * Each value is a macro the build must define as a string literal, even when empty.
 */
#include "config/BuildSettings.h"

namespace rondevo::buildSettings {

const char* const apiUrl = RONDEVO_API_URL;
const char* const tileUrl = RONDEVO_TILE_URL;
const char* const geocoderUrl = RONDEVO_GEOCODER_URL;
const char* const appVersion = RONDEVO_VERSION;

} // namespace rondevo::buildSettings
