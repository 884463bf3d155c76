#!/usr/bin/env bash
# Sets up everything that is missing, builds, and runs every test: once in a normal build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh" tests
jobs=$(nproc)

# TENBROOK_WERROR: the strict warnings of the emulation and the headless runner fail the build.
"$top/scripts/build.sh" build -DTENBROOK_WERROR=ON
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"

"$top/scripts/build.sh" build-asan -DTENBROOK_SANITIZE=ON -DTENBROOK_BENCH=OFF -DTENBROOK_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs"

# Fuzzing: every target for a bounded time in their own clang tree (front end and benchmarks off).
cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DTENBROOK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DTENBROOK_FRONTEND=OFF -DTENBROOK_BENCH=OFF -DTENBROOK_WERROR=ON >/dev/null
cmake --build "$top/build-fuzz" --target fuzz_load fuzz_run fuzz_state fuzz_recording fuzz_netplay fuzz_corpus
"$top/tests/fuzz/run.sh" "$top/build-fuzz" "${TENBROOK_FUZZ_SECONDS:-60}"

# Long runs: 100,000 frames of each long-run cartridge in the sanitizer tree, memory compared.
"$top/tests/longrun/longrun.sh" "$top/build-asan"
