#pragma once

#include "records/Meeting.h"
#include "screen/RowListModel.h"

#include <vector>

namespace rondevo {

// Meetings as list rows whose roles are the keys of RecordValues::meeting, so a delegate hands
// its `model` straight to MeetingRow.
class MeetingListModel : public RowListModel {
    Q_OBJECT

public:
    explicit MeetingListModel(QObject* parent = nullptr);

    void setMeetings(const std::vector<Meeting>& meetings);
};

} // namespace rondevo
