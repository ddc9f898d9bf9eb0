#!/bin/bash
# Builds the whole project with AddressSanitizer (leak checks on) and
# UndefinedBehaviorSanitizer (every finding fatal) in build-asan/ and runs the
# whole ctest suite under them. tools/asan.supp may name third-party libraries
# only, each line with its reason.
#   [JOBS=N] tools/sanitize.sh [ctest arguments ...]   (N: build and test jobs, default the cores)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j"$jobs"
# The fault tests preload their file-fault library into the programs they start; it then loads
# before the sanitizer runtime the program links, which is as it should be for them.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=1:verify_asan_link_order=0"
[ -f tools/asan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/tools/asan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# The robot's cases give an event as long as tools/robot.sh gives it in this build (a paste of
# its 1 MB clipboard into a name box takes Qt some 40 times as long under the sanitizers).
export ORVIK_ROBOT_HANG_MS=${ORVIK_ROBOT_HANG_MS:-60000}
cd build-asan
ctest -j"$jobs" --output-on-failure "$@"
