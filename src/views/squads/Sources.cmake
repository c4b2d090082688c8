list(APPEND views_sources
  squads/SquadsViewModel.cpp squads/SquadsViewModel.h
  squads/CreateSquadViewModel.cpp squads/CreateSquadViewModel.h
  squads/SquadDetailViewModel.cpp squads/SquadDetailViewModel.h
  squads/ConversationRows.h
  squads/SquadRows.h
  squads/SquadMembersViewModel.cpp squads/SquadMembersViewModel.h
  squads/SquadMemberRows.h
  squads/BillComposerViewModel.cpp squads/BillComposerViewModel.h
  squads/BankAccountViewModel.cpp squads/BankAccountViewModel.h
  squads/QrCodeImage.cpp squads/QrCodeImage.h
  squads/BalancesViewModel.cpp squads/BalancesViewModel.h
)
list(APPEND views_qml
  squads/SquadsView.qml
  squads/CreateSquadView.qml
  squads/SquadDetailView.qml
  squads/SquadMembersView.qml
  squads/MessageRow.qml
  squads/BillComposer.qml
  squads/BankAccountView.qml
  squads/SettleUpView.qml
  squads/BalancesView.qml
)
