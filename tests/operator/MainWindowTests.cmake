# The main window, connect dialog, splash and About box, driven with Qt Test
# against an emulated crate on 127.0.10.0/24 through the real control,
# registered in a temporary registry of the test process.
add_executable(operator_mainwin_tests MainWindowTest.cpp)
set_target_properties(operator_mainwin_tests PROPERTIES AUTOMOC ON)
target_link_libraries(operator_mainwin_tests PRIVATE voltaryx_main cratesim Qt6::Test ${CMAKE_DL_LIBS})
# QT_NO_KEYWORDS: the emulator's model has a member named slots.
target_compile_definitions(operator_mainwin_tests PRIVATE
  TENVOLT_MODULE_PATH="$<TARGET_FILE:TOLM_Tenvolt>" QT_NO_KEYWORDS)
add_dependencies(operator_mainwin_tests TOLM_Tenvolt)
add_test(NAME operator_mainwin_tests COMMAND operator_mainwin_tests)
set_tests_properties(operator_mainwin_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
