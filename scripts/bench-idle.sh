#!/usr/bin/env bash
# The idle loop's cost: runs Postlet headless on the real clock for SECONDS (default 60) with a
# mailbox that holds no mail, and prints the CPU time it used and how often it woke. An idle
# notifier wakes once a second for its poll timer and should use no measurable CPU in between.
#
#   BUILD=/path/to/build SECONDS_TO_RUN=60 scripts/bench-idle.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
RUN=${SECONDS_TO_RUN:-60}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOSTLET_TESTS=OFF \
    >/dev/null
ninja -C "$BUILD" postlet >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/inbox"
printf '[Postlet]\r\nMailFile=Z:%s\\inbox\r\nPollInterval=5\r\n' "$(echo "$work" | tr '/' '\\')" \
    >"$work/postlet.ini"

cd "$work"
POSTLET_DISPLAY=headless POSTLET_JOURNAL="$work/journal" "$BUILD/bin/postlet" "$work/postlet.ini" &
pid=$!
sleep 1
read -r _ _ _ _ _ _ _ _ _ _ _ _ _ u0 s0 _ <"/proc/$pid/stat"
v0=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
sleep "$RUN"
read -r _ _ _ _ _ _ _ _ _ _ _ _ _ u1 s1 _ <"/proc/$pid/stat"
v1=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true

hz=$(getconf CLK_TCK)
awk -v u=$((u1 - u0)) -v s=$((s1 - s0)) -v hz="$hz" -v run="$RUN" -v w=$((v1 - v0)) 'BEGIN {
    cpu = (u + s) / hz
    printf "idle %d s: CPU %.3f s (user %.3f, system %.3f) = %.4f %% of one core; %d wake-ups (%.2f a second)\n",
        run, cpu, u / hz, s / hz, 100 * cpu / run, w, w / run
}'
