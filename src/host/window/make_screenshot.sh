#!/usr/bin/env bash
# Makes docs/window-schematic.png: vesk-window on a virtual X display, a
# positive regulator typed in, and the window captured as it shows the schematic.
# Usage: src/host/window/make_screenshot.sh [BUILD_DIR]   (default build/dev)
# Needs: xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build/dev}

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "$!")
read -r xvfb_pid <&3
read -r display_number <&3
export DISPLAY=":$display_number"
SDL_AUDIODRIVER=dummy "$build/bin/vesk-window" --drive-c "$build/share/vesk/drive_c" &
window_pid=$!
trap 'kill "$window_pid" "$xvfb_pid" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  id=$(xdotool search --name '^vesk$' 2>/dev/null | head -n 1) && [ -n "$id" ] && break
  sleep 0.05
done
xdotool windowfocus --sync "$id"
xdotool key --delay 15 Return 1 Return 2 0 Return 1 2 Return 1 Return 5 Return
sleep 1
mkdir -p docs
import -window "$id" -depth 8 docs/window-schematic.png
kill "$window_pid"
wait "$window_pid" || true
echo "wrote docs/window-schematic.png"
