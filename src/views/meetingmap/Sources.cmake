list(APPEND views_sources
  meetingmap/MeetingMapViewModel.cpp meetingmap/MeetingMapViewModel.h
)
list(APPEND views_qml
  meetingmap/MeetingMapView.qml
)
