#!/usr/bin/env bash
# Recording the seed corpus twice gives the same files, byte for byte.
set -euo pipefail
make_seeds=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_seeds" "$work/first"
"$make_seeds" "$work/second"
diff -r "$work/first" "$work/second"
