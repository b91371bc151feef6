# Shared by fuzz/run.sh and .ci/fuzz-smoke.sh: the targets, the build, the
# scratch copy of the seeds and one timed run per target. Sourced, not run.

fuzz_top=$(cd "$(dirname "$0")/.." && pwd)
fuzz_bin="$fuzz_top/build/fuzz/fuzz"
fuzz_all="fuzz_parse_number fuzz_read_line fuzz_program fuzz_table_lookup fuzz_key_decoder fuzz_console_ops fuzz_frame_encoder"

# Configures and builds the fuzz preset; only the fuzz targets, so a front end
# that does not build under clang does not hold fuzzing up. Sets fuzz_targets to
# the targets the configuration has (a target whose parts are missing has none).
fuzz_build() {
  (cd "$fuzz_top" && cmake --preset fuzz >/dev/null)
  fuzz_targets=""
  for t in $fuzz_all; do
    grep -q "^build $t: phony" "$fuzz_top/build/fuzz/build.ninja" && fuzz_targets="$fuzz_targets $t"
  done
  (cd "$fuzz_top" && cmake --build --preset fuzz --target $fuzz_targets)
}

# Copies a target's seeds into a corpus folder; *.hex seeds (hex digits, with
# "#" comments) are written out as the bytes they spell.
fuzz_seed_copy() {
  mkdir -p "$2"
  for f in "$1"/*; do
    [ -f "$f" ] || continue
    case "$f" in
      *.hex) perl -ne 's/#.*//; s/\s+//g; print pack("H*", $_)' "$f" > "$2/$(basename "$f" .hex)" ;;
      *) cp "$f" "$2/" ;;
    esac
  done
}

# fuzz_run <target> <seconds> <work dir>: fuzzes one target in its work dir
# (corpus/, tmp/, log.txt, and any crash-* files); fails when anything was found.
fuzz_run() {
  fr_dir="$3"
  fuzz_seed_copy "$fuzz_top/fuzz/corpus/$1" "$fr_dir/corpus"
  # Scratch files of the target (table files) go to memory where possible.
  fr_shm=/dev/shm
  [ -d "$fr_shm" ] && [ -w "$fr_shm" ] || fr_shm=${TMPDIR:-/tmp}
  fr_tmp=$(mktemp -d "$fr_shm/vesk-fuzz.XXXXXX")
  fr_dict=""
  [ -f "$fuzz_top/fuzz/$1.dict" ] && fr_dict="-dict=$fuzz_top/fuzz/$1.dict"
  # A command-line value may be 128 KiB long (the kernel's limit for one
  # argument), far past libFuzzer's default of 4 KiB.
  fr_len=""
  [ "$1" = fuzz_parse_number ] && fr_len="-max_len=131072"
  (cd "$fr_dir" && TMPDIR="$fr_tmp" "$fuzz_bin/$1" -max_total_time="$2" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 $fr_len $fr_dict corpus >log.txt 2>&1) || true
  rm -rf "$fr_tmp"
}

# fuzz_run_all <seconds> <work dir>: every target of fuzz_targets in
# <work dir>/<target>, VESK_FUZZ_JOBS (default 6) at a time.
fuzz_run_all() {
  fa_running=0
  for t in $fuzz_targets; do
    fuzz_run "$t" "$1" "$2/$t" &
    fa_running=$((fa_running + 1))
    if [ "$fa_running" -ge "${VESK_FUZZ_JOBS:-6}" ]; then
      wait
      fa_running=0
    fi
  done
  wait
}

# One line per target: runs, executions per second, corpus size, findings.
# Returns non-zero when any target found something.
fuzz_report() {
  fr_status=0
  for t in $fuzz_targets; do
    fr_log="$1/$t/log.txt"
    fr_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fr_log")
    fr_rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$fr_log")
    # libFuzzer's own last word on coverage and the corpus it keeps in memory
    # (the folder also holds inputs that later ones made redundant).
    fr_last=$(grep -E '^#[0-9]+' "$fr_log" | tail -n 1)
    fr_cov=$(echo "$fr_last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    fr_corp=$(echo "$fr_last" | sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p')
    fr_files=$(ls "$1/$t/corpus" | wc -l)
    fr_found=$(ls "$1/$t" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | tr '\n' ' ' || true)
    echo "$t: ${fr_runs:-?} runs, ${fr_rate:-?} exec/s, coverage ${fr_cov:-?}, corpus ${fr_corp:-?} (inputs/size; $fr_files files in the folder)${fr_found:+, FOUND: $fr_found}"
    if [ -n "$fr_found" ] || ! grep -q '^Done ' "$fr_log"; then
      fr_status=1
      tail -n 30 "$fr_log"
    fi
  done
  return $fr_status
}
