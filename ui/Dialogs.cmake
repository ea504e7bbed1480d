# The controller's dialogs: editors, choosers, confirmations.
target_sources(ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AddDebtorForm.cpp ${CMAKE_CURRENT_LIST_DIR}/AddDebtorForm.h
  ${CMAKE_CURRENT_LIST_DIR}/AddCreditForm.cpp ${CMAKE_CURRENT_LIST_DIR}/AddCreditForm.h
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleListRoutines.cpp ${CMAKE_CURRENT_LIST_DIR}/ScheduleListRoutines.h
  ${CMAKE_CURRENT_LIST_DIR}/SelectDateForm.cpp ${CMAKE_CURRENT_LIST_DIR}/SelectDateForm.h
  ${CMAKE_CURRENT_LIST_DIR}/SelectMonthForm.cpp ${CMAKE_CURRENT_LIST_DIR}/SelectMonthForm.h
  ${CMAKE_CURRENT_LIST_DIR}/SafeDeleteForm.cpp ${CMAKE_CURRENT_LIST_DIR}/SafeDeleteForm.h
  ${CMAKE_CURRENT_LIST_DIR}/CompanySettingsForm.cpp ${CMAKE_CURRENT_LIST_DIR}/CompanySettingsForm.h
  ${CMAKE_CURRENT_LIST_DIR}/AboutForm.cpp ${CMAKE_CURRENT_LIST_DIR}/AboutForm.h
  ${CMAKE_CURRENT_LIST_DIR}/PaymentForm.cpp ${CMAKE_CURRENT_LIST_DIR}/PaymentForm.h
  ${CMAKE_CURRENT_LIST_DIR}/AheadDecisionForm.cpp ${CMAKE_CURRENT_LIST_DIR}/AheadDecisionForm.h
  ${CMAKE_CURRENT_LIST_DIR}/CreditSelectForm.cpp ${CMAKE_CURRENT_LIST_DIR}/CreditSelectForm.h
  ${CMAKE_CURRENT_LIST_DIR}/PaymentsHistoryForm.cpp ${CMAKE_CURRENT_LIST_DIR}/PaymentsHistoryForm.h
  ${CMAKE_CURRENT_LIST_DIR}/DataSetTableModel.cpp ${CMAKE_CURRENT_LIST_DIR}/DataSetTableModel.h
  ${CMAKE_CURRENT_LIST_DIR}/ReversalReasonForm.cpp ${CMAKE_CURRENT_LIST_DIR}/ReversalReasonForm.h
  ${CMAKE_CURRENT_LIST_DIR}/BusyForm.cpp ${CMAKE_CURRENT_LIST_DIR}/BusyForm.h
  ${CMAKE_CURRENT_LIST_DIR}/BackupSelectForm.cpp ${CMAKE_CURRENT_LIST_DIR}/BackupSelectForm.h)
