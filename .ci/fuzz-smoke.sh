#!/bin/sh
# CI: builds the fuzz preset and fuzzes each target briefly from the seed
# corpora in a fresh scratch folder: VESK_FUZZ_SECONDS (default 12) each,
# VESK_FUZZ_JOBS (default 6) at once. Fails on any crash, sanitizer report,
# broken invariant or hang; the findings are kept and their folder named.
set -eu
. "$(dirname "$0")/../fuzz/common.sh"
seconds=${VESK_FUZZ_SECONDS:-12}

fuzz_build
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-fuzz-smoke.XXXXXX")
fuzz_run_all "$seconds" "$work"
if fuzz_report "$work"; then
  rm -rf "$work"
else
  echo "fuzz-smoke: findings kept in $work" >&2
  exit 1
fi
