#!/bin/sh
# CI: the headless runner under valgrind's memcheck for a few whole key scripts
# (both designs, back to the menu, a bad selection, editing keys and the break
# key, "Redo from start", a number overflow, a missing table, keys running out
# and a script that cannot be read), each checked for its own exit status. Any memcheck error or leak fails the run.
# Usage: .ci/valgrind.sh [build dir]   (default build/valgrind, configured here)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/valgrind}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_WINDOW=OFF >/dev/null
fi
cmake --build "$build" --target vesk-headless vesk-tables
headless="$build/bin/vesk-headless"
empty=$(mktemp -d "${TMPDIR:-/tmp}/vesk-valgrind.XXXXXX")
trap 'rm -rf "$empty"' EXIT

failed=0
# check <expected status> <drive C folder> <key script>
check() {
  want=$1
  drive=$2
  keys=$3
  log="$empty/memcheck.log"
  set +e
  valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --log-file="$log" \
    "$headless" --drive-c "$drive" --png-dir "$empty" --keys "$keys" >/dev/null 2>&1
  got=$?
  set -e
  if [ "$got" -ne "$want" ] || [ -s "$log" ]; then
    echo "valgrind: FAILED (status $got, wanted $want): $keys" >&2
    cat "$log" >&2
    failed=1
  else
    echo "valgrind: ok: $keys"
  fi
}

tables="$build/share/vesk/drive_c"
check 0 "$tables" '{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5{Enter}{Enter}3{Enter}'
check 0 "$tables" '{Enter}2{Enter}-15{Enter}-5{Enter}.5{Enter}10{Enter}{Enter}3{Enter}'
check 0 "$tables" '{Enter}1{Enter}M{Enter}2{Enter}-12{Enter}m{Enter}9{Enter}{Enter}3{Enter}'
check 0 "$tables" '{Enter}1{Enter}70{Enter}{Enter}2,0{Enter}"20"{Enter}1{Left}2{Home}{Ins}{Del}{Ctrl+End}12{Tab}{Esc}12{Enter}1{Enter}{Enter}{Enter}{Ctrl+C}x'
check 255 "$tables" '{Enter}1e999{Enter}x'
check 255 "$empty" '{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}x'
check 3 "$tables" '{Enter}1{Enter}20'
check 2 "$tables" '{Enter}{NoSuchKey}'
exit $failed
