#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build_dir=${BUILD_DIR:-$root/build}
# The tests run side by side; keep each one's BLAS to a few threads so that they do not
# oversubscribe the machine (the library itself never changes this setting).
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-2}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 900
