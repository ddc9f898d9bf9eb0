#!/bin/bash
# Fuzzes the readers of outside input: builds tests/fuzz's targets with clang,
# libFuzzer, ASan and UBSan in build-fuzz/ and runs each for SECONDS (default
# 60), as many at once as there are cores, each input with a time-out (a hang
# is a finding) and a memory cap. Inputs are at most 8 KB, or as long as the
# target's longest committed seed (a workbook whose sheet is read in pieces
# needs some tens of KB). New inputs go to build-fuzz/corpus/TARGET;
# --merge folds new coverage into the committed seed corpus (tests/fuzz/corpus):
# each input that reaches an edge the corpus does not yet reach.
#   [JOBS=N] tools/fuzz.sh [--merge] [SECONDS] [TARGET ...]   (N: runs at once, default the cores)
set -euo pipefail
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = "--merge" ]; then merge=1; shift; fi
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(edf mod senddata registerdata parameter modelindex ini itext charmaps hexlines frames
    settings site report planner sheet keylayout logobmp btnimage bmpresize touchlayout)

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y clang libclang-rt-14-dev
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz -j"${JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The same third-party leak suppressions as tools/sanitize.sh.
export LSAN_OPTIONS="suppressions=$PWD/tools/asan.supp:print_suppressions=0"
mkdir -p build-fuzz/findings
jobs=${JOBS:-$(nproc)}
# The longest input of target $1: 8 KB or its longest committed seed.
maxlen() {
    local longest
    longest=$(find "tests/fuzz/corpus/$1" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
    echo $(( ${longest:-0} > 8192 ? longest : 8192 ))
}
# 8 runs at 2.5 GiB each stay well inside 24 GiB.
run() {
    local t=$1
    mkdir -p "build-fuzz/corpus/$t"
    build-fuzz/tests/fuzz/fuzz_"$t" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len="$(maxlen "$t")" \
        -artifact_prefix="build-fuzz/findings/$t-" -print_final_stats=1 \
        >"build-fuzz/$t.log" 2>&1 || true
    local execs corpus
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$t.log" | grep -o '[0-9]*$' | tail -1 || echo 0)
    corpus=$(ls "build-fuzz/corpus/$t" | wc -l)
    echo "$t: $execs executions, corpus $corpus, findings $(ls build-fuzz/findings | grep -c "^$t-" || true)"
}
running=0
for t in "${targets[@]}"; do
    run "$t" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
if [ $merge -eq 1 ]; then
    for t in "${targets[@]}"; do
        # Edges only, not hit counts: a few inputs that reach every edge the runs reached.
        build-fuzz/tests/fuzz/fuzz_"$t" -merge=1 -use_counters=0 -max_len=4096 "tests/fuzz/corpus/$t" "build-fuzz/corpus/$t" >/dev/null 2>&1
        echo "$t: committed corpus now $(ls tests/fuzz/corpus/$t | wc -l) inputs"
    done
fi
