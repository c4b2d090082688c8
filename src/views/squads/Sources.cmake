list(APPEND views_sources
  squads/SquadsViewModel.cpp squads/SquadsViewModel.h
  squads/CreateSquadViewModel.cpp squads/CreateSquadViewModel.h
)
list(APPEND views_qml
  squads/SquadsView.qml
  squads/CreateSquadView.qml
)
