#!/usr/bin/env bash
# The main job: start the simulated console on a free loopback port and the utility connected to it.
# With a display the utility stays open for you to use; without one it runs under Xvfb, saves a
# picture of the connected window and of every settings page, and ends. zep-cli reads the same
# console first.
# The console is a TLK-3300 (model code 36) that lives: every few seconds someone at its lectern
# does something (power, modes, projectors, screen, HDMI, microphone), and it does what the
# utility's TLK-3300 tab asks. Its log, with a "state" line for every change, is build/demo/console.log.
# Around it, a building of four more simulated consoles fills the utility's device list: the
# Building... window (and zep-cli --list) shows them all.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=${ZEP_BIN_DIR:-$ROOT/build/default/bin}
SHOT=${ZEP_DEMO_SCREENSHOT:-$ROOT/build/demo/zep-connected.png}
PAGES=${ZEP_DEMO_PAGES:-$ROOT/build/demo/pages}
LOG=$ROOT/build/demo/console.log
LIVE_MS=${ZEP_DEMO_LIVE_MS:-2500}

mkdir -p "$(dirname "$LOG")"
: >"$LOG"
out=$(mktemp)
building=
trap 'kill "$sim" $building 2>/dev/null || true; wait "$sim" $building 2>/dev/null || true; rm -f "$out"' EXIT
"$BIN/zep-console-sim" --port 0 --name "ROOM 101 LECTERN" --model 84 --live "$LIVE_MS" --log "$LOG" \
    </dev/null >"$out" &
sim=$!
for _ in $(seq 50); do
    [ -s "$out" ] && break
    sleep 0.1
done
address=$(sed -n '1s/.* udp //p' "$out")
if [ -z "$address" ]; then
    echo "demo: the simulated console did not start" >&2
    exit 1
fi
echo "== simulated console listening on $address"
echo "== zep-cli --ip $address info"
"$BIN/zep-cli" --ip "$address" info

# The utility keeps its language choice and data in a folder of the demo's own.
export ZEP_DATA_ROOT=${ZEP_DATA_ROOT:-$ROOT/build/demo/data}
mkdir -p "$ZEP_DATA_ROOT/VELMOR" "$(dirname "$SHOT")"

# The building: its device list is the utility's own (the data folder's), with the lectern in it too.
LIST=$ZEP_DATA_ROOT/VELMOR/VELMOR-LIST.csv
rm -f "$LIST"
"$BIN/zep-console-sim" --port 0 --count 4 --name "NORTH WING" --device-list "$LIST" </dev/null >/dev/null &
building=$!
for _ in $(seq 50); do
    [ -s "$LIST" ] && break
    sleep 0.1
done
printf 'MAIN,ROOM 101,%s\n' "$address" >>"$LIST"
echo "== zep-cli --list $LIST info   (every console of the building at once)"
"$BIN/zep-cli" --list "$LIST" info 2>/dev/null | tail -n 7 || true
# Qt wants a private runtime folder; a root shell or a bare container may not have one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$ROOT/build/demo/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
if [ -n "${DISPLAY:-}" ] && [ -z "${ZEP_DEMO_HEADLESS:-}" ]; then
    echo "== zep /ip=$address (close the window to end the demo)"
    echo "   the console changes every $LIVE_MS ms and follows the TLK-3300 tab; its log: $LOG"
    echo "   Building... shows the five consoles of $LIST"
    "$BIN/zep" "/ip=$address"
else
    echo "== zep /ip=$address under Xvfb"
    xvfb-run -a -s "-screen 0 1280x900x24" "$BIN/zep" "/ip=$address" "--screenshot=$SHOT" "--screenshots=$PAGES"
    echo "demo: the connected window is in $SHOT, every settings page in $PAGES"
    echo "demo: what the console did meanwhile (all of it in $LOG):"
    grep '^state ' "$LOG" | tail -n 8 | sed 's/^/  /' || true
fi
