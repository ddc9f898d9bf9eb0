#!/bin/bash
# The robot's long run, for hand use: every part of the robot's test (each
# sample's Edit entries, the main menus' dialogs) again and again with new
# seeds and many events per window, until the time is up. By default in the
# sanitizer build of tools/sanitize.sh (built here when missing); BUILD=build
# runs the plain build instead.
#   [MINUTES=30] [EVENTS=2000] [JOBS=2] [SEED=first seed] [BUILD=build-asan] tools/robot.sh
# Each failing run leaves its output (with the robot's replay line: seed,
# window, last 50 events) in robot-runs/; the figures are printed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=${MINUTES:-30}
events=${EVENTS:-2000}
jobs=${JOBS:-2}
seed=${SEED:-$(date +%s)}
build=${BUILD:-build-asan}
if [ "$build" = build-asan ] && [ ! -x build-asan/tests/app_robot_test ]; then
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null || exit 1
    cmake --build build-asan -j"$jobs" --target app_robot_test || exit 1
fi
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_odr_violation=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$PWD/$build/tests/user-config"
export ORVIK_ROBOT_EVENTS=$events
# The sanitizer build runs slower: an event may take longer before it counts as unanswered.
[ "$build" = build-asan ] && export ORVIK_ROBOT_HANG_MS=${ORVIK_ROBOT_HANG_MS:-15000}
bin="$PWD/$build/tests/app_robot_test"
cases=$("$bin" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
out="$PWD/robot-runs"
mkdir -p "$out"
end=$(( $(date +%s) + minutes * 60 ))
runs=0 failed=0
start=$(date +%s)
while [ "$(date +%s)" -lt "$end" ]; do
    for c in $cases; do
        [ "$(date +%s)" -ge "$end" ] && break
        # $jobs cases at a time, each with a seed of its own.
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
        seed=$((seed + 1))
        runs=$((runs + 1))
        (
            log="$out/run-$seed.log"
            if ORVIK_ROBOT_SEED=$seed "$bin" --gtest_filter="$c" >"$log" 2>&1; then
                rm -f "$log"
            else
                echo "FAILED: $c seed $seed (see $log)"
            fi
        ) &
    done
done
wait
failed=$(ls "$out"/run-*.log 2>/dev/null | wc -l)
echo "robot: $runs runs of $events events per window in $(( ($(date +%s) - start) / 60 )) minutes, $failed failed"
[ "$failed" -eq 0 ]
