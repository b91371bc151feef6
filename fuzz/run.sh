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

fuzz_build
[ $# -gt 0 ] && fuzz_targets="$*"
work="$fuzz_top/fuzz/corpus-run"
fuzz_run_all "$seconds" "$work"
fuzz_report "$work"
