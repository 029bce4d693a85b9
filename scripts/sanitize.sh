#!/usr/bin/env bash
# The stricter test command, run by CI after scripts/test.sh:
#   1. the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer (build-asan, clang);
#   2. a bounded run of the state fuzzer, seeded with the hand-made bad state (same build);
#   3. the threading cases under ThreadSanitizer (build-tsan).
# ORVANE_FUZZ_SECONDS sets the fuzz time (default 60); ORVANE_SANITIZE_ONLY=asan|fuzz|tsan runs one step
# (asan and fuzz share one build).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

orvane_install_packages
fuzz_seconds="${ORVANE_FUZZ_SECONDS:-60}"
only="${ORVANE_SANITIZE_ONLY:-}"
script_dir="$ORVANE_ROOT/scripts"

# Runs a command in a folder, in a subshell so that the folder and any failure stay there.
run_in() { ( cd "$1" && shift && "$@" ); }

run_tests() { "$script_dir/with-display.sh" ctest --output-on-failure --parallel "$ORVANE_JOBS" "$@"; }

step() { echo; echo "=== sanitize: $* ($(date +%T))"; }

# A failing part does not stop the others: every part reports, and the command fails at the end.
failed=()
check() {
    local name="$1"; shift
    if ! "$@"; then failed+=("$name"); fi
}

# -O1 and line tables: readable reports at a fraction of a debug build's time and size.
common=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
        -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF)

export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$script_dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$script_dir/tsan.supp"

if [ -z "$only" ] || [ "$only" = asan ] || [ "$only" = fuzz ]; then
    ORVANE_BUILD="$ORVANE_ROOT/build-asan"
    step "address and undefined behaviour: build"
    orvane_configure "${common[@]}" -DORVANE_SANITIZE=address -DORVANE_FUZZ=ON
    orvane_build

    if [ -z "$only" ] || [ "$only" = asan ]; then
        step "address and undefined behaviour: the whole suite"
        check "address and undefined behaviour" run_in "$ORVANE_BUILD" run_tests
    fi

    if [ -z "$only" ] || [ "$only" = fuzz ]; then
        step "state fuzzer: $fuzz_seconds s"
        fuzz() {
            # New finds go to fuzz-corpus; a crash leaves its input in fuzz-artifacts and stops the run.
            # Earlier finds (tests/fuzz/found) are replayed first with the seeds.
            rm -rf fuzz-seeds fuzz-corpus fuzz-artifacts && mkdir -p fuzz-seeds fuzz-corpus fuzz-artifacts &&
            tests/fuzz/orvane_state_seeds fuzz-seeds &&
            tests/fuzz/orvane_state_fuzzer -max_total_time="$fuzz_seconds" -max_len=65536 -timeout=10 \
                -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=fuzz-artifacts/ fuzz-corpus fuzz-seeds "$ORVANE_ROOT/tests/fuzz/found"
        }
        check "state fuzzer" run_in "$ORVANE_BUILD" fuzz
    fi
fi

if [ -z "$only" ] || [ "$only" = tsan ]; then
    ORVANE_BUILD="$ORVANE_ROOT/build-tsan"
    step "threads: build"
    orvane_configure "${common[@]}" -DORVANE_SANITIZE=thread
    orvane_build --target orvane_tests orvane_host_tests

    # The test lists label them (tests/CMakeLists.txt, tests/host/CMakeLists.txt): the processor's own
    # and the hosted formats' host threads, state and editor while audio runs.
    step "threads: the cases that run threads against audio"
    check "threads" run_in "$ORVANE_BUILD" run_tests -L threads
fi

if [ ${#failed[@]} -gt 0 ]; then
    step "FAILED: ${failed[*]}"
    exit 1
fi
step "done"
