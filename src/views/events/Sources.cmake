list(APPEND views_sources
  events/PublicEventsViewModel.cpp events/PublicEventsViewModel.h
)
list(APPEND views_qml
  events/PublicEventsView.qml
)
