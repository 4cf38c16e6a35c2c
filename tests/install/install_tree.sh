#!/usr/bin/env bash
# The installed tree, as a user gets it from `cmake --install` with DESTDIR:
# it holds what the install rules name, each library with its version and
# SONAME, run paths relative to the tree alone; the examples build against it
# as outside projects (find_package, then pkg-config) and read the installed
# emulator; moved as a whole, its programs and module still find its
# libraries, and the installed Voltaryx, with an empty user registry and the
# control registered by the installed regsvr in a system registry of the
# tree, connects to the emulator and shows its slots.
#
#   install_tree.sh BUILD_DIR SOURCE_DIR LIBDIR VERSION DRIVE_PLUGINS [EXAMPLE_FLAGS]
#
# EXAMPLE_FLAGS: extra compiler flags of the examples (the sanitizers of a
# sanitizer build, whose libraries need their run-time). The crates listen on
# 127.0.32.0/24, which no other test uses.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
libdir=$3
version=$4
plugins=$(realpath "$5")
example_flags=${6:-}
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

network=127.0.32
crate_user=installer
crate_password=install-tree-test
# shellcheck source=tests/install/common.sh
source "$source_dir/tests/install/common.sh"

# --- the tree --------------------------------------------------------------
prefix=/opt/voltaryx
stage=$work/stage
tree=$stage$prefix
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

while read -r path link; do
  if [ -n "$link" ]; then
    [ -L "$tree/$path" ] || fail "$path is not a symbolic link"
  fi
  [ -f "$tree/$path" ] || fail "the install has no $path"
done < <(expected_files "$source_dir/tests/install/installed_files.txt" "$libdir" "$version")
[ -z "$(find "$stage" -mindepth 1 -maxdepth 1 ! -path "$stage/opt")" ] || fail "the install wrote outside its prefix"

major=${version%%.*}
for library in mf4410lib tolmbridge automation; do
  soname=$(readelf -d "$tree/$libdir/lib$library.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$library.so.$major" ] || fail "lib$library has the SONAME '$soname'"
  [ "$(readlink "$tree/$libdir/lib$library.so.$major")" = "lib$library.so.$version" ] || fail "lib$library.so.$major"
done

# Run paths: relative to the installed file, never the build folder.
while read -r file; do
  file -b "$file" | grep -q '^ELF' || continue
  runpath=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  case $file in
  */bin/cratesim) [ -z "$runpath" ] || fail "cratesim has the run path $runpath" ;;
  *) [[ $runpath == '$ORIGIN'* && $runpath != *:* ]] || fail "${file#"$tree"/} has the run path '$runpath'" ;;
  esac
done < <(find "$tree/bin" "$tree/$libdir" -type f)

# The man pages of regsvr and cratesim say what their --help says.
for program in regsvr cratesim; do
  page=$(LC_ALL=C MANWIDTH=1000 man -l "$tree/share/man/man1/$program.1.gz" 2>/dev/null | tr -s ' \n' '  ')
  [ -n "$page" ] || fail "the man page of $program is empty"
  while read -r line; do
    [ -n "$line" ] || continue
    [[ $page == *"$line"* ]] || fail "the man page of $program lacks '$line' of its --help"
  done < <(env -u XDG_CONFIG_HOME -u XDG_CONFIG_DIRS HOME='$HOME' "$tree/bin/$program" --help |
    sed -e 's/^usage: //' -e 's/^ *//' | tr -s ' ')
done
grep -q "^Version: $version$" "$tree/$libdir/pkgconfig/mf4410lib.pc" || fail "mf4410lib.pc has no version $version"
grep -q "^prefix=$prefix$" "$tree/$libdir/pkgconfig/tolmbridge.pc" || fail "tolmbridge.pc has the wrong prefix"

# --- the examples, built as outside projects -------------------------------
examples=(slot-voltages:slot_voltages crate-by-name:crate_by_name)
for example in "${examples[@]}"; do
  folder=${example%%:*}
  name=${example#*:}
  # find_package, with the tree as the only place to look.
  cmake -S "$source_dir/examples/$folder" -B "$work/cmake-$name" -G Ninja -DCMAKE_PREFIX_PATH="$tree" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_C_FLAGS="-Werror $example_flags" >"$work/example.log" 2>&1 &&
    cmake --build "$work/cmake-$name" >>"$work/example.log" 2>&1 ||
    { cat "$work/example.log" >&2; fail "$folder with find_package"; }
  # pkg-config, through the staged tree's files.
  library=$([ "$name" = slot_voltages ] && echo mf4410lib || echo tolmbridge)
  pc() {
    PKG_CONFIG_LIBDIR="$tree/$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$stage" pkg-config "$@"
  }
  # shellcheck disable=SC2046,SC2086 # the flags are words
  cc -std=c11 -Wall -Wextra -Wpedantic -Werror $example_flags $(pc --cflags "$library") \
    -o "$work/pc-$name" "$source_dir/examples/$folder/$name.c" $(pc --libs "$library") -Wl,-rpath,"$tree/$libdir" ||
    fail "$folder with pkg-config"
done

# Against the installed emulator, with the built-in crate as it stands.
start_crate "$tree/bin/cratesim" --static
# The R4620 in slot 2 has 12 channels.
channels_in_slot_2=12
expected_map=()
for slot in "${!builtin_models[@]}"; do
  expected_map+=("$(printf '%4d  %s' "$slot" "${builtin_models[slot]:-(empty)}")")
done
for program in cmake-slot_voltages/slot_voltages pc-slot_voltages cmake-crate_by_name/crate_by_name pc-crate_by_name; do
  rc=0
  CRATE_PASSWORD=$crate_password "$work/$program" "$crate_address" "$crate_user" 2 >"$work/out" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { cat "$work/out" >&2; fail "$program ended with $rc"; }
  for slot in "${expected_map[@]}"; do
    grep -q "^$slot\\( \\|$\\)" "$work/out" || { cat "$work/out" >&2; fail "$program did not print '$slot'"; }
  done
  # One line of values per channel of the R4620 in slot 2.
  rows=$(grep -cE '^ +[0-9]+  +-?[0-9]+\.[0-9]{2}( +-?[0-9]+\.[0-9]{2})?$' "$work/out" || true)
  [ "$rows" -eq "$channels_in_slot_2" ] || { cat "$work/out" >&2; fail "$program printed $rows channels, not $channels_in_slot_2"; }
done

# What goes wrong is said, with the library's text, and ends the program.
# command-line, environment, exit status, a line of what it says
cases=(
  "$crate_address $crate_user 2|wrong|1|cannot log in to $crate_address"
  "$crate_address $crate_user 99|$crate_password|1|the crate has slots 0 to"
  "$crate_address $crate_user two|$crate_password|2|two is no slot number"
  "$crate_address $crate_user|$crate_password|2|usage:"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments password status said <<<"$case"
  rc=0
  # shellcheck disable=SC2086 # the arguments are words
  CRATE_PASSWORD=$password "$work/pc-slot_voltages" $arguments >"$work/out" 2>&1 || rc=$?
  [ "$rc" -eq "$status" ] && grep -qF "$said" "$work/out" ||
    { cat "$work/out" >&2; fail "slot_voltages $arguments: status $rc, not $status with '$said'"; }
done
rc=0
env -u CRATE_PASSWORD "$work/pc-crate_by_name" "$crate_address" "$crate_user" 2 >"$work/out" 2>&1 || rc=$?
[ "$rc" -eq 2 ] && grep -q CRATE_PASSWORD "$work/out" || fail "crate_by_name without a password: $rc"
rc=0
CRATE_PASSWORD=wrong "$work/pc-crate_by_name" "$crate_address" "$crate_user" 2 >"$work/out" 2>&1 || rc=$?
[ "$rc" -eq 1 ] && grep -q "TOLMHVInitSystem failed with result 4100" "$work/out" ||
  { cat "$work/out" >&2; fail "crate_by_name with a wrong password: $rc"; }

# --- moved as a whole ---------------------------------------------------------
moved=$work/moved/voltaryx
mkdir -p "$work/moved"
mv "$tree" "$moved"
while read -r file; do
  file -b "$file" | grep -q '^ELF' || continue
  ldd "$file" >"$work/ldd" 2>&1 || fail "ldd ${file#"$moved"/}"
  ! grep -q 'not found' "$work/ldd" || { cat "$work/ldd" >&2; fail "${file#"$moved"/} misses a library"; }
  while read -r library; do
    found=$(sed -n "s|^[[:space:]]*$library => \(.*\) (0x.*|\1|p" "$work/ldd")
    [ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$moved/$libdir/$library")" ] ||
      { cat "$work/ldd" >&2; fail "${file#"$moved"/} takes $library from '$found'"; }
  done < <(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(lib\(mf4410lib\|tolmbridge\|automation\)\.so\.[0-9]*\)\]/\1/p')
done < <(find "$moved/bin" "$moved/$libdir" -type f)

system=$work/xdg
XDG_CONFIG_DIRS=$system "$moved/bin/regsvr" --system "$moved/$libdir/voltaryx/TOLM_Tenvolt.so" >"$work/regsvr.out" 2>&1 ||
  { cat "$work/regsvr.out" >&2; fail "regsvr --system"; }
[ -s "$system/automation/classes.reg" ] || fail "regsvr --system wrote no $system/automation/classes.reg"
check_installed_program "$moved/bin/Voltaryx" "$system" "$plugins" "$moved"

# The sample crate file loads in the installed emulator.
stop_crate
start_crate "$moved/bin/cratesim" --crate "$moved/share/voltaryx/crates/example.json"
stop_crate
echo "install_tree: the installed tree holds what it should and works where it is moved to"
