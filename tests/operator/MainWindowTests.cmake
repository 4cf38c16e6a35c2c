# The main window, connect dialog, splash and About box, driven with Qt Test
# against an emulated crate on 127.0.10.0/24 through the real control,
# registered in a temporary registry of the test process.
voltaryx_add_window_test(operator_mainwin_tests voltaryx_main MainWindowTest.cpp)
# The table of damaged registries that the automation layer's tests use too.
target_include_directories(operator_mainwin_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/automation)
