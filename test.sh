#!/usr/bin/env bash
# Installs, checks the formatting, builds with AddressSanitizer +
# UndefinedBehaviorSanitizer (every warning an error, the benchmarks built
# but not run), runs every test (with throwaway PostgreSQL and MariaDB
# servers the tests start themselves),
# builds and checks the Debian package, runs clang-tidy on the engine and the
# desktop application, then
# runs each fuzz target briefly.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
jobs="$(nproc)"
"$root/tools/install-deps.sh"
started=$SECONDS
step() { echo "== $1 (at $((SECONDS - started))s)"; }

# The tree is formatted with its .clang-format; a file that differs fails
# the run before anything is built (tools/format-check.sh lists it).
step "format"
"$root/tools/format-check.sh"

step "build"
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPW_SANITIZE=ON -DPW_WERROR=ON \
      -DPW_BUILD_BENCH=ON >/dev/null
ninja -C "$root/build-test" -j"$jobs"
step "tests"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs")
step "Debian package"
"$root/tools/package-check.sh" "$root/build-test"
step "clang-tidy"
"$root/tools/tidy-check.sh" "$root/build-test" "$jobs"

# The fuzz targets: each runs for FUZZ_SECONDS (default 60) from its seeds.
step "fuzz build"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DPW_WERROR=ON -DPW_BUILD_FUZZ=ON -DPW_BUILD_GUI=OFF -DPW_BUILD_TESTS=OFF \
      -DPW_BUILD_BENCH=OFF >/dev/null
ninja -C "$root/build-fuzz" -j"$jobs" fuzz_targets
step "fuzz runs"
"$root/fuzz/run-all.sh" "$root/build-fuzz" "${FUZZ_SECONDS:-60}"
echo "All tests and fuzz runs passed ($((SECONDS - started))s)."
