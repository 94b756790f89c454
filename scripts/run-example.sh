#!/usr/bin/env bash
# Installs what is needed, builds, and runs the example host on its built-in problems.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build_dir=${BUILD_DIR:-$root/build}
"$build_dir/examples/host/nsolverb-host" "$build_dir/libNSolverB.so" "$@"
