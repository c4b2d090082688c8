list(APPEND views_qml
  components/Theme.qml
  components/Icon.qml
  components/PrimaryButton.qml
  components/EmptyCard.qml
  components/AvatarView.qml
  components/MeetingRow.qml
  components/GradientFill.qml
  components/SwitchRow.qml
  components/KeyboardFocusRing.qml
)
list(APPEND views_singletons components/Theme.qml)
list(APPEND views_sources
  components/Keyboard.cpp components/Keyboard.h
  components/AccessibleItems.cpp components/AccessibleItems.h
  components/LocalDates.cpp components/LocalDates.h
  components/CircleImage.cpp components/CircleImage.h
  components/RemoteImage.cpp components/RemoteImage.h
  components/DiagonalGradient.cpp components/DiagonalGradient.h
)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/components/MemberPicker.qml)
  list(APPEND views_qml components/MemberPicker.qml)
  list(APPEND views_sources components/MemberPickerModel.cpp components/MemberPickerModel.h
                            components/CandidateRow.h)
endif()
