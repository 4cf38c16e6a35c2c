# The whole operator program at its full load (five board panels, a parameter
# graph window, four macro-channel graph windows and the main window's poll)
# until every graph history is full, on 127.0.29.0/24.
add_executable(bench_full_load full_load_bench.cpp)
target_link_libraries(bench_full_load PRIVATE bench_support voltaryx_main Qt6::Test)
# QT_NO_KEYWORDS: the emulator's model has a member named slots.
target_compile_definitions(bench_full_load PRIVATE
  TENVOLT_MODULE_PATH="$<TARGET_FILE:TOLM_Tenvolt>" REGSVR_PATH="$<TARGET_FILE:regsvr>" QT_NO_KEYWORDS)
add_dependencies(bench_full_load TOLM_Tenvolt regsvr)
