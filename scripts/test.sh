#!/usr/bin/env bash
# Sets up a fresh machine, builds Postlet and runs every test: the unit, conformance and harness
# tests; the same unit tests under AddressSanitizer and UndefinedBehaviorSanitizer; and each fuzz
# target for a bounded time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# 20 s for each of the 15 fuzz targets: five minutes of fuzzing in all.
FUZZ_SECONDS=${POSTLET_FUZZ_SECONDS:-20}
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/setup.sh

echo "== build (debug)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Debug -DPOSTLET_BENCH=OFF -DPOSTLET_WERROR=ON
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# The network tests once more as an ordinary user, where Dovecot and the program run without
# any privilege (as root the tests' Dovecot hands its login and mail processes to an unprivileged
# account itself), the profile tests of the layer and of the program, some of whose cases need a
# folder or a file their user cannot write, and the files opened ahead, one of whose cases is a
# file its user can no longer read.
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
        --gtest_filter='Profile.*:ReadyFiles.*' --gtest_brief=1)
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

# Each fuzz target replays its regression inputs and fuzzes for a bounded time, one after
# another (a CI machine may have two cores); a crash, or a target slower than its floor, fails.
bash scripts/fuzz.sh "$FUZZ_SECONDS"
echo "== all tests passed"
