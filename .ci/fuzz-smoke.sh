#!/bin/sh
# CI: builds the fuzz preset and fuzzes each target briefly (VESK_FUZZ_SECONDS,
# default 12 s each, up to 6 at once) from the seed corpora in a fresh scratch
# folder. Fails on any crash, sanitizer report, broken invariant or hang.
set -eu
. "$(dirname "$0")/../fuzz/common.sh"
seconds=${VESK_FUZZ_SECONDS:-12}

fuzz_build
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-fuzz-smoke.XXXXXX")
for t in $fuzz_targets; do
  fuzz_run "$t" "$seconds" "$work/$t" &
done
wait || true
if fuzz_report "$work"; then
  rm -rf "$work"
else
  echo "fuzz-smoke: findings kept in $work" >&2
  exit 1
fi
