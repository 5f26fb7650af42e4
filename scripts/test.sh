#!/usr/bin/env bash
# Sets up a fresh machine, builds Postlet and runs every test: the unit, conformance and harness
# tests; the same unit tests under AddressSanitizer and UndefinedBehaviorSanitizer; and each fuzz
# target for a bounded time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
FUZZ_SECONDS=${POSTLET_FUZZ_SECONDS:-30}
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/setup.sh

echo "== build (debug)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Debug -DPOSTLET_BENCH=OFF -DPOSTLET_WERROR=ON
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# The network tests once more as an ordinary user, where Dovecot and the program run without
# any privilege (as root the tests' Dovecot hands its login and mail processes to an unprivileged
# account itself), and the profile tests of the layer and of the program, some of whose cases
# need a folder or a file their user cannot write.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_nobody=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  if "${as_nobody[@]}" test -x "$here/build/bin/test_harness"; then
    echo "== network and profile tests as an ordinary user (nobody)"
    home=$(mktemp -d)
    chown nobody "$home"
    (cd "$home" && "${as_nobody[@]}" env HOME="$home" TMPDIR="$home" \
      "$here/build/bin/test_peers" --gtest_brief=1 &&
      "${as_nobody[@]}" env HOME="$home" TMPDIR="$home" "$here/build/bin/test_harness" \
        --gtest_filter='Network*:*NetworkWrongPassword*:ProfileSave.*' --gtest_brief=1 &&
      "${as_nobody[@]}" env HOME="$home" TMPDIR="$home" "$here/build/bin/test_platform" \
        --gtest_filter='Profile.*' --gtest_brief=1)
    rm -rf "$home"
  else
    echo "== tests as an ordinary user: skipped, nobody cannot reach $here/build"
  fi
fi

# The build a user makes, optimised and with everything the default configuration holds, must
# come through without a warning; its install then runs from a prefix of its own.
echo "== build (release, as users build it)"
bash scripts/build.sh build-release-check -DCMAKE_BUILD_TYPE=Release -DPOSTLET_WERROR=ON
echo "== install test of the release build"
build-release-check/bin/test_harness --gtest_filter='Install.*' --gtest_brief=1

echo "== build (ASan+UBSan)"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPOSTLET_SANITIZE=ON -DPOSTLET_BENCH=OFF \
  -DPOSTLET_WERROR=ON
echo "== tests under ASan+UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== build (fuzz targets, clang)"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPOSTLET_FUZZ=ON -DPOSTLET_TESTS=OFF -DPOSTLET_BENCH=OFF -DPOSTLET_WERROR=ON
shopt -s nullglob
for target in build-fuzz/bin/*_fuzz; do
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=("fuzz/seeds/$name")
  [ -d "${seeds[0]}" ] || seeds=()
  # libFuzzer takes one dictionary: a target's pieces are joined into it.
  dicts=()
  case "$name" in
    decode_fuzz | header_fields_fuzz) dicts=(fuzz/encoded_words.dict fuzz/charsets.dict) ;;
    mailfile_fuzz) dicts=(fuzz/mailfile.dict) ;;
  esac
  options=()
  if [ ${#dicts[@]} -gt 0 ]; then
    cat "${dicts[@]}" >"build-fuzz/$name.dict"
    options=(-dict="build-fuzz/$name.dict")
  fi
  echo "== fuzz $name for ${FUZZ_SECONDS}s"
  "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 "${options[@]}" "$corpus" \
    "${seeds[@]}" 2>&1 | tail -n 12
done
echo "== all tests passed"
