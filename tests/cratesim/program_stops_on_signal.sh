#!/usr/bin/env bash
# The cratesim program serves until SIGTERM or SIGINT and then exits with 0;
# without a password it refuses to start; on a taken address it exits with 3.
set -euo pipefail
program=$1
# The first of a few fixed addresses of 127.0.1.0/24 that is free; in-process
# tests take theirs from the bottom of the range.
hosts=(250 251 252 253 254)

if "$program" --user someone --address 127.0.1.250 2>/dev/null; then
  echo "started without a password" >&2
  exit 1
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT

# Starts the program on the first free address; sets pid and address. The
# program says when it listens; it exits at once when the address is taken.
start() {
  for host in "${hosts[@]}"; do
    address=127.0.1.$host
    # Emptied here, not by the child's redirection: that runs after the fork,
    # so the loop below could still read the last run's "listening" line.
    : >"$out"
    CRATESIM_PASSWORD=test-only "$program" --user someone --address "$address" >>"$out" 2>&1 &
    pid=$!
    for _ in $(seq 50); do
      if grep -q "listening on $address" "$out"; then return 0; fi
      kill -0 "$pid" 2>/dev/null || break  # address taken: try the next
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "no free address for the program" >&2
  exit 1
}

start
rc=0
CRATESIM_PASSWORD=test-only timeout 5 "$program" --user other --address "$address" >/dev/null 2>&1 || rc=$?
if [ "$rc" -ne 3 ]; then
  echo "exit status $rc on the taken address $address, not 3" >&2
  exit 1
fi
kill -TERM "$pid"
wait "$pid" || true

for signal in TERM INT; do
  start
  kill "-$signal" "$pid"
  rc=0
  wait "$pid" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "exit status $rc after SIG$signal" >&2
    exit 1
  fi
done
