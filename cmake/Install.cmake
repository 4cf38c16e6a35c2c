# How the deliverables are installed: where each kind goes, how an installed
# file finds the project's libraries, and the development files of the two
# libraries that other programs build against.
#
# Installed programs and modules find the libraries through a run path
# relative to themselves ($ORIGIN), so the installed tree can be moved as a
# whole; the build tree keeps its own run path (CMAKE_BUILD_RPATH).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The folder of the control module: a plug-in, not a library to link.
set(VOLTARYX_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/voltaryx)
# Where the CMake package files of a library go.
set(VOLTARYX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake)

# Installs `target` as a `kind` (RUNTIME or LIBRARY) in `folder`, with a run
# path from there to the library folder ($ORIGIN-relative); further arguments
# go to install(TARGETS).
function(voltaryx_install_in target kind folder)
  file(RELATIVE_PATH up /${folder} /${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" up "${up}")
  set(rpath "$ORIGIN")
  if(up)
    string(APPEND rpath "/${up}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
  install(TARGETS ${target} ${ARGN} ${kind} DESTINATION ${folder})
endfunction()

# A program of the project, in bin/.
function(voltaryx_install_program target)
  voltaryx_install_in(${target} RUNTIME ${CMAKE_INSTALL_BINDIR})
endfunction()

# A plug-in module, in the module folder.
function(voltaryx_install_module target)
  voltaryx_install_in(${target} LIBRARY ${VOLTARYX_INSTALL_MODULEDIR})
endfunction()

# A shared library of the project, in the library folder with its development
# link: the project's version, the major one in its SONAME. EXPORT names the
# export set of a library that other programs may link.
function(voltaryx_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT" "")
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  if(arg_EXPORT)
    set(export EXPORT ${arg_EXPORT} INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
  voltaryx_install_in(${target} LIBRARY ${CMAKE_INSTALL_LIBDIR} ${export})
endfunction()

# The development files of the library `name` (also its target and export
# set): the header, a pkg-config file and a CMake package whose imported
# target is name::name. REQUIRES names the project's libraries it needs.
#
# The pkg-config file holds the prefix of the install, which `cmake --install
# --prefix` chooses only then: it is written at install time.
function(voltaryx_install_development name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;DESCRIPTION" "REQUIRES")
  install(FILES ${arg_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  set(pc_in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc.in)
  set(prefix "@prefix@") # kept for the install step
  file(CONFIGURE OUTPUT ${pc_in} CONTENT [[
prefix=@prefix@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@

Name: @name@
Description: @arg_DESCRIPTION@
Version: @PROJECT_VERSION@
Libs: -L${libdir} -l@name@
Cflags: -I${includedir}
]] @ONLY)
  # Made in a folder of each destination's own, so that installs to two
  # places at once (a package build beside a staged install) do not meet.
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(pc \"${CMAKE_CURRENT_BINARY_DIR}/install/\${destination}/${name}.pc\")
    configure_file(\"${pc_in}\" \"\${pc}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE FILES \"\${pc}\")
    file(REMOVE_RECURSE \"${CMAKE_CURRENT_BINARY_DIR}/install/\${destination}\")")

  set(dir ${VOLTARYX_INSTALL_CMAKEDIR}/${name})
  install(EXPORT ${name} NAMESPACE ${name}:: FILE ${name}Targets.cmake DESTINATION ${dir})
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${name}Config.cmake)
  set(dependencies "")
  foreach(required IN LISTS arg_REQUIRES)
    string(APPEND dependencies "find_dependency(${required} ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR} CONFIG)\n")
  endforeach()
  file(CONFIGURE OUTPUT ${config} CONTENT [[
# The imported target @name@::@name@: the shared library lib@name@.so and its header.
include(CMakeFindDependencyMacro)
@dependencies@include("${CMAKE_CURRENT_LIST_DIR}/@name@Targets.cmake")
]] @ONLY)
  set(version ${CMAKE_CURRENT_BINARY_DIR}/${name}ConfigVersion.cmake)
  write_basic_package_version_file(${version} VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${config} ${version} DESTINATION ${dir})
endfunction()
