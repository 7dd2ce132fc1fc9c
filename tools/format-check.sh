#!/usr/bin/env bash
# Lists the C++ files whose text differs from what clang-format makes of it
# with the tree's .clang-format; exit status 1 when any does. It changes no
# file. Without arguments every tracked .cpp and .h file is checked.
#   tools/format-check.sh [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="${CLANG_FORMAT:-clang-format}"
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
status=0
for file in "${files[@]}"; do
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "$file"
    status=1
  fi
done
exit $status
