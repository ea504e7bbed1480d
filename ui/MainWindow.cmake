# The main window and its helpers, on top of the controls of this folder.
target_sources(ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainForm.cpp ${CMAKE_CURRENT_LIST_DIR}/MainForm.h
  ${CMAKE_CURRENT_LIST_DIR}/MainFormCommands.cpp ${CMAKE_CURRENT_LIST_DIR}/MainFormLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DebtorsTableModel.cpp ${CMAKE_CURRENT_LIST_DIR}/DebtorsTableModel.h
  ${CMAKE_CURRENT_LIST_DIR}/CreditListRoutines.cpp ${CMAKE_CURRENT_LIST_DIR}/CreditListRoutines.h
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleDelayUpdateForm.cpp ${CMAKE_CURRENT_LIST_DIR}/ScheduleDelayUpdateForm.h
  ${CMAKE_CURRENT_LIST_DIR}/DebtorDetailsTree.cpp ${CMAKE_CURRENT_LIST_DIR}/DebtorDetailsTree.h
  ${CMAKE_CURRENT_LIST_DIR}/ErrorBox.cpp ${CMAKE_CURRENT_LIST_DIR}/ErrorBox.h
  ${CMAKE_CURRENT_LIST_DIR}/ControllerDialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/ControllerDialogs.h)
target_link_libraries(ui PUBLIC control)
find_package(Threads REQUIRED)
target_link_libraries(ui PUBLIC Threads::Threads)
