# A macro-channel graph window's tick, offscreen with the real window and
# control, beside the value reads it makes (127.0.25.0/24).
add_executable(bench_graph graph_bench.cpp)
target_link_libraries(bench_graph PRIVATE bench_support voltaryx_plots Qt6::Test ${CMAKE_DL_LIBS})
# QT_NO_KEYWORDS: the emulator's model has a member named slots.
target_compile_definitions(bench_graph PRIVATE
  TENVOLT_MODULE_PATH="$<TARGET_FILE:TOLM_Tenvolt>" QT_NO_KEYWORDS)
add_dependencies(bench_graph TOLM_Tenvolt)
