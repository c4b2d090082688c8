list(APPEND views_sources
  meetings/MeetingListModel.cpp meetings/MeetingListModel.h
  meetings/MeetingOrder.cpp meetings/MeetingOrder.h
  meetings/MeetingsViewModel.cpp meetings/MeetingsViewModel.h
  meetings/MeetingDetailViewModel.cpp meetings/MeetingDetailViewModel.h
  meetings/MeetingRows.h
)
list(APPEND views_qml
  meetings/MeetingsView.qml
  meetings/MeetingDetailView.qml
  meetings/MeetingLink.qml
)
