#!/usr/bin/env bash
# Builds the fuzz targets (clang, into build-fuzz) and runs each for a bounded time:
#   scripts/fuzz.sh [-j JOBS] SECONDS [TARGET...]
# Every target (or the ones named) first replays its regression inputs (fuzz/regressions/NAME/),
# then fuzzes for SECONDS from its kept corpus (build-fuzz/corpus/NAME/) and its seeds
# (fuzz/seeds/NAME/; a TLS target also takes its plain target's), with its dictionary where it
# has one. One line a target tells its executions, executions a second (of the fuzzing, after
# the corpus is replayed), coverage (edges reached) and features; the run fails when a regression input or the fuzzing finds a crash (the input is
# kept under build-fuzz/artifacts/NAME/; an input that takes over 20 s counts as one) or when a
# target runs slower than its floor.
# Targets run one after another; -j runs that many at once (for long runs on a large machine).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

jobs=1
if [ "${1:-}" = "-j" ]; then
  jobs=$2
  shift 2
fi
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [-j JOBS] SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
build=${POSTLET_FUZZ_BUILD:-build-fuzz}

# Executions a second below which a target is too slow to find anything in a bounded run: the
# same for every target, the TLS ones included (each of their runs is a resumed TLS 1.3
# handshake with OpenSSL on both sides, the larger part of their time).
floor_of() {
  echo 1000
}

# libFuzzer's options of a target beyond the common ones.
options_of() {
  case "$1" in
    decode_fuzz | header_fields_fuzz) cat fuzz/encoded_words.dict fuzz/charsets.dict >"$build/$1.dict" ;;
    mailfile_fuzz) cp fuzz/mailfile.dict "$build/$1.dict" ;;
    pop3_fuzz | imap4_fuzz | pop3_tls_fuzz | imap4_tls_fuzz) cp fuzz/net.dict "$build/$1.dict" ;;
    profile_fuzz) cp fuzz/profile.dict "$build/$1.dict" ;;
    picture_fuzz) cp fuzz/picture.dict "$build/$1.dict" ;;
    wave_fuzz) cp fuzz/wave.dict "$build/$1.dict" ;;
    dos_paths_fuzz) cp fuzz/dos_paths.dict "$build/$1.dict" ;;
    *) rm -f "$build/$1.dict" ;;
  esac
  [ -f "$build/$1.dict" ] && echo "-dict=$build/$1.dict"
  # INI files and names find their faults in small files; larger ones only cost parse time.
  case "$1" in
    profile_fuzz | dos_paths_fuzz) echo "-max_len=1024" ;;
  esac
  return 0
}

echo "== build (fuzz targets, clang)"
POSTLET_QUIET_BUILD=1 CC=clang CXX=clang++ bash scripts/build.sh "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOSTLET_FUZZ=ON -DPOSTLET_TESTS=OFF -DPOSTLET_BENCH=OFF \
  -DPOSTLET_WERROR=ON

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/bin/*_fuzz; do targets+=("$(basename "$binary")"); done
fi

# One target: replay, fuzz, and one summary line in $build/fuzz-results/NAME.
run_target() {
  local name=$1 binary="$build/bin/$1"
  local log="$build/fuzz-logs/$name.log" result="$build/fuzz-results/$name"
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  if [ ! -x "$binary" ]; then
    echo "$name: no such target" >"$result"
    return 1
  fi
  local regressions=(fuzz/regressions/"$name"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$binary" -timeout=20 "${regressions[@]}" >"$log.replay" 2>&1; then
      echo "$name: a regression input crashes it (see $log.replay)" >"$result"
      return 1
    fi
  fi
  local seeds=()
  for folder in "fuzz/seeds/$name" "fuzz/seeds/${name/_tls_fuzz/_fuzz}"; do
    if [ -d "$folder" ] && [[ " ${seeds[*]} " != *" $folder "* ]]; then seeds+=("$folder"); fi
  done
  local options
  mapfile -t options < <(options_of "$name")
  # An input that takes more than 20 s is a hang, reported and kept as a crash is. Each line
  # of the log is stamped (microseconds) as it comes, so that the rate can be taken from the
  # fuzzing alone: replaying a large kept corpus first is slower and says nothing of the target.
  "$binary" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$artifacts" \
    "${options[@]}" "$corpus" "${seeds[@]}" 2>&1 |
    while IFS= read -r text; do echo "${EPOCHREALTIME/./} $text"; done >"$log"
  local status=${PIPESTATUS[0]}
  local executions rate cov ft
  executions=$(sed -n 's/^[0-9]* stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # Executions and microseconds from the end of the corpus replay (INITED) to DONE.
  rate=$(awk '$2 ~ /^#[0-9]+$/ && ($3 == "INITED" || $3 == "DONE") {
                n = substr($2, 2); if ($3 == "INITED") { n0 = n; t0 = $1 } else { n1 = n; t1 = $1 } }
              END { if (t1 > t0 && n0 != "") printf "%d", (n1 - n0) * 1e6 / (t1 - t0) }' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | sed 's/ft: //')
  local line
  line=$(printf '%-22s %10s executions %7s exec/s  cov %6s  ft %6s  (%ss)' "$name" \
    "${executions:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$seconds")
  if [ "$status" -ne 0 ]; then
    echo "$line  CRASH: see $log and $artifacts" >"$result"
    return 1
  fi
  local floor
  floor=$(floor_of "$name")
  if [ -z "$rate" ] || [ "$rate" -lt "$floor" ]; then
    echo "$line  TOO SLOW: below $floor exec/s" >"$result"
    return 1
  fi
  echo "$line" >"$result"
}

mkdir -p "$build/fuzz-logs" "$build/fuzz-results"
rm -f "$build"/fuzz-results/*
echo "== fuzz ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
failed=0
running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
for name in "${targets[@]}"; do cat "$build/fuzz-results/$name" 2>/dev/null || echo "$name: no result"; done
if [ "$failed" -ne 0 ]; then
  echo "== fuzzing FAILED"
  exit 1
fi
echo "== fuzzing passed"
