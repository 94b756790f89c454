#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the example host and the
# benchmarks need. Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  g++ gfortran cmake make pkg-config binutils
  clang-format           # the format check of CI (.clang-format, scripts/check-format.sh)
  libgtest-dev libgmock-dev
  libopenblas-dev        # BLAS and LAPACK (OpenBLAS's xerbla returns to the caller)
  libmumps-seq-dev       # sequential MUMPS, behind the PARDISO-shaped solver layer
  libscotch-dev          # SCOTCH's static archive: the nested-dissection ordering, linked in
  libsuitesparse-dev     # CHOLMOD, the supernodal Cholesky of positive definite matrices
  libmetis-dev           # METIS, for the ordering benchmark's comparison only (bench/)
  libarpack2-dev         # ARPACK (arpack-ng), called through its Fortran routines
  liblapack3 libblas3    # reference LAPACK and BLAS, run time only: a test host linked to them
  python3-scipy          # side-by-side runs of the benchmarks, with /usr/bin/python3
  time                   # /usr/bin/time: the peak memory of the benchmarks' SciPy runs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The machine's default BLAS and LAPACK stay OpenBLAS, never the reference build (whose xerbla
# stops the process on an invalid argument): the shared ARPACK of the test hosts and SciPy in
# the benchmarks go through them. The reference build is reached by path only.
for soname in liblapack.so.3 libblas.so.3; do
  target=$(readlink -f "/usr/lib/x86_64-linux-gnu/$soname" || true)
  case "$target" in
    *openblas*) ;;
    *) echo "install-deps: $soname resolves to '$target', not OpenBLAS" >&2; exit 1 ;;
  esac
done
