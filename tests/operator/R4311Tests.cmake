# The R4311 panel and its macro-channel graph windows, driven with Qt Test
# against an emulated crate on 127.0.24.0/24 through the real control,
# registered in a temporary registry of the test process.
add_executable(operator_r4311_tests
  R4311TestMain.cpp
  R4311Fixture.cpp R4311Fixture.h
  R4311GraphTest.cpp)
set_target_properties(operator_r4311_tests PROPERTIES AUTOMOC ON)
target_link_libraries(operator_r4311_tests PRIVATE voltaryx_main cratesim Qt6::Test ${CMAKE_DL_LIBS})
# QT_NO_KEYWORDS: the emulator's model has a member named slots.
target_compile_definitions(operator_r4311_tests PRIVATE
  TENVOLT_MODULE_PATH="$<TARGET_FILE:TOLM_Tenvolt>" QT_NO_KEYWORDS)
add_dependencies(operator_r4311_tests TOLM_Tenvolt)
add_test(NAME operator_r4311_tests COMMAND operator_r4311_tests)
set_tests_properties(operator_r4311_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
