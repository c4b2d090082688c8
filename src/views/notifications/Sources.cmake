list(APPEND views_sources
  notifications/NotificationsViewModel.cpp notifications/NotificationsViewModel.h
  notifications/NotificationListModel.cpp notifications/NotificationListModel.h
  notifications/RelativeAge.cpp notifications/RelativeAge.h
)
list(APPEND views_qml
  notifications/NotificationsView.qml
  notifications/NotificationPage.qml
  notifications/RelativeAgeLabel.qml
)
