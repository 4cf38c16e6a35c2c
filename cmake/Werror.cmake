# Whether compiler warnings are errors, worked out at every configure into
# VOLTARYX_WERROR_IN_EFFECT. The cache entry VOLTARYX_WERROR holds the user's
# choice alone (ON or OFF, given with -D or in a cache editor); left empty,
# warnings are errors exactly when the environment says CI=true. So a
# configure in CI never leaves them on for the plain builds of the same
# folder after it.
set(VOLTARYX_WERROR "" CACHE STRING "Treat compiler warnings as errors: ON, OFF, or empty for ON exactly when CI=true")
set_property(CACHE VOLTARYX_WERROR PROPERTY STRINGS "" ON OFF)
if(NOT VOLTARYX_WERROR STREQUAL "")
  if(VOLTARYX_WERROR)
    set(VOLTARYX_WERROR_IN_EFFECT ON)
  else()
    set(VOLTARYX_WERROR_IN_EFFECT OFF)
  endif()
elseif("$ENV{CI}" STREQUAL "true")
  message(STATUS "CI=true: compiler warnings are errors")
  set(VOLTARYX_WERROR_IN_EFFECT ON)
else()
  set(VOLTARYX_WERROR_IN_EFFECT OFF)
endif()
