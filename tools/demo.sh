#!/usr/bin/env bash
# The main job until the GUI exists: start the simulated console on a free loopback port, read it
# completely with `zep-cli info`, and stop the simulator again.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=${ZEP_BIN_DIR:-$ROOT/build/default/bin}

out=$(mktemp)
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -f "$out"' EXIT
"$BIN/zep-console-sim" --port 0 </dev/null >"$out" &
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
