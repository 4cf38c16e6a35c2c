#!/usr/bin/env bash
# The cratesim program's command line: --help, --version, and the reasons it
# gives when it cannot start. None of these cases listens on any address.
set -euo pipefail
program=$1
sample=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Runs the program with the given arguments (CRATESIM_PASSWORD unset) and
# checks its exit status and that standard error holds `expected`.
refuses() {
  local status=$1 expected=$2
  shift 2
  local rc=0
  env -u CRATESIM_PASSWORD "$program" "$@" >"$work/out" 2>"$work/err" || rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$expected" "$work/err"; then
    echo "cratesim $*: exit status $rc (want $status), standard error:" >&2
    cat "$work/err" >&2
    failed=1
  fi
}

rc=0
"$program" --help >"$work/out" 2>"$work/err" || rc=$?
if [ "$rc" -ne 0 ] || ! grep -q '^usage: cratesim' "$work/out" || [ -s "$work/err" ]; then
  echo "--help: exit status $rc; the usage must go to standard output" >&2
  failed=1
fi

rc=0
"$program" --version >"$work/out" 2>"$work/err" || rc=$?
if [ "$rc" -ne 0 ] || [ "$(cat "$work/out")" != "cratesim $version" ] || [ -s "$work/err" ]; then
  echo "--version: exit status $rc, standard output: $(cat "$work/out")" >&2
  failed=1
fi

refuses 2 "cratesim: a password is needed: set \$CRATESIM_PASSWORD or give --password TEXT" --user someone
refuses 2 "cratesim: a user name is needed" --password secret
refuses 2 "cratesim: unknown option --adress" --user someone --password secret --adress 127.0.1.9
refuses 2 "cratesim: --crate needs a value" --user someone --password secret --crate
refuses 1 "cratesim: cannot read /nonexistent/crate.json: No such file or directory" \
  --user someone --password secret --crate /nonexistent/crate.json
echo '{"bords": [{"slot": 0, "model": "R4311"}]}' >"$work/misspelt.json"
refuses 1 "cratesim: crate file $work/misspelt.json: bords: unknown key" \
  --user someone --password secret --crate "$work/misspelt.json"
printf '{"boards": [\n  {"slot": 0 "model": "R4311"}]}\n' >"$work/broken.json"
refuses 1 "cratesim: crate file $work/broken.json: not JSON at line 2, column 20: syntax error" \
  --user someone --password secret --crate "$work/broken.json"
refuses 2 "cratesim: --address: not a loopback address: 10.0.0.1" --user someone --password secret \
  --address 10.0.0.1 --crate "$sample"
refuses 2 "cratesim: --address: not an address: 127.0.0.300" --user someone --password secret --address 127.0.0.300
refuses 2 "cratesim: --address: not an address: loopback" --user someone --password secret --address loopback
exit $failed
