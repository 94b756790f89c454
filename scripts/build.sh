#!/usr/bin/env bash
# Configures and builds the project into a build folder.
#   BUILD_DIR       folder (default: build)
#   BUILD_TYPE      CMake build type (default: Release)
#   WERROR=1        warnings are errors
#   SANITIZE=1      AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DNSOLVERB_WERROR="${WERROR:-0}" \
  -DNSOLVERB_SANITIZE="${SANITIZE:-0}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
