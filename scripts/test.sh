#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite four ways:
#   1. a normal build: every suite (core, writers, command line, window);
#   2. the plain kernels only (QM_SIMD off): every suite again;
#   3. AddressSanitizer with UndefinedBehaviorSanitizer: the core, the writers, the decoders, the window
#      and the C library,
#      then the tracer's and the decoders' fuzz targets on a fixed number of inputs each (clang, libFuzzer);
#   4. ThreadSanitizer: the engine's threading suites, the centreline tracer's cancel suites and the C library's suites.
# Ends with one summary line over all runs; exits non-zero when any test failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

passed=0
failed=0
status=0

# build DIR TARGET... -- CMAKE_ARGS...: configures and builds; a build failure counts as a failed run.
build() {
  local dir=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  shift
  echo "== configure $dir"
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >"$root/$dir.configure.log" 2>&1 \
    || { cat "$root/$dir.configure.log"; return 1; }
  echo "== build $dir"
  ninja -C "$root/$dir" -j"$jobs" "${targets[@]}"
}

# run_ctest DIR CTEST_ARGS...: runs ctest and adds its counts to the totals.
run_ctest() {
  local dir=$1; shift
  echo "== test $dir $*"
  local log="$root/$dir.ctest.log"
  ctest --test-dir "$root/$dir" --output-on-failure -j"$jobs" --timeout 900 "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local total fails
    fails=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  fi
  [ "$rc" -eq 0 ] || status=1
}

if build build all -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_BENCH=ON; then
  run_ctest build
else
  echo "normal build failed"; status=1; failed=$((failed + 1))
fi

if build build-plain all -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SIMD=OFF; then
  run_ctest build-plain
else
  echo "plain-kernel build failed"; status=1; failed=$((failed + 1))
fi

# The window's Qt Tests run here too (offscreen, and the session under Xvfb); what D-Bus and Qt's PDF
# library keep at exit is suppressed (tests/app/lsan.supp), our own leaks are still reported.
# The sanitizer tree is optimised at -O1, as AddressSanitizer advises: a third less compile time than
# -O2 for the same reports.
if build build-asan all -- -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
     "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" -DQM_SANITIZE=address; then
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/app/lsan.supp} run_ctest build-asan -LE "^(cli|packaging|fuzz)$"
else
  echo "AddressSanitizer build failed"; status=1; failed=$((failed + 1))
fi

if [ -f fuzz/CMakeLists.txt ]; then
  if build build-fuzz all -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_APP=OFF -DQM_BUILD_LIBRARY=OFF -DQM_BUILD_TESTS=OFF \
       -DQM_BUILD_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"; then
    run_ctest build-fuzz -L fuzz
  else
    echo "fuzz build failed"; status=1; failed=$((failed + 1))
  fi
fi

if build build-tsan engine_threading_tests engine_preview_tests engine_color_tests tracer_tests \
     quantize_threading_tests block_cache_tests bilateral_smooth_tests memory_warmer_tests preview_buffer_tests \
     spare_core_tests engine_keep_transparency_tests engine_black_white_tests engine_centerline_tests edge_detector_tests \
     distance_map_tests engine_detail_tests enlarge_cubic_tests library_tests centerline_cancel_tests -- \
     -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=thread -DQM_BUILD_APP=OFF "-DQM_TEST_DIRS=engine;tracer;quantize;library;centerline"; then
  run_ctest build-tsan -L "^(threading|library)$"
else
  echo "ThreadSanitizer build failed"; status=1; failed=$((failed + 1))
fi

echo
echo "Total: $passed passed, $failed failed"
exit $status
