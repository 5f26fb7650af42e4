#!/usr/bin/env bash
# Writes platform/idle-code.order: the functions of libwin16 that the program runs from its start
# to an idle stretch after the first poll and sound, one symbol a line, for the linker to lay out
# together (platform/CMakeLists.txt). Start-up code stays resident once run and
# the idle loop's runs every second; the kernel maps a library's cached pages 64 KB around each
# page touched, so code of these two spread over the whole library makes all of it resident.
#
# It runs the program (Release build) headless under valgrind's callgrind with a mailbox that
# holds one message, as scripts/bench-idle.sh does, takes callgrind's counts three seconds after
# the first sound, and lists every function of libwin16 that ran. Run it again when the start-up
# or the idle path changes much; a name that no longer exists is ignored, and a new function
# that is not listed is only laid out with the rest. Needs valgrind (apt-get install valgrind).
#
#   BUILD=/path/to/build scripts/order-idle-code.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/idle-run.sh"
BUILD=${BUILD:-$ROOT/build-bench}
OUT=${OUT:-$ROOT/platform/idle-code.order}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOSTLET_TESTS=OFF \
    -DPOSTLET_BENCH=OFF >/dev/null
ninja -C "$BUILD" postlet >/dev/null

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

write_idle_mailbox "$work"
(cd "$work" && exec env POSTLET_DISPLAY=headless POSTLET_DRIVES="C=$work" \
    POSTLET_JOURNAL="$work/journal" valgrind --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/callgrind.out" "$BUILD/bin/postlet" >"$work/output" 2>&1) &
pid=$!
wait_for_first_sound "$work/journal" "$work/output" 120 "" || exit 1
sleep 3
callgrind_control --dump "$pid" >/dev/null 2>&1
n=0
until ls "$work"/callgrind.out.* >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -gt 300 ] && { echo "callgrind wrote no counts" >&2; exit 1; }
    sleep 0.1
done
sleep 1 # the dump is written whole before the next file could start
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# callgrind's file names each object and function once, as "(id) name", and by "(id)" after that;
# a function's costs follow its "fn=" line under the object of the last "ob=" line. A name ending
# in 'N is a recursion level of the same function.
python3 - "$work"/callgrind.out.1 libwin16.so "$OUT" <<'EOF'
import re, sys

dump, library, out = sys.argv[1:4]
names = {"ob": {}, "fn": {}}
run = set()
current = ""
line_re = re.compile(r"^(c?)(ob|fn)=\((\d+)\)(?: (.*))?$")
for line in open(dump, encoding="utf-8", errors="replace"):
    m = line_re.match(line.rstrip("\n"))
    if not m:
        continue
    called, kind, key, name = m.groups()
    if name:
        names[kind][key] = name
    if called:
        continue
    if kind == "ob":
        current = names["ob"].get(key, "")
    elif current.endswith("/" + library):
        run.add(re.sub(r"'\d+$", "", names["fn"].get(key, "")))

symbols = sorted(n for n in run if n and not n.startswith("0x"))
with open(out, "w") as f:
    for name in symbols:
        f.write(name + "\n")
print(f"{len(symbols)} functions of {library} in {out}")
EOF
