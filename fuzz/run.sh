#!/bin/sh
# Builds the fuzz preset and fuzzes every target for the given number of
# seconds (default 60), up to VESK_FUZZ_JOBS (default 6) at once. Works on a
# scratch copy of the seeds in fuzz/corpus-run/, kept between runs so that a
# longer run goes on from the last one; findings stay in fuzz/corpus-run/<target>/.
# Usage: fuzz/run.sh [seconds] [target...]
set -eu
. "$(dirname "$0")/common.sh"
seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${VESK_FUZZ_JOBS:-6}

fuzz_build
[ $# -gt 0 ] && fuzz_targets="$*"
work="$fuzz_top/fuzz/corpus-run"
running=0
for t in $fuzz_targets; do
  fuzz_run "$t" "$seconds" "$work/$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait || true
    running=0
  fi
done
wait || true
fuzz_report "$work"
