list(APPEND views_sources
  home/HomeViewModel.cpp home/HomeViewModel.h
)
list(APPEND views_qml
  home/HomeView.qml
)
