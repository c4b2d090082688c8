/*
 * Reads notifications, merges a fresh snapshot with cached places, and supplies the JSON
 * conversions.
 */
#include "records/Snapshot.h"

#include "records/Fields.h"

namespace rondevo {

const AppData AppData::empty{};

std::string AppNotification::title() const {
    const auto entry = payload.find("meeting_title");
    if (entry == payload.end())
        return "Rondevo";
    // Null when the value is not text, for instance a number.
    const std::string* text = entry->second.string();
    return text ? *text : std::string();
}

bool AppNotification::isUnread() const {
    return !readAt || readAt->empty();
}

AppData AppData::merging(const std::vector<Place>& cachedLocations) const& {
    // An absent flag compares unequal to false, so it keeps the reply's own places, just as true
    // does.
    if (locationsIncluded != false)
        return *this;
    AppData merged = *this;
    merged.locations = cachedLocations;
    return merged;
}

AppData AppData::merging(std::vector<Place>&& cachedLocations) && {
    if (locationsIncluded == false)
        locations = std::move(cachedLocations);
    // The explicit move is needed: *this is an lvalue and would otherwise be copied.
    return std::move(*this);
}

// JSONValue has no field table, being one scalar and not an object.
RONDEVO_JSON_RECORD(JSONValue)
RONDEVO_JSON_RECORD(AppNotification)
RONDEVO_JSON_RECORD(AppData)

} // namespace rondevo
