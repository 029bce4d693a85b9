#!/usr/bin/env bash
# The stricter test command: the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan, clang), the threading cases under ThreadSanitizer (build-tsan), and a bounded run of the
# state fuzzer. Run it after scripts/test.sh.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

orvane_install_packages clang-14 libclang-rt-14-dev
fuzz_seconds="${ORVANE_FUZZ_SECONDS:-120}"

run_tests() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$ORVANE_JOBS" "$@"
    else
        ctest --output-on-failure --parallel "$ORVANE_JOBS" "$@"
    fi
}

common=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORVANE_BUILD_BENCH=OFF
        -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# Address and undefined behaviour: everything, with the fuzzer's coverage so the fuzz target is built here.
asan_flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer -DORVANE_SANITIZED"
ORVANE_BUILD_DIR="$ORVANE_ROOT/build-asan" ORVANE_BUILD="$ORVANE_ROOT/build-asan"
cmake -S "$ORVANE_ROOT" -B "$ORVANE_BUILD" "${common[@]}" -DORVANE_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$asan_flags" -DCMAKE_C_FLAGS="$asan_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
orvane_build
(
    cd "$ORVANE_BUILD"
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export ORVANE_TORTURE_EPISODES=8 ORVANE_TORTURE_CONCURRENT=2
    run_tests
    mkdir -p fuzz-corpus
    tests/fuzz/orvane_state_fuzzer -max_total_time="$fuzz_seconds" -max_len=65536 -timeout=10 fuzz-corpus
)

# Threads: the processor's tests and the hosted torture cases that run host threads against audio.
tsan_flags="-fsanitize=thread -DORVANE_SANITIZED"
ORVANE_BUILD="$ORVANE_ROOT/build-tsan"
cmake -S "$ORVANE_ROOT" -B "$ORVANE_BUILD" "${common[@]}" \
    -DCMAKE_CXX_FLAGS="$tsan_flags" -DCMAKE_C_FLAGS="$tsan_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
orvane_build --target orvane_tests orvane_host_tests
(
    cd "$ORVANE_BUILD"
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
    export ORVANE_TORTURE_CONCURRENT=2
    run_tests -R "Threads|Processor"
)
