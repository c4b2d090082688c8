#pragma once

namespace rondevo::buildSettings {

// The CMake cache variable RONDEVO_API_URL as this build was configured with it (may be empty).
extern const char* const apiUrl;

} // namespace rondevo::buildSettings
