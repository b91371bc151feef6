#!/bin/sh
# Runs a test command with a home of its own, as the test program gives itself
# one (support/private_home.cpp): HOME and the XDG folders in a fresh folder
# under the temporary folder, removed afterwards with what the command left
# there (a browser's settings and crash reports, a sound client's sockets).
# The command's exit status is kept, so a skip (77) stays a skip.
set -eu
root=$(mktemp -d "${TMPDIR:-/tmp}/vesk_home_XXXXXX")
trap 'rm -rf "$root"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -m 700 "$root/home" "$root/runtime"
mkdir -p -m 700 "$root/home/.config" "$root/home/.cache" "$root/home/.local/share" "$root/home/.local/state"
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_CACHE_HOME="$root/home/.cache" \
  XDG_DATA_HOME="$root/home/.local/share" XDG_STATE_HOME="$root/home/.local/state" XDG_RUNTIME_DIR="$root/runtime"
set +e
"$@"
status=$?
exit "$status"
