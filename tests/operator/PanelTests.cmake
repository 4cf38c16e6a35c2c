# The board panels, driven with Qt Test against an emulated crate on a range
# of each executable's own (R4810 127.0.20.0/24, R4620 and R2043
# 127.0.22.0/24, R4810 against a crate that sends frames that are not the
# reply 127.0.34.0/24) through the real control, registered in a temporary registry
# of the test process (PanelFixture.h).
function(voltaryx_add_panel_test name)
  voltaryx_add_window_test(${name} voltaryx_panels ${ARGN} PanelFixture.h)
endfunction()

voltaryx_add_panel_test(operator_panel_r4810_tests PanelR4810Test.cpp)
voltaryx_add_panel_test(operator_panel_r4620_r2043_tests PanelsR4620R2043Test.cpp)
voltaryx_add_panel_test(operator_panel_hostile_crate_tests PanelHostileCrateTest.cpp)
