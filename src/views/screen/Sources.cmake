# What every screen is built from: the screen model base (refresh, busy, errors), the list models
# its rows live in (a type per row, or maps), and the header, refresh controls and section titles
# each screen shows.
list(APPEND views_sources
  screen/RowModel.h
  screen/RowListModel.cpp screen/RowListModel.h
  screen/GadgetRowModel.h
  screen/ScreenModel.cpp screen/ScreenModel.h
  screen/TypingPause.cpp screen/TypingPause.h
)
list(APPEND views_qml
  screen/ScreenHeader.qml
  screen/RefreshButton.qml
  screen/RefreshShortcut.qml
  screen/SectionTitle.qml
)
