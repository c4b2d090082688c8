list(APPEND views_sources
  meetingmap/MeetingMapViewModel.cpp meetingmap/MeetingMapViewModel.h
)
