# The R4311 panel and its macro-channel graph windows, against an emulated
# crate on 127.0.24.0/24 (PanelTests.cmake).
voltaryx_add_panel_test(operator_r4311_tests
  R4311Test.cpp R4311Test.h
  R4311GraphTest.cpp
  R4311PanelTest.cpp)
