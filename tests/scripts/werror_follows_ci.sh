#!/usr/bin/env bash
# Whether warnings are errors follows CI=true at every configure of a build
# folder, unless VOLTARYX_WERROR was given: a small project that takes the
# rule (cmake/Werror.cmake) is configured in turn with and without CI.
#
#   werror_follows_ci.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(werror NONE)
include("$source_dir/cmake/Werror.cmake")
message(STATUS "warnings are errors: \${VOLTARYX_WERROR_IN_EFFECT}")
CMAKE

# Configures the folder with CI=$1 and the further arguments; expects $2.
expect() {
  local ci=$1 wanted=$2 got
  shift 2
  got=$(env -u CI ${ci:+CI=$ci} timeout 60 cmake -S "$work/project" -B "$work/build" "$@" |
    sed -n 's/^-- warnings are errors: //p')
  if [ "$got" != "$wanted" ]; then
    echo "FAILED: CI=${ci:-(unset)} $* gave warnings as errors ${got:-(nothing)}, not $wanted" >&2
    exit 1
  fi
}

expect true ON
expect "" OFF # the CI configure before leaves nothing behind
expect false OFF
expect "" ON -DVOLTARYX_WERROR=ON
expect "" ON # the user's choice stays
expect true OFF -DVOLTARYX_WERROR=OFF
expect true OFF
expect true ON -DVOLTARYX_WERROR= # unset again: CI decides
expect "" OFF
echo "warnings as errors follow CI unless VOLTARYX_WERROR is given"
