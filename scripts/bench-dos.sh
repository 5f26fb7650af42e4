#!/usr/bin/env bash
# The DOS namespace's benchmark: builds bench/dos_bench in release mode, runs it (its data, a
# folder of 10 000 numbered files and a mailbox four folders down, is made under /tmp on the
# first run and kept), and counts the host calls of each operation with strace. It prints each
# figure as a ratio against its anchor: the size checks (of the watched folder, of the same
# folder under the stamp rule as on a network share, and the first one, which reads the folder)
# against a bare loop of one status call per file, the opens and the status against the host's
# own open of the same file, all measured in the same run, beside the same ratios before the
# folder tables (docs/benchmarks.md, "The DOS namespace"). The host calls of each are counted
# against those before.
#
#   BUILD=/path/to/build  POSTLET_BENCH_DATA=/tmp/...  scripts/bench-dos.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
export POSTLET_BENCH_DATA=${POSTLET_BENCH_DATA:-/tmp/postlet-dos-bench}

# Before the folder tables, as multiples of the same run's anchors (docs/benchmarks.md, "The DOS
# namespace"): the machine's load moves every figure, their ratios to the anchors much less.
BEFORE_SIZE=4.1-6.5
BEFORE_FIRST_SIZE=1.20-1.56
BEFORE_OPEN_EXACT=3.4-6.4
BEFORE_OPEN_UPPER=13-15
BEFORE_STATUS_UPPER=8-14
BEFORE_FOLDER_READ=0.91-1.21
declare -A OLD_CALLS=([size-check]=40017 [size-check-stamps]=40017 [first-size-check]=40017
    [open-exact]=12 [open-upper]=40 [status-upper]=37 [folder-read]=40334)

if ! command -v strace >/dev/null; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y --no-install-recommends strace >/dev/null
    else
        echo "bench-dos: strace is missing (apt-get install strace)" >&2
        exit 1
    fi
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOSTLET_BENCH=ON \
    -DPOSTLET_TESTS=OFF >/dev/null
ninja -C "$BUILD" -j4 dos_bench >"$BUILD/bench-build.log" || { cat "$BUILD/bench-build.log"; exit 1; }
BENCH="$BUILD/bin/dos_bench"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), load average: $(cut -d' ' -f1-3 /proc/loadavg)"

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
[ $# -gt 0 ] || set -- --benchmark_repetitions=5
"$BENCH" --benchmark_format=csv --benchmark_report_aggregates_only=true "$@" >"$OUT" 2>/dev/null
# Medians, in the benchmark's own unit.
median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $3 }' "$OUT"; }

SIZE=$(median SizeCheck/10000/real_time)
SIZE_STAMPS=$(median SizeCheck/10000/stamps/real_time)
FIRST_SIZE=$(median FirstSizeCheck/10000/real_time)
FLOOR=$(median StatFloor/10000/real_time)
OPEN_FLOOR=$(median OpenFloor)
OPEN_EXACT=$(median Open/exact)
OPEN_UPPER=$(median Open/upper)
STATUS_UPPER=$(median Status/upper)
FOLDER_READ=$(median FolderRead/10000/real_time)
READ_FLOOR=$(median ReadFloor/10000/real_time)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "anchors: one fstatat per file of the folder; the host's own open of the file by its host path;"
echo "for the folder read, the host's own open, fstat, read and close of each file, one after the other"
printf '%-38s %10s %10s %10s %10s\n' "work" "now" "anchor" "now/anchor" "before"
row() { printf '%-38s %7.2f %s %7.2f %s %10s %10s\n' "$1" "$2" "$4" "$3" "$4" "$(ratio "$2" "$3")" "$5"; }
row "size check, 10 000 files, watched" "$SIZE" "$FLOOR" ms "$BEFORE_SIZE"
row "the same under the stamp rule" "$SIZE_STAMPS" "$FLOOR" ms "$BEFORE_SIZE"
row "first size check (reads the folder)" "$FIRST_SIZE" "$FLOOR" ms "$BEFORE_FIRST_SIZE"
row "open by 4 names, host's spelling" "$OPEN_EXACT" "$OPEN_FLOOR" us "$BEFORE_OPEN_EXACT"
row "open by 4 names, upper case" "$OPEN_UPPER" "$OPEN_FLOOR" us "$BEFORE_OPEN_UPPER"
row "status by 4 names, upper case" "$STATUS_UPPER" "$OPEN_FLOOR" us "$BEFORE_STATUS_UPPER"
row "folder read: search, open, read, close" "$FOLDER_READ" "$READ_FLOOR" ms "$BEFORE_FOLDER_READ"

# Host calls of one operation, counted by strace: the start-up alone, the start-up and one
# operation (the first, which reads the folders), and the start-up and COUNT + 1 operations; the
# rest find the folders' tables kept.
calls() {
    strace -f -c -o "$OUT" "$BENCH" --repeat "$1" "$2" >/dev/null 2>&1
    awk '$NF == "total" { print $(NF - 2) }' "$OUT"
}
BASE=$(calls nothing 0)
echo
printf '%-18s %10s %10s %10s %s\n' "operation" "first" "then" "before" "(host calls each, strace -c -f)"
for op in size-check size-check-stamps first-size-check folder-read open-exact open-upper \
    status-upper; do
    n=200
    case $op in *size-check* | folder-read) n=10 ;; esac
    ONE=$(calls "$op" 1)
    MORE=$(calls "$op" $((n + 1)))
    FIRST=$((ONE - BASE))
    THEN=$(awk -v m="$MORE" -v o="$ONE" -v n="$n" 'BEGIN { printf "%.1f", (m - o) / n }')
    printf '%-18s %10s %10s %10s  %s x fewer\n' "$op" "$FIRST" "$THEN" "${OLD_CALLS[$op]}" \
        "$(ratio "${OLD_CALLS[$op]}" "$THEN")"
done
