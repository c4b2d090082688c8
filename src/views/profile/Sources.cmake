# The profile tab: the screen model, its photo and coordinate helpers, and the screen.
list(APPEND views_sources
  profile/AvatarPhoto.cpp profile/AvatarPhoto.h
  profile/CoordinateText.cpp profile/CoordinateText.h
  profile/ProfileViewModel.cpp profile/ProfileViewModel.h
  profile/AddressMatchRow.h
)
list(APPEND views_qml
  profile/ProfileView.qml
)
