# One way for a shared object to export its symbols, and one check of it.
#
# The symbol list of a library (one name a line) is the single source: it
# makes the linker's version script, which keeps every other symbol local
# (also template code that the standard headers mark visible), and the check
# compares the built object with it.  The names themselves are marked in the
# code with the library's export attribute; everything else is built hidden.

# Exports from `target` exactly the symbols listed in `list_file`.
function(voltaryx_export_only target list_file)
  file(STRINGS ${list_file} names)
  set(script "{\n  global:\n")
  foreach(name IN LISTS names)
    string(APPEND script "    ${name};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "${script}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  set_property(TARGET ${target} PROPERTY VOLTARYX_EXPORTS_LIST ${list_file})
endfunction()

# A test, `test_name`, that fails unless `target` defines exactly the dynamic
# symbols of its list, each as a function.
function(voltaryx_add_export_test test_name target)
  get_property(list_file TARGET ${target} PROPERTY VOLTARYX_EXPORTS_LIST)
  if(NOT list_file)
    message(FATAL_ERROR "${target} has no symbol list (voltaryx_export_only)")
  endif()
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DEXPECTED=${list_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
endfunction()
