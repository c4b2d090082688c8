list(APPEND views_sources
  shell/RootViewModel.cpp shell/RootViewModel.h
  shell/InterfacePreferences.cpp shell/InterfacePreferences.h
)
list(APPEND views_qml
  shell/Main.qml
  shell/LoadingView.qml
  shell/MainTabs.qml
  shell/TabStack.qml
  shell/ProfileTab.qml
)
