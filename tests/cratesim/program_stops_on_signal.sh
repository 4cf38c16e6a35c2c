#!/usr/bin/env bash
# The cratesim program serves until SIGTERM or SIGINT and then exits with 0;
# without a password it refuses to start.
set -euo pipefail
program=$1
address=127.0.1.250

if "$program" --user someone --address "$address" 2>/dev/null; then
  echo "started without a password" >&2
  exit 1
fi

for signal in TERM INT; do
  CRATESIM_PASSWORD=test-only "$program" --user someone --address "$address" >/dev/null &
  pid=$!
  ready=no
  for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/$address/2527") 2>/dev/null; then ready=yes; break; fi
    sleep 0.1
  done
  if [ "$ready" != yes ]; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "no listener on $address" >&2
    exit 1
  fi
  kill "-$signal" "$pid"
  rc=0
  wait "$pid" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "exit status $rc after SIG$signal" >&2
    exit 1
  fi
done
