#!/bin/bash
# The robot's long run, for hand use: every part of the robot's test (each
# sample's Edit entries, the main menus' dialogs) again and again with new
# seeds and many events per window, until the time is up. By default in the
# sanitizer build of tools/sanitize.sh (built here when missing); BUILD=build
# runs the plain build instead.
#   [MINUTES=30] [EVENTS=2000] [JOBS=2] [SEED=first seed] [BUILD=build-asan] [ROUNDS=N] [OUT=robot-runs] tools/robot.sh
# ROUNDS stops after N rounds of every case even before the time is up.
# Each invocation keeps its runs in a folder of its own, OUT/from-seed-N/:
# a failing run leaves its output there (with the robot's replay line: seed,
# window, last 50 events), the job's files it wrote in job-SEED/ and a line in
# failed.txt. At the end the figures are printed and every failing run is
# named with its case, seed and log.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=${MINUTES:-30}
events=${EVENTS:-2000}
jobs=${JOBS:-2}
seed=${SEED:-$(date +%s)}
build=${BUILD:-build-asan}
rounds=${ROUNDS:-0}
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
# Most events take some three times as long there, but Qt's own paste of the robot's 1 MB
# clipboard into a line edit runs into the sanitizer's allocator some 40 times as often
# (0.15 s against 5 s on an idle machine), and a name box pastes, refuses and shows again.
[ "$build" = build-asan ] && export ORVIK_ROBOT_HANG_MS=${ORVIK_ROBOT_HANG_MS:-60000}
case "$build" in /*) bin="$build/tests/app_robot_test" ;; *) bin="$PWD/$build/tests/app_robot_test" ;; esac
cases=$("$bin" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
out="${OUT:-$PWD/robot-runs}/from-seed-$((seed + 1))"
mkdir -p "$out"
failures="$out/failed.txt"
: >"$failures"
end=$(( $(date +%s) + minutes * 60 ))
runs=0 failed=0 round=0
start=$(date +%s)
while [ "$(date +%s)" -lt "$end" ] && { [ "$rounds" -eq 0 ] || [ "$round" -lt "$rounds" ]; }; do
    round=$((round + 1))
    for c in $cases; do
        # $jobs cases at a time, each with a seed of its own; none starts once the time is up.
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
        [ "$(date +%s)" -ge "$end" ] && break
        seed=$((seed + 1))
        runs=$((runs + 1))
        (
            log="$out/run-$seed.log"
            kept="$out/job-$seed"
            mkdir -p "$kept"
            ORVIK_ROBOT_KEEP="$kept" ORVIK_ROBOT_SEED=$seed "$bin" --gtest_filter="$c" >"$log" 2>&1
            status=$?
            rmdir "$kept" 2>/dev/null
            if [ $status -eq 0 ]; then
                rm -f "$log"
                rm -rf "$kept"
            else
                # One line each, written at once: runs end side by side.
                line="$c seed $seed exit $status log $log"
                [ -d "$kept" ] && line="$line job $kept"
                echo "$line" >>"$failures"
                echo "FAILED: $line"
            fi
        ) &
    done
done
wait
failed=$(wc -l <"$failures")
echo "robot: $runs runs of $events events per window in $(( ($(date +%s) - start) / 60 )) minutes, $failed failed"
if [ "$failed" -gt 0 ]; then
    echo "failed runs (replay one with ORVIK_ROBOT_SEED=SEED $bin --gtest_filter=CASE):"
    sed 's/^/  /' "$failures"
fi
[ "$failed" -eq 0 ]
