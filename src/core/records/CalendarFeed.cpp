/*
 * Supplies the JSON conversions of the calendar feed reply, driven by its field table.
 */
#include "records/CalendarFeed.h"

#include "records/Fields.h"

namespace rondevo {

RONDEVO_JSON_RECORD(CalendarFeedResponse)

} // namespace rondevo
