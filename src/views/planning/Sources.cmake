list(APPEND views_sources
  planning/CreateMeetingViewModel.cpp planning/CreateMeetingViewModel.h
  planning/MeetingPlacePickerViewModel.cpp planning/MeetingPlacePickerViewModel.h
  planning/PollViewModel.cpp planning/PollViewModel.h
  planning/PollRows.h
)
list(APPEND views_qml
  planning/Sheet.qml
  planning/CreateMeetingView.qml
  planning/CreateMeetingSheet.qml
  planning/MonthGrid.qml
  planning/PlaceChoiceRow.qml
  planning/MeetingPlacePickerView.qml
  planning/PollView.qml
)
