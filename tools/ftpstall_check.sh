#!/bin/bash
# Runs the site run whose register stops answering during an FTP upload (every way
# the test server can stall) many times against the built ftp_tests, and prints per
# way of stalling how many runs held (the FTP error, the job kept) and their times.
#   tools/ftpstall_check.sh [RUNS] [BUILD_DIR]      (default 20 runs, build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build}
binary="$build/tests/ftp_tests"
[ -x "$binary" ] || { echo "ftp_tests not built in $build" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
for ((n = 1; n <= runs; ++n)); do
    if ! QT_QPA_PLATFORM=offscreen "$binary" --gtest_filter='FtpJobs.ASiteRunWhoseRegisterStallsDuringTheUploadKeepsThatJobEveryTime' \
        --gtest_output="xml:$out/run$n.xml" >"$out/run$n.log" 2>&1; then
        failed=$((failed + 1))
        echo "run $n FAILED:" >&2
        grep -E "Failure|Expected|Actual|Which is|trace" "$out/run$n.log" | head -20 >&2
    fi
done
python3 - "$out" "$runs" "$failed" <<'PY'
import glob, re, statistics, sys
folder, runs, failed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
times = {}
for name in glob.glob(folder + "/run*.xml"):
    for stage, ms in re.findall(r'<property name="ms_([^"]+)" value="(\d+)"', open(name).read()):
        times.setdefault(stage, []).append(int(ms) / 1000)
print("%d runs, %d failed" % (runs, failed))
for stage, values in sorted(times.items()):
    print("  %-14s %3d runs  min %.2f s  median %.2f s  max %.2f s" % (
        stage, len(values), min(values), statistics.median(values), max(values)))
PY
[ "$failed" -eq 0 ]
