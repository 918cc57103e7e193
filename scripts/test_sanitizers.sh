#!/usr/bin/env bash
# The second CI step: builds everything with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-checked/, with the fuzz targets, then
# runs the whole suite there, each fuzz target's smoke run included (label
# "fuzz", ZIRN_FUZZ_SMOKE_RUNS inputs each). Any sanitizer report fails the
# test it happened in.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-checked bash scripts/build.sh \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 -DZIRN_SANITIZE=ON -DZIRN_FUZZ=ON
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0}"
ctest --test-dir build-checked --output-on-failure -j"$(nproc)" --timeout 600
