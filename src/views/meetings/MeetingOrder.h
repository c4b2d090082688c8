#pragma once

#include "records/Meeting.h"

#include <vector>

namespace rondevo {

// The order of the home screen and the meetings list: by start, earliest first. A meeting whose
// date or time cannot be read has no start and counts as the most distant future, so those come
// last; meetings with equal keys keep the order the snapshot gave them.
std::vector<Meeting> inMeetingOrder(std::vector<Meeting> meetings);

} // namespace rondevo
