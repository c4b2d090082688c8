list(APPEND views_sources
  live/LiveSharingStripModel.cpp live/LiveSharingStripModel.h
)
list(APPEND views_qml
  live/LiveSharingStrip.qml
)
