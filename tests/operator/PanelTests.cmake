# The board panels, driven with Qt Test against an emulated crate on a range
# of each executable's own (R4810 127.0.20.0/24, R4620 and R2043
# 127.0.22.0/24) through the real control, registered in a temporary registry
# of the test process (PanelFixture.h).
function(voltaryx_add_panel_test name)
  add_executable(${name} ${ARGN} PanelFixture.h)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE voltaryx_panels cratesim Qt6::Test ${CMAKE_DL_LIBS})
  # QT_NO_KEYWORDS: the emulator's model has a member named slots.
  target_compile_definitions(${name} PRIVATE
    TENVOLT_MODULE_PATH="$<TARGET_FILE:TOLM_Tenvolt>" QT_NO_KEYWORDS)
  add_dependencies(${name} TOLM_Tenvolt)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

voltaryx_add_panel_test(operator_panel_r4810_tests PanelR4810Test.cpp)
voltaryx_add_panel_test(operator_panel_r4620_r2043_tests PanelsR4620R2043Test.cpp)
