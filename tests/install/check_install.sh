#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then builds and runs a small C host
# against it twice: through pkg-config, and through the CMake package (find_package).
set -euo pipefail
build=$1
work=$2
extra_flags=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libNSolverB.so' | head -n 1)")

# pkg-config
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046,SC2086
cc -std=c11 -Wall -Wextra -Werror $extra_flags "$here/c_host.c" -o "$work/c_host" \
   $(pkg-config --cflags --libs nsolverb) -lm -Wl,-rpath,"$libdir"
"$work/c_host"

# CMake package
cmake -S "$here/cmake_host" -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_FLAGS="$extra_flags" -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >/dev/null
cmake --build "$work/cmake_host" >/dev/null
"$work/cmake_host/c_host"
echo "installed library: header, pkg-config and CMake package all work from C"
