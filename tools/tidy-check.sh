#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the top of the tree) on the engine's
# sources (base storage catalog values rows export presentation cli) and the
# desktop application's (ui, its tests left out). BUILD is a
# configured build folder (its compile_commands.json gives each file's flags);
# JOBS files are checked at a time. Any finding fails (exit status 1).
#   tools/tidy-check.sh BUILD [JOBS]
set -euo pipefail
build="$(cd "$1" && pwd)"
jobs="${2:-$(nproc)}"
root="$(cd "$(dirname "$0")/.." && pwd)"
tidy="${CLANG_TIDY:-clang-tidy}"
[ -f "$build/compile_commands.json" ] || { echo "no compile_commands.json in $build" >&2; exit 2; }

cd "$root"
files=()
for layer in base storage catalog values rows export presentation cli; do
  while IFS= read -r file; do files+=("$root/$file"); done < <(git ls-files "$layer/*.cpp")
done
while IFS= read -r file; do files+=("$root/$file"); done < <(git ls-files "ui/*.cpp" ":!ui/tests/*")
[ ${#files[@]} -gt 0 ] || { echo "no engine sources found" >&2; exit 2; }

log="$build/clang-tidy.log"
: > "$log"
echo "clang-tidy: ${#files[@]} files, $jobs at a time"
# Each file's output is written whole (xargs -P runs one clang-tidy per file),
# so that findings of different files do not interleave.
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 1 sh -c 'out="$("$0" -p "$1" --quiet "$2" 2>&1)" || { printf "%s\n" "$out"; exit 1; }' \
        "$tidy" "$build" >> "$log" || status=1
if [ $status -ne 0 ]; then
  grep -E "(warning|error):" "$log" | sort -u || true
  echo "clang-tidy found problems (full output: $log)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
