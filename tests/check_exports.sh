#!/usr/bin/env bash
# The shared library's dynamic symbol table defines exactly the ten entry points as functions,
# under their plain names, and no other function or object of its own.
set -euo pipefail
lib=$1
expected=$(printf '%s\n' NIVUeigencomplex NIVUpardiso NIVUpardisoUnsym SolveARPACKComplex \
  SolveARPACKReal SolveARPACKRealBuckling SolveARPACKRealDense SolveGeneralLinear \
  SolveLAPACKReal matrixmatrix | sort)
functions=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWiu]$/ {print $3}' | sed 's/@.*//' | sort)
others=$(nm -D --defined-only "$lib" | awk '$2 !~ /^[TtWiuA]$/ {print $3}')
status=0
if [[ "$functions" != "$expected" ]]; then
  echo "exported functions differ from the ten entry points:"
  diff <(echo "$expected") <(echo "$functions") || true
  status=1
fi
if [[ -n "$others" ]]; then
  echo "other exported symbols:"; echo "$others"; status=1
fi
[[ $status -eq 0 ]] && echo "exports: the ten entry points, nothing else"
exit $status
