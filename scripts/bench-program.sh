#!/usr/bin/env bash
# The whole program against its anchors, in one run: Postlet started headless on the real clock
# with a mail file, timed from its start to its first sound (the journal's "sound" line, read from
# a pipe as the program writes it), beside GNU mailutils' frm, `grep -E '^(From|Subject):' | cat`
# and `cat` on the same files. Two rows: the "From " mailbox (MBOX_MB megabytes, some 60 000
# messages in 134 MB) and the folder of FILES header-only files (frm reads it as an MH folder).
# Each round runs every command once, in turn, so that a pair is always measured under the same
# load; RUNS rounds (at least 5) give the medians and the median of each round's ratio. A third
# row times the program alone on a mailbox of three short messages: its start, without a scan
# worth the name, which the other two rows include.
#
# ROWS picks some of the rows ("folder start", say); all three by default.
#
#   BUILD=/path/to/build POSTLET_BENCH_DATA=/tmp/... MBOX_MB=134 FILES=10000 RUNS=7 \
#       ROWS="mailbox folder start" scripts/bench-program.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
MBOX_MB=${MBOX_MB:-134}
FILES=${FILES:-10000}
DATA=${POSTLET_BENCH_DATA:-/tmp/postlet-bench-mail-$MBOX_MB-$FILES}
RUNS=${RUNS:-7}
ROWS=${ROWS:-mailbox folder start}
[ "$RUNS" -ge 5 ] || { echo "bench-program: RUNS must be at least 5" >&2; exit 1; }

if ! command -v frm >/dev/null; then
    echo "bench-program: GNU mailutils' frm is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOSTLET_TESTS=OFF \
    >/dev/null
ninja -C "$BUILD" -j4 postlet >"$BUILD/bench-build.log" || { cat "$BUILD/bench-build.log"; exit 1; }

python3 "$ROOT/bench/make_mail.py" "$DATA" "$MBOX_MB" "$FILES"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), frm: $(frm --version | head -1), build: $BUILD"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$BUILD/bin/postlet" "$DATA" "$RUNS" "$ROWS" <<'EOF'
import os, shutil, statistics, subprocess, sys, tempfile, time

postlet, data, runs, wanted = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split()
mbox = os.path.join(data, "MBOX", "BIG.MBX")
folder = os.path.join(data, "MH")
work = tempfile.mkdtemp(prefix="postlet-bench-")
script = os.path.join(work, "script")
with open(script, "w") as f:
    f.write("until sound\nclose\n")

def program(mail_file):
    """Seconds from the start of the process to its journal's first sound line."""
    with open(os.path.join(work, "POSTLET.INI"), "w", newline="") as f:
        f.write(f"[Postlet]\r\nMailFile={mail_file}\r\n")
    # The configuration is named by its DOS name on a drive of its own: a host path would be
    # reached through Z:, whose look-up lists every entry of /tmp on the way, which is the
    # machine's own clutter rather than the program's work.
    env = dict(os.environ, POSTLET_DISPLAY="headless", POSTLET_CLOCK="real",
               POSTLET_DRIVES=f"C={work};D={data}", POSTLET_SCRIPT=script, POSTLET_JOURNAL="-",
               POSTLET_WINDIR=os.path.join(work, "windows"))
    start = time.perf_counter()
    child = subprocess.Popen([postlet, "C:\\POSTLET.INI"], stdout=subprocess.PIPE, cwd=work,
                             env=env)
    heard = None
    for line in child.stdout:
        if heard is None and b'"event":"sound"' in line:
            heard = time.perf_counter() - start
    if child.wait() != 0 or heard is None:
        sys.exit(f"bench-program: postlet ended with {child.returncode} before a sound")
    return heard

def command(argv, shell=False):
    start = time.perf_counter()
    done = subprocess.run(argv, shell=shell, stdout=subprocess.DEVNULL)
    # frm answers 1 when no message has the status it looks for.
    if done.returncode > 1:
        sys.exit(f"bench-program: {argv} failed with {done.returncode}")
    return time.perf_counter() - start

# Three messages, more than the 120 bytes of growth that count as new mail.
with open(os.path.join(work, "SMALL.MBX"), "w", newline="") as f:
    for i in range(3):
        f.write(f"From a@example.org Mon Mar  4 09:00:00 1996\nFrom: A <a@example.org>\n"
                f"Subject: Message {i}\n\nA line.\n")

rows = [
    ("mailbox", {
        "postlet": lambda: program("D:\\MBOX\\BIG.MBX"),
        "frm": lambda: command(["frm", "--no-config", mbox]),
        "grep|cat": lambda: command(f"grep -E '^(From|Subject):' '{mbox}' | cat", shell=True),
        "cat": lambda: command(["cat", mbox]),
    }),
    ("folder", {
        "postlet": lambda: program("D:\\MH\\*.*"),
        "frm": lambda: command(["frm", "--no-config", "mh:" + folder]),
    }),
    ("start", {
        "postlet": lambda: program("C:\\SMALL.MBX"),
    }),
]
rows = [row for row in rows if row[0] in wanted]
if not rows:
    sys.exit(f"bench-program: no row among {wanted}")

# One untimed round brings the files into the page cache.
for _, commands in rows:
    for run in commands.values():
        run()

for name, commands in rows:
    times = {key: [] for key in commands}
    for _ in range(runs):
        for key, run in commands.items():
            times[key].append(run())
    size = (os.path.getsize(mbox) if name == "mailbox" else
            os.path.getsize(os.path.join(work, "SMALL.MBX")) if name == "start" else
            sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)))
    print(f"\n{name} ({size / 1e6:.1f} MB), medians of {runs} rounds:")
    for key, values in times.items():
        print(f"  {key:9s} {statistics.median(values):8.3f} s   "
              f"(min {min(values):.3f}, max {max(values):.3f})")
    for key in commands:
        if key == "postlet":
            continue
        ratios = [a / p for a, p in zip(times[key], times["postlet"])]
        print(f"  {key} / postlet: {statistics.median(ratios):7.2f} "
              f"(rounds {min(ratios):.2f} to {max(ratios):.2f})")
shutil.rmtree(work)
EOF
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
