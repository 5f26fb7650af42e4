#!/usr/bin/env bash
# The network poll's benchmark: builds postlet, its WINSOCK.DLL and the tests' Dovecot in release
# mode, then polls a local Dovecot over POP3 and IMAP4 with the real program (headless, scripted,
# on the real clock) and with bench/net_client.py, a standard-library Python client sending the
# same commands, and prints the time a poll takes for both and their ratio. Two mailboxes: 100
# messages polled POLLS times a run with the default settings, and 1 000 messages polled
# BIG_POLLS times a run with UnreadOnly=TRUE. SECURITY says how the connection is made: "plain",
# "tls" (Security=2 against a Dovecot that requires TLS, with a certificate signed by an authority
# made for the run, which the program gets as SSL_CERT_FILE and Python's poplib.POP3_SSL and
# imaplib.IMAP4_SSL as their cafile) or "both" (the default). Every figure is the median over
# REPS runs of the mean poll of a run. A run fails loudly when the program showed a message box or
# its header list does not hold the mailbox's count.
#
#   BUILD=/path/to/build  POLLS=20  BIG_POLLS=3  REPS=5  SECURITY=both  scripts/bench-net.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench-net}
POLLS=${POLLS:-20}
BIG_POLLS=${BIG_POLLS:-3}
REPS=${REPS:-5}
SECURITY=${SECURITY:-both}
case $SECURITY in
plain | tls | both) ;;
*) echo "bench-net: SECURITY is plain, tls or both, not '$SECURITY'" >&2; exit 2 ;;
esac

if [ ! -x /usr/sbin/dovecot ] && ! command -v dovecot >/dev/null; then
    echo "bench-net: dovecot is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi

# -O2 with debug information, as the other benchmarks; the tests' tree holds the Dovecot starter.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOSTLET_BENCH=OFF \
    -DPOSTLET_TESTS=ON >/dev/null
ninja -C "$BUILD" -j4 postlet winsock postlet-test-dovecot >"$BUILD/bench-net-build.log" ||
    { cat "$BUILD/bench-net-build.log"; exit 1; }
[ -e "$BUILD/bin/WINSOCK.DLL" ] || { echo "bench-net: no WINSOCK.DLL in $BUILD/bin" >&2; exit 1; }

work=$(mktemp -d)
dovecot_pid=
stop_dovecot() {
    # The starter stops its Dovecot when its standard input ends.
    if [ -n "$dovecot_pid" ]; then
        exec 3>&-
        wait "$dovecot_pid" || true
        dovecot_pid=
    fi
}
# A failed run keeps its files (journal, script, configuration) for a look.
finish() {
    local status=$?
    stop_dovecot
    if [ "$status" = 0 ]; then
        rm -rf "$work"
    else
        echo "bench-net: files kept in $work" >&2
    fi
}
trap finish EXIT

# start_dovecot COUNT SECURITY: a Dovecot with COUNT sample messages, requiring TLS when SECURITY
# is tls; sets PORT_POP3, PORT_IMAP4 (the TLS ports for tls), MAIL_USER, PASSWORD, PORTS (the
# program's port map) and CAFILE (for tls: the authority's certificate).
start_dovecot() {
    local flags=() lines=3
    [ "$2" = tls ] && flags+=(--tls) && lines=4
    rm -f "$work/dovecot.in" "$work/dovecot.out"
    mkfifo "$work/dovecot.in"
    "$BUILD/bin/postlet-test-dovecot" "${flags[@]}" "$1" <"$work/dovecot.in" \
        >"$work/dovecot.out" 2>"$work/dovecot.err" &
    dovecot_pid=$!
    exec 3>"$work/dovecot.in"
    for _ in $(seq 600); do
        [ "$(wc -l <"$work/dovecot.out")" -ge "$lines" ] && break
        kill -0 "$dovecot_pid" 2>/dev/null || break
        sleep 0.1
    done
    local line
    line=$(head -1 "$work/dovecot.out")
    PORTS=$(sed -n 's/^POSTLET_WINSOCK_PORTS=//p' "$work/dovecot.out")
    if [ -z "$PORTS" ]; then
        echo "bench-net: the Dovecot did not start:" >&2
        cat "$work/dovecot.err" >&2
        exit 1
    fi
    local field
    for field in $line; do
        case $field in
        pop3=*) PORT_POP3=${field#pop3=} ;;
        imap=*) PORT_IMAP4=${field#imap=} ;;
        user=*) MAIL_USER=${field#user=} ;;
        password=*) PASSWORD=${field#password=} ;;
        esac
    done
    CAFILE=
    if [ "$2" = tls ]; then
        for field in $line; do
            case $field in
            pop3s=*) PORT_POP3=${field#pop3s=} ;;
            imaps=*) PORT_IMAP4=${field#imaps=} ;;
            esac
        done
        CAFILE=$(sed -n 's/^TLS: .*SSL_CERT_FILE=//p' "$work/dovecot.out")
        if [ ! -s "$CAFILE" ]; then
            echo "bench-net: the TLS Dovecot named no authority's certificate:" >&2
            cat "$work/dovecot.out" "$work/dovecot.err" >&2
            exit 1
        fi
    fi
}

# run_postlet SOURCE COUNT UNREAD POLLS SECURITY: the program's start-up poll, then POLLS polls by
# "Poll now!"; prints a "wall" line like net_client.py's and the CPU time of the whole run.
run_postlet() {
    python3 - "$BUILD/bin/postlet" "$work/postlet" "$1" "$2" "$3" "$4" "$MAIL_USER" "$PASSWORD" \
        "$PORTS" "$5" "$CAFILE" <<'EOF'
import json, os, shutil, subprocess, sys

exe, folder, source, count, unread, polls, user, password, ports, security, cafile = sys.argv[1:]
count, polls = int(count), int(polls)
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)

def stored(plain):
    # The configuration file's form: the length XOR 0x5C, then every character XOR
    # ((i + 0x5C) mod 256), each as two hexadecimal digits, the characters' low digit first.
    digits = "0123456789ABCDEF"
    text = "%02X" % (len(plain) ^ 0x5C)
    for i, byte in enumerate(plain.encode("latin-1")):
        value = byte ^ ((i + 0x5C) & 0xFF)
        text += digits[value & 15] + digits[value >> 4]
    return text

keys = ["[Postlet]", "MessageSource=%d" % (5 if source == "pop3" else 6), "MailHost=127.0.0.1",
        "Login=" + user, "Password=" + stored(password), "NetErrors=TRUE", "PollInterval=3600"]
if unread == "unread":
    keys.append("UnreadOnly=TRUE")
if security == "tls":
    # TLS from the first byte on the usual ports 995 and 993, which the port map sends to the
    # server's TLS ports.
    keys.append("Security=2")
with open(os.path.join(folder, "POSTLET.INI"), "w", newline="") as ini:
    ini.write("\r\n".join(keys) + "\r\n")
dump = os.path.join(folder, "after.json")
with open(os.path.join(folder, "script"), "w") as script:
    script.write("until socket close\n")
    script.write("syscommand 1\nuntil socket close\n" * polls)
    script.write("dump %s\nclose\n" % dump)
journal = os.path.join(folder, "journal")
environment = dict(os.environ, POSTLET_DISPLAY="headless", POSTLET_CLOCK="real",
                   POSTLET_DRIVES="C=" + folder, POSTLET_WINSOCK_PORTS=ports,
                   POSTLET_JOURNAL=journal, POSTLET_SCRIPT=os.path.join(folder, "script"))
if security == "tls":
    environment["SSL_CERT_FILE"] = cafile
program = subprocess.Popen([exe], cwd=folder, env=environment)
_, status, usage = os.wait4(program.pid, 0)

def fail(problem):
    sys.exit("bench-net: postlet %s %d messages: %s (journal and files in %s)"
             % (source, count, problem, folder))

if status != 0:
    fail("exit status %d" % status)
events = [json.loads(line) for line in open(journal)]
boxes = [e for e in events if e["event"] == "messagebox"]
if boxes:
    fail("message box %r" % boxes[0].get("text"))
sockets = [e for e in events if e["event"] == "socket"]
connects = [e["t"] for e in sockets if e.get("action") == "connect"]
closes = [e["t"] for e in sockets if e.get("action") == "close"]
if len(connects) != polls + 1 or len(closes) != polls + 1:
    fail("%d connects and %d closes for %d polls" % (len(connects), len(closes), polls + 1))
with open(dump) as f:
    headers = json.load(f)["headers"]
if headers["total"] != count or headers["count"] != min(count, 100):
    fail("the header list holds count %d, total %d" % (headers["count"], headers["total"]))
# "Poll now!" starts the poll at the next tick of the once-a-second poll timer, so each poll is
# timed alone, from its connect to its close; the start-up poll is left out.
walls = [(c - o) / 1000 for o, c in zip(connects[1:], closes[1:])]
print("wall", " ".join("%.6f" % w for w in walls) if walls else "0")
# The process's CPU time over the whole run: start-up, the start-up poll and the timed polls.
print("cpu", "%.6f" % (usage.ru_utime + usage.ru_stime))
EOF
}

# run_python SOURCE COUNT UNREAD POLLS SECURITY [--session-only]
run_python() {
    local flags=()
    [ "$3" = unread ] && flags+=(--unread-only)
    [ "$5" = tls ] && flags+=(--tls --cafile "$CAFILE")
    [ $# -gt 5 ] && flags+=("$6")
    local port=$PORT_POP3
    [ "$1" = imap4 ] && port=$PORT_IMAP4
    python3 "$ROOT/bench/net_client.py" --protocol "$1" --port "$port" --user "$MAIL_USER" \
        --password "$PASSWORD" --polls "$4" --expect "$2" "${flags[@]}"
}

# One line of results a run: case|client|mean wall time of a poll|CPU time (a poll's mean for
# the Python client, the whole run's for the program).
: >"$work/results"
record() {
    local label=$1 client=$2
    shift 2
    local out
    out=$("$@")
    awk -v label="$label" -v client="$client" '
        # The Python client gives a CPU time a poll, the program one for the whole run.
        { for (i = 2; i <= NF; ++i) sum[$1] += $i; n[$1] = $1 == "cpu" && client != "python" ? 1 : NF - 1 }
        END { printf "%s|%s|%.6f|%.6f\n", label, client, sum["wall"] / n["wall"], sum["cpu"] / n["cpu"] }
    ' <<<"$out" >>"$work/results"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), $(/usr/sbin/dovecot --version 2>/dev/null |
    sed 's/^/Dovecot /'), $(python3 --version)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

measure() {
    local count=$1 unread=$2 polls=$3 security=$4 tag
    start_dovecot "$count" "$security"
    # A first poll of each kind lets Dovecot build its index and caches before anything is timed.
    run_python pop3 "$count" "$unread" 1 "$security" >/dev/null
    run_python imap4 "$count" "$unread" 1 "$security" >/dev/null
    for rep in $(seq "$REPS"); do
        for source in pop3 imap4; do
            tag="$source $count $unread $security"
            record "$tag" postlet run_postlet "$source" "$count" "$unread" "$polls" "$security"
            # The same run without timed polls: the difference in CPU time is that of the polls.
            record "$tag" start-up run_postlet "$source" "$count" "$unread" 0 "$security"
            record "$tag" python run_python "$source" "$count" "$unread" "$polls" "$security"
            record "$tag" session run_python "$source" "$count" "$unread" "$polls" "$security" \
                --session-only
        done
        echo "  $count messages, $security: run $rep of $REPS done"
    done
    stop_dovecot
}

securities=(plain tls)
[ "$SECURITY" = both ] || securities=("$SECURITY")
for security in "${securities[@]}"; do
    measure 100 all "$POLLS" "$security"
    measure 1000 unread "$BIG_POLLS" "$security"
done

python3 - "$work/results" "$POLLS" "$BIG_POLLS" "$REPS" "${securities[@]}" <<'EOF'
import statistics, sys

results, polls, big_polls, reps = sys.argv[1], *map(int, sys.argv[2:5])
securities = sys.argv[5:]
runs = {}
for line in open(results):
    label, client, wall, cpu = line.strip().split("|")
    runs.setdefault((label, client), []).append((float(wall), float(cpu)))

def median(label, client, index=0):
    return statistics.median(r[index] for r in runs[(label, client)])

def spread(label, client):
    walls = [r[0] * 1000 for r in runs[(label, client)]]
    return "%.1f-%.1f" % (min(walls), max(walls))

print()
print("%-36s %12s %12s %9s %12s   %s" % ("poll", "Postlet ms", "Python ms", "ratio",
                                         "session ms", "Postlet / Python CPU ms"))
for security in securities:
    for source, name in (("pop3", "POP3"), ("imap4", "IMAP4")):
        for count, unread, n in ((100, "all", polls), (1000, "unread", big_polls)):
            label = "%s %d %s %s" % (source, count, unread, security)
            what = "%s%s, %d messages%s" % (name, " TLS" if security == "tls" else "", count,
                                            ", UnreadOnly" if unread == "unread" else "")
            ours, theirs = median(label, "postlet"), median(label, "python")
            cpu = (median(label, "postlet", 1) - median(label, "start-up", 1)) / n
            print("%-36s %12.1f %12.1f %9.2f %12.1f   %.1f / %.1f" % (
                what, ours * 1000, theirs * 1000, ours / theirs, median(label, "session") * 1000,
                cpu * 1000, median(label, "python", 1) * 1000))
            print("%-36s %12s %12s" % ("  (runs: %d x %d polls)" % (reps, n),
                                       spread(label, "postlet"), spread(label, "python")))
print()
print("ratio: Postlet / Python wall time (below 1: Postlet is faster); session: a Python")
print("connection with login and logout and no per-message command; CPU: the client's own a")
print("poll (Postlet's: a run's less that of a run without the timed polls, divided by the polls).")
EOF
