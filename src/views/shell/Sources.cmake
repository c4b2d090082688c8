list(APPEND views_sources
  shell/RootViewModel.cpp shell/RootViewModel.h
  shell/InterfacePreferences.cpp shell/InterfacePreferences.h
  shell/AppAssembly.cpp shell/AppAssembly.h
  shell/WindowPlacement.cpp shell/WindowPlacement.h
  shell/CommandLine.cpp shell/CommandLine.h
  shell/Screens.cpp shell/Screens.h
)
list(APPEND views_qml
  shell/Main.qml
  shell/LoadingView.qml
  shell/MainTabs.qml
  shell/TabStack.qml
)
