#!/usr/bin/env bash
# The idle program's cost, headless and on a display: runs Postlet (Release build) on the real
# clock with a mailbox that holds one message, waits for the first sound and until that sound's
# device has had time to close, then for SECONDS_TO_RUN (default 60) reads from /proc
#   - the resident size (VmRSS) at the start of the idle stretch,
#   - the CPU time of the whole process, in nanoseconds (the first field of each
#     /proc/PID/task/TID/schedstat, summed over the threads),
#   - its wake-ups: the times any of its threads was put on a CPU (the third field there), which
#     counts a timer's expiry, a poll that returns and a thread's own periodic work alike,
# and prints each beside the goal, as a ratio (at most 1.00 meets it) and against the anchors:
# other mail notifiers' idle sizes, as measured when the goals were set. The display run uses
# an Xvfb server of its own and the host's default sound drivers, so a machine without a sound
# card shows what SDL's audio does when it finds none.
#
# With SMAPS=1 it also prints the resident size by mapping (/proc/PID/smaps: a library's file
# pages, the heap, anonymous memory), the largest first.
#
#   BUILD=/path/to/build SECONDS_TO_RUN=60 MODES="headless display" SMAPS=1 scripts/bench-idle.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/idle-run.sh"
BUILD=${BUILD:-$ROOT/build-bench}
RUN=${SECONDS_TO_RUN:-60}
MODES=${MODES:-headless display}

# Goals and anchors, in kB and wake-ups a second.
GOAL_RSS_HEADLESS=6144
GOAL_RSS_DISPLAY=16384
GOAL_WAKEUPS=1
GOAL_CPU_PERCENT=0.05
ANCHORS="wmbiff about 4 MB, gnubiff 4.3 MB without its GUI"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOSTLET_TESTS=OFF \
    -DPOSTLET_BENCH=OFF >/dev/null
ninja -C "$BUILD" postlet win16-sdl >/dev/null

work=$(mktemp -d)
xvfb=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The sums over the process's threads of the schedstat fields: nanoseconds on a CPU, and times
# put on one.
schedstat() {
    local ns=0 slices=0 a n
    for s in /proc/"$1"/task/*/schedstat; do
        read -r a _ n <"$s" 2>/dev/null || continue
        ns=$((ns + a))
        slices=$((slices + n))
    done
    echo "$ns $slices"
}

measure() { # MODE GOAL_RSS_KB NAME=VALUE... (the run's environment)
    local mode=$1 goal_rss=$2 dir="$work/$1"
    shift 2
    mkdir -p "$dir"
    write_idle_mailbox "$dir"
    (cd "$dir" && exec env "$@" POSTLET_DRIVES="C=$dir" POSTLET_JOURNAL="$dir/journal" "$BUILD/bin/postlet" \
        >"$dir/output" 2>&1) &
    pid=$!
    wait_for_first_sound "$dir/journal" "$dir/output" 30 "$mode: " || exit 1
    # The sound is short; its device stays open for its length and a short tail.
    sleep 3
    local rss threads w0 c0 w1 c1
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    threads=$(ls "/proc/$pid/task" | wc -l)
    if [ "${SMAPS:-0}" = 1 ]; then
        awk -v mode="$mode" '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]" }
            /^Rss:/ { rss[name] += $2 }
            /^Private_Dirty:/ { dirty[name] += $2 }
            END { for (n in rss) if (rss[n] > 0)
                printf "%-8s smaps %6d kB (private dirty %5d kB) %s\n", mode, rss[n], dirty[n], n }' \
            "/proc/$pid/smaps" | sort -k3,3nr
    fi
    read -r c0 w0 < <(schedstat "$pid")
    sleep "$RUN"
    read -r c1 w1 < <(schedstat "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    awk -v mode="$mode" -v run="$RUN" -v rss="$rss" -v goal="$goal_rss" -v w=$((w1 - w0)) \
        -v c=$((c1 - c0)) -v threads="$threads" \
        -v gw="$GOAL_WAKEUPS" -v gc="$GOAL_CPU_PERCENT" 'BEGIN {
        cpu = 100 * c / 1e9 / run
        printf "%-8s idle RSS %6.1f MB (goal %4.1f MB: ratio %.2f) | %d threads\n", mode,
            rss / 1024, goal / 1024, rss / goal, threads
        printf "%-8s wake-ups %.2f a second over %d s (goal %d: ratio %.2f) | CPU %.4f %% of one core (goal %.2f %%: ratio %.2f)\n",
            mode, w / run, run, gw, w / run / gw, cpu, gc, cpu / gc
    }'
    if [ -s "$dir/output" ]; then sed "s/^/$mode   said: /" "$dir/output"; fi
}

echo "anchors: $ANCHORS"
for mode in $MODES; do
    case $mode in
    headless)
        measure headless "$GOAL_RSS_HEADLESS" POSTLET_DISPLAY=headless
        ;;
    display)
        command -v Xvfb >/dev/null || { echo "display: Xvfb is not installed" >&2; continue; }
        Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.display" 2>/dev/null &
        xvfb=$!
        n=0
        until [ -s "$work/xvfb.display" ]; do
            n=$((n + 1))
            [ $n -gt 200 ] && { echo "display: Xvfb did not start" >&2; exit 1; }
            sleep 0.1
        done
        measure display "$GOAL_RSS_DISPLAY" POSTLET_DISPLAY=sdl \
            DISPLAY=":$(head -1 "$work/xvfb.display")"
        kill "$xvfb"
        wait "$xvfb" 2>/dev/null || true
        xvfb=
        ;;
    *) echo "unknown mode $mode (headless, display)" >&2; exit 2 ;;
    esac
done
uname -srm
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /cpu: /'
echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
