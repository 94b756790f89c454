#!/usr/bin/env bash
# Checks that every C and C++ source of the tree follows .clang-format, and lists the files
# that do not (exit status 1). With FIX=1 it formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' '*.hpp')
if [[ ${FIX:-0} == 1 ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted as .clang-format says: $f"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "format: ${#files[@]} files follow .clang-format"
exit $status
