list(APPEND views_sources
  store/StoreSingleton.cpp store/StoreSingleton.h
  store/SignInSheetsSingleton.h
  store/DesktopNewsSingleton.h
  store/RecordValues.cpp store/RecordValues.h
)
list(APPEND views_sources store/DetachedTask.cpp store/DetachedTask.h)
