list(APPEND views_sources
  meetings/RowListModel.cpp meetings/RowListModel.h
  meetings/ScreenModel.cpp meetings/ScreenModel.h
  meetings/MeetingListModel.cpp meetings/MeetingListModel.h
  meetings/MeetingOrder.cpp meetings/MeetingOrder.h
  meetings/MeetingsViewModel.cpp meetings/MeetingsViewModel.h
  meetings/MeetingDetailViewModel.cpp meetings/MeetingDetailViewModel.h
)
list(APPEND views_qml
  meetings/MeetingsView.qml
  meetings/MeetingDetailView.qml
  meetings/ScreenHeader.qml
  meetings/RefreshButton.qml
  meetings/RefreshShortcut.qml
  meetings/SectionTitle.qml
  meetings/MeetingLink.qml
)
