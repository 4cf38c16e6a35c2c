# What the install and package tests share. Sourced with $build set to the
# build folder, it makes the test's temporary folder $work, keeps the build's
# install manifest and sets the clean-up for the end. Every wait is bounded.

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The paths of installed_files.txt ($1) for library folder $2 and version $3,
# one a line; a symbolic link keeps its " ->".
expected_files() {
  local list=$1 libdir=$2 version=$3
  sed -e '/^#/d' -e '/^$/d' -e "s|^LIBDIR/|$libdir/|" -e "s|\.VERSION\b|.$version|" \
    -e "s|\.MAJOR\b|.${version%%.*}|" "$list"
}

# An install from a build folder, and a package build, replace the folder's
# install_manifest.txt, the list by which a user removes an install of theirs:
# the test puts it back as it was (the two tests hold a CTest lock on it).
manifest=""
keep_manifest() {
  manifest=$1/install_manifest.txt
  if [ -f "$manifest" ]; then cp -p "$manifest" "$work/manifest.kept"; fi
}

# Run at the end of a test: the crate stopped, the manifest back, the
# temporary folder removed.
clean_up() {
  stop_crate
  if [ -f "$work/manifest.kept" ]; then
    cp -p "$work/manifest.kept" "$manifest"
  elif [ -n "$manifest" ]; then
    rm -f "$manifest"
  fi
  rm -rf "$work"
}

crate_pid=""
crate_address=""

# Starts the crate emulator $1 (further arguments go to it) on the first free
# address of the loopback network $network (127.0.N), user $crate_user and
# password $crate_password, and waits at most 5 s until it listens.
start_crate() {
  local program=$1 host _
  shift
  for ((host = 1; host <= 254; host++)); do
    crate_address=$network.$host
    CRATESIM_PASSWORD=$crate_password "$program" --address "$crate_address" --user "$crate_user" "$@" \
      >"$work/crate.log" 2>&1 </dev/null &
    crate_pid=$!
    for _ in $(seq 100); do
      grep -q "listening on $crate_address port 2527" "$work/crate.log" && return 0
      kill -0 "$crate_pid" 2>/dev/null || break
      sleep 0.05
    done
    local rc=0
    kill -0 "$crate_pid" 2>/dev/null && fail "the emulator did not listen on $crate_address within 5 s"
    wait "$crate_pid" || rc=$?
    crate_pid=""
    [ "$rc" -eq 3 ] || { cat "$work/crate.log" >&2; fail "the emulator did not start"; }
  done
  fail "port 2527 is taken on every address of $network.0/24"
}

stop_crate() {
  [ -n "$crate_pid" ] || return 0
  kill -TERM "$crate_pid" 2>/dev/null || true
  wait "$crate_pid" 2>/dev/null || true
  crate_pid=""
}

# Starts the Voltaryx $1 offscreen with an empty user registry and settings
# store and the system registry under $2 (XDG_CONFIG_DIRS), drives it with
# the plug-in of the folder $3 (tests/install/drive) to connect to the
# running crate, and checks that it showed the built-in crate's slots and
# loaded every project library from the tree $4.
check_installed_program() {
  local program=$1 system=$2 plugins=$3 tree=$4 rc=0
  rm -rf "$work/user" "$work/runtime"
  mkdir -p "$work/user" "$work/runtime"
  chmod 700 "$work/runtime"
  env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$work/user" XDG_CONFIG_DIRS="$system" XDG_RUNTIME_DIR="$work/runtime" \
    QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=voltaryxdrive \
    VOLTARYX_DRIVE_ADDRESS="$crate_address" VOLTARYX_DRIVE_USER="$crate_user" \
    VOLTARYX_DRIVE_PASSWORD="$crate_password" \
    timeout 90 "$program" >"$work/program.out" 2>"$work/program.err" </dev/null || rc=$?
  if [ "$rc" -ne 0 ] || ! diff -u <(printf '%s\n' "${builtin_slots[@]}") <(grep '^slot\|^model' "$work/program.out"); then
    cat "$work/program.out" "$work/program.err" >&2
    fail "$program (exit status $rc) did not show the crate's slots"
  fi
  local name path
  for name in libmf4410lib.so libtolmbridge.so libautomation.so TOLM_Tenvolt.so; do
    path=$(grep "^loaded: .*/$name" "$work/program.out" | sed 's/^loaded: //')
    [ -n "$path" ] || fail "$program did not load $name"
    [ "$(realpath "$path")" = "$(realpath --relative-base="$tree" "$path")" ] &&
      fail "$program loaded $path, outside $tree"
  done
  [ -z "$(find "$work/user" -type f -path '*automation*')" ] || fail "the program wrote a user registry"
}

# The boards of the emulator's built-in crate, slot by slot (16 slots).
builtin_models=(R4810 R4311 R4620 "" R4620E R2043 "" R2044 "" "" "" "" "" "" "" "")

# What the driven program prints of the built-in crate.
builtin_slots=()
for slot in "${!builtin_models[@]}"; do
  builtin_slots+=("slot $slot: Slot $slot - ${builtin_models[slot]:-Empty }")
done
builtin_slots+=("model: Mf4410")

work=$(mktemp -d)
trap clean_up EXIT
keep_manifest "$build"
