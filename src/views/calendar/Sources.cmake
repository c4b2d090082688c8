list(APPEND views_sources
  calendar/MeetingCalendarExport.cpp calendar/MeetingCalendarExport.h
  calendar/CalendarFeedModel.cpp calendar/CalendarFeedModel.h
)
list(APPEND views_qml
  calendar/AddToCalendar.qml
  calendar/CalendarFeedRow.qml
)
