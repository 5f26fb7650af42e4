#!/usr/bin/env bash
# The disk mail file scanner's benchmark: builds bench/scan_bench in release mode, generates its
# data under /tmp with bench/make_mail.py (a "From " mailbox of MBOX_MB megabytes, some 60 000
# messages in 134 MB, and a folder of FILES header-only files numbered like an MH folder, so that
# frm reads them as one), and runs it. The benchmark scans both with and without the message pump
# and runs GNU mailutils' frm on the same files; then SCAN_ROUNDS paired rounds (default 7) time
# the in-process scan of the mailbox beside `cat` of it, and the scan of the folder beside frm,
# each pair in the same round, and print the medians and the ratios. The data is generated once
# and kept (the same as scripts/bench-program.sh uses); delete the folder to make it anew.
#
#   BUILD=/path/to/build POSTLET_BENCH_DATA=/tmp/... MBOX_MB=134 FILES=10000 SCAN_ROUNDS=7 \
#       scripts/bench-scan.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
MBOX_MB=${MBOX_MB:-134}
FILES=${FILES:-10000}
DATA=${POSTLET_BENCH_DATA:-/tmp/postlet-bench-mail-$MBOX_MB-$FILES}

if ! command -v frm >/dev/null; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y mailutils >/dev/null
    else
        echo "bench-scan: GNU mailutils' frm is missing (apt-get install mailutils)" >&2
        exit 1
    fi
fi

# -O2 with debug information: the figures are those of an optimised build, and a profiler can
# still name the lines.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOSTLET_BENCH=ON \
    -DPOSTLET_TESTS=OFF >/dev/null
ninja -C "$BUILD" -j4 scan_bench >"$BUILD/bench-build.log" || { cat "$BUILD/bench-build.log"; exit 1; }

python3 "$ROOT/bench/make_mail.py" "$DATA" "$MBOX_MB" "$FILES"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), frm: $(frm --version | head -1)"
# Three repetitions unless told otherwise; the first summary takes the best of them.
[ $# -gt 0 ] || set -- --benchmark_repetitions=3
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
POSTLET_BENCH_DATA="$DATA" "$BUILD/bin/scan_bench" "$@"
