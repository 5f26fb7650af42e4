#!/usr/bin/env bash
# Configures and builds one flavour of Postlet: build.sh DIR [cmake options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
ninja -C "$dir" -j "$jobs"
