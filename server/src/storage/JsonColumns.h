#pragma once

#include "records/Snapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// The few columns that hold JSON: place tags (a list of texts) and notification payloads
// (an object of scalars).
std::string encodeTexts(const std::vector<std::string>& texts);
std::vector<std::string> decodeTexts(std::string_view json);
std::string encodePayload(const Payload& payload);
Payload decodePayload(std::string_view json);

} // namespace rondevo::server
