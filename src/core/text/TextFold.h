#pragma once

#include <string>
#include <string_view>

namespace rondevo {

// Folds UTF-8 text for search: canonical decomposition, combining marks dropped, full case
// folding, and đ/Đ read as d — Vietnamese users type "duong" for "đường", and the letter has
// no decomposition that would drop its stroke. "Quán ăn" folds to "quan an".
std::string foldForSearch(std::string_view text);

// True when the folded needle occurs in the folded haystack; an empty needle always does.
bool containsFolded(std::string_view foldedHaystack, std::string_view foldedNeedle);

} // namespace rondevo
