#!/usr/bin/env bash
# Configures and builds one flavour of Postlet: build.sh DIR [cmake options...]
# POSTLET_QUIET_BUILD=1 keeps a successful build silent.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
if [ -n "${POSTLET_QUIET_BUILD:-}" ]; then
  # --quiet drops the progress lines; a failing command and its errors still show.
  ninja -C "$dir" -j "$jobs" --quiet
else
  ninja -C "$dir" -j "$jobs"
fi
