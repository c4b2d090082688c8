#include "config/BuildSettings.h"

namespace rondevo::buildSettings {

const char* const apiUrl = RONDEVO_API_URL;

} // namespace rondevo::buildSettings
