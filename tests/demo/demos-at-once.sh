#!/usr/bin/env bash
# Starts scripts/demo ($1) $2 times at once, each run writing into a folder of its own
# below $3, as several players (or a busy machine's jobs) would; fails unless every run
# ends cleanly with its SDK road's screenshots. The environment (build tree, seconds, no
# display) is the caller's.
set -uo pipefail
demo=$1 runs=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
pids=()
for i in $(seq "$runs"); do
  DEMO_OUT="$work/run$i" bash "$demo" >"$work/run$i.log" 2>&1 &
  pids+=("$!")
done
status=0
for i in $(seq "$runs"); do
  if ! wait "${pids[$((i - 1))]}" || ! grep -q "SDK road screenshots in" "$work/run$i.log"; then
    echo "run $i of $runs failed; its output:"
    tail -n 20 "$work/run$i.log"
    status=1
  fi
done
[ "$status" = 0 ] && echo "all $runs runs ended cleanly"
exit "$status"
