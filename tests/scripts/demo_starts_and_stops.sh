#!/usr/bin/env bash
# The demo without a display: it starts its own crate emulator on the first
# free loopback address and Voltaryx against it, and every way of ending it
# (SIGTERM, SIGHUP, Ctrl-C, timeout, the program ending) leaves no process and
# no temporary folder behind; SIGKILL leaves no process, only the temporary
# folder. With no free address, or an empty setting, it starts nothing.
#
#   demo_starts_and_stops.sh RUN_DEMO BIN_DIR
#
# The runs take addresses of 127.0.11.0/24, which no other test uses, except
# the first: it takes 127.0.0.1 (the demo's default) with a crate listening
# there already. Every wait is bounded.
set -euo pipefail
set -m # background jobs in groups of their own, without SIGINT ignored
run_demo=$1
bin_dir=$2
# As on a machine without a desktop; scripts/test sets the offscreen platform.
# In a sanitizer build: libxkbcommon-x11 of Debian 12, which Qt's X11 platform
# loads, hands strndup a counted string without a NUL, which strict string
# checks refuse; the tests of the program itself run on the offscreen platform.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}; fi
unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR QT_QPA_PLATFORM DEMO_ADDRESS DEMO_USER DEMO_PASSWORD

work=$(mktemp -d)
mkdir "$work/tmp"
# Every process of a run carries this mark in its environment.
mark=demo-test-$$-$RANDOM
other=""

# The process ids carrying the mark.
marked() {
  grep -lzx "DEMO_TEST_MARK=$mark" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
}

# The command lines of the marked processes, one a line.
marked_commands() {
  local pid
  for pid in $(marked); do
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null || true
    echo
  done
}

# The id of the marked Voltaryx process, if there is one.
marked_program() {
  local pid
  for pid in $(marked); do
    if { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q "^$bin_dir/Voltaryx"; then echo "$pid"; fi
  done
}

# Stops the other crate, if one runs.
stop_other() {
  [ -n "$other" ] || return 0
  kill -TERM "$other" 2>/dev/null || true
  wait "$other" 2>/dev/null || true
  other=""
}

# After a failure: what is left gets SIGTERM (so that Xvfb removes its lock),
# then SIGKILL.
cleanup() {
  local pid _
  stop_other
  for pid in $(marked); do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 30); do
    [ -z "$(marked)" ] && break
    sleep 0.1
  done
  for pid in $(marked); do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  echo "--- the demo said:" >&2
  cat "$work/out" >&2 2>/dev/null || true
  exit 1
}

# Starts the demo in the background (env settings as arguments); sets demo.
start_demo() {
  env DEMO_TEST_MARK="$mark" TMPDIR="$work/tmp" "$@" bash "$run_demo" "$bin_dir" >"$work/out" 2>&1 &
  demo=$!
}

# Waits, at most $1 s, until the demo's output holds $2.
await_output() {
  local _
  for _ in $(seq $(($1 * 10))); do
    grep -qF -- "$2" "$work/out" && return 0
    sleep 0.1
  done
  fail "no \"$2\" within $1 s"
}

# Waits, at most 15 s, until the demo has ended; sets status.
await_end() {
  local _
  for _ in $(seq 150); do
    if ! kill -0 "$demo" 2>/dev/null; then
      status=0
      wait "$demo" || status=$?
      return 0
    fi
    sleep 0.1
  done
  fail "the demo did not end within 15 s"
}

# Nothing of the run is left: no process, no temporary folder (the demo's and
# xvfb-run's go to TMPDIR).
nothing_left() {
  local left
  left=$(marked)
  [ -z "$left" ] || fail "$1: left running: $(marked_commands)"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$1: left in the temporary folder: $(ls -A "$work/tmp")"
}

# The demo has started Voltaryx: waits for it, at most 20 s.
await_start() {
  await_output 20 "demo: Voltaryx started"
}

# The demo runs: Voltaryx is up, the emulator answers on $1, and the
# settings store offers that address and the demo's user name.
runs_against() {
  local address=$1 user=$2 _ ini
  grep -qF "crate emulator on $address port 2527" "$work/out" || fail "the emulator is not on $address"
  for _ in $(seq 100); do
    [ -n "$(marked_program)" ] && break
    sleep 0.1
  done
  sleep 2 # a few seconds of the program running
  [ -n "$(marked_program)" ] || fail "Voltaryx is not running"
  (exec 3<>"/dev/tcp/$address/2527") 2>/dev/null || fail "nothing listens on $address"
  ini=$(echo "$work"/tmp/voltaryx-demo.*/config/Tolm.ini)
  grep -qx "IPAddress=$address" "$ini" || fail "the stored address is not $address: $(cat "$ini")"
  grep -qxF "DefaultUserName=\"$user\"" "$ini" || fail "the stored user name is not $user: $(cat "$ini")"
  if grep -qi password "$ini"; then fail "a password is stored: $(cat "$ini")"; fi
}

# 1. The first address ("localhost") is taken by another crate: the demo says
#    so and takes the next free one.
CRATESIM_PASSWORD=other "$bin_dir/cratesim" --address localhost --user other >"$work/other" 2>&1 &
other=$!
for _ in $(seq 50); do
  grep -q "listening on 127.0.0.1 port 2527" "$work/other" && break
  kill -0 "$other" 2>/dev/null || break # taken already, by whatever: taken either way
  sleep 0.1
done
start_demo DEMO_USER='a "quoted" user' DEMO_ADDRESS=localhost
await_start
runs_against "$(sed -n 's/.*the demo takes the first free address, \(127\.0\.0\.[0-9]*\)$/\1/p' "$work/out")" \
  'a \"quoted\" user'
grep -qF "port 2527 of 127.0.0.1 is taken" "$work/out" || fail "the demo does not say that 127.0.0.1 is taken"
grep -qF 'user "a "quoted" user", password "demo"' "$work/out" || fail "the demo does not give its user and password"
grep -qF 'press Tab and type the password' "$work/out" || fail "the demo does not say where the password goes"
kill -TERM "$demo"
await_end
[ "$status" -eq 143 ] || fail "exit status $status after SIGTERM"
nothing_left SIGTERM
stop_other

# 2. SIGHUP (a closed terminal) and Ctrl-C (SIGINT to the whole foreground
#    process group) on the demo's own range.
for signal in HUP INT; do
  start_demo DEMO_ADDRESS=127.0.11.1
  await_start
  runs_against 127.0.11.1 demo
  if [ "$signal" = INT ]; then kill -INT -- "-$demo"; else kill -HUP "$demo"; fi
  await_end
  [ "$status" -eq $((128 + $(kill -l $signal))) ] || fail "exit status $status after SIG$signal"
  nothing_left "SIG$signal"
done

# 3. The program ends (as "&Exit" ends it): the demo stops the emulator and ends.
#    Before, the virtual display it named is there, with its cookie in the
#    authority file it named.
start_demo DEMO_ADDRESS=127.0.11.1
await_start
runs_against 127.0.11.1 demo
await_output 10 "demo: Voltaryx runs on the virtual display :"
read -r display authority < <(sed -n \
  's/^demo: Voltaryx runs on the virtual display \(:[0-9]*\) (XAUTHORITY=\([^)]*\));.*/\1 \2/p' "$work/out")
[ -S "/tmp/.X11-unix/X${display#:}" ] || fail "no X server listens on the display $display the demo names"
xauth -f "$authority" list | grep -q "$display " || fail "the authority file $authority holds no cookie for $display"
program=$(marked_program)
[ -n "$program" ] || fail "no Voltaryx to end"
kill -TERM "$program"
await_end
grep -qF "demo: Voltaryx ended" "$work/out" || fail "the demo did not see Voltaryx end"
nothing_left "the program's end"

# 4. Under timeout, which signals the demo's whole process group.
status=0
env DEMO_TEST_MARK="$mark" TMPDIR="$work/tmp" DEMO_ADDRESS=127.0.11.1 \
  timeout 6 bash "$run_demo" "$bin_dir" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "exit status $status under timeout"
grep -qF "demo: Voltaryx started" "$work/out" || fail "Voltaryx did not start under timeout"
nothing_left timeout

# 5. SIGKILL, which the demo cannot see: its programs end with it (their
#    parent-death signal), the X server with its last client; the temporary
#    folder is all that is left.
start_demo DEMO_ADDRESS=127.0.11.1
await_start
runs_against 127.0.11.1 demo
kill -KILL "$demo"
await_end
[ "$status" -eq 137 ] || fail "exit status $status after SIGKILL"
for _ in $(seq 150); do
  [ -z "$(marked)" ] && break
  sleep 0.1
done
[ -z "$(marked)" ] || fail "SIGKILL: left running: $(marked_commands)"
left=$(ls -A "$work/tmp")
[[ $left == voltaryx-demo.* && $left != *$'\n'* ]] || fail "SIGKILL: left in the temporary folder: $left"
rm -rf "${work:?}/tmp/$left"

# 6. A setting set but empty is refused before anything starts.
for setting in DEMO_USER DEMO_PASSWORD DEMO_ADDRESS; do
  start_demo "$setting="
  await_end
  [ "$status" -eq 2 ] || fail "exit status $status with an empty $setting"
  grep -qF "demo: $setting is empty" "$work/out" || fail "the demo does not refuse an empty $setting"
  nothing_left "an empty $setting"
done

# 7. No free address: the demo says so and starts nothing.
CRATESIM_PASSWORD=other "$bin_dir/cratesim" --address 127.0.11.254 --user other >"$work/other" 2>&1 &
other=$!
for _ in $(seq 50); do
  grep -q "listening on 127.0.11.254" "$work/other" && break
  kill -0 "$other" 2>/dev/null || fail "no crate could listen on 127.0.11.254"
  sleep 0.1
done
start_demo DEMO_ADDRESS=127.0.11.254
await_end
[ "$status" -eq 1 ] || fail "exit status $status without a free address"
grep -qF "no crate emulator of the demo's own could start, and nothing else was started" "$work/out" ||
  fail "the demo does not say why it stopped"
if grep -qF "Voltaryx started" "$work/out"; then fail "Voltaryx started without an emulator"; fi
nothing_left "no free address"
stop_other
echo "the demo starts and stops cleanly"
