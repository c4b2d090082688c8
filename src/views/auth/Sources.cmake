list(APPEND views_sources
  auth/AuthViewModel.cpp auth/AuthViewModel.h
  auth/EmailValidation.cpp auth/EmailValidation.h
)
list(APPEND views_qml
  auth/AuthView.qml
  auth/AuthField.qml
)
