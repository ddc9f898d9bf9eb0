#!/usr/bin/env bash
# tools/robot.sh counts the runs that failed in this invocation, names each
# with its case, seed and exit status, and keeps its log and the job files
# it left; runs of an earlier invocation are no part of the count. A stand-in robot program lists three
# cases: one passes, one fails, one is ended by a signal.
# Argument: the source folder.
set -u
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/robotcount.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/build/tests"
cat >"$tmp/build/tests/app_robot_test" <<'ROBOT'
#!/usr/bin/env bash
if [ "$1" = --gtest_list_tests ]; then
    printf 'Robot.\n  Passes\n  Fails\n  Crashes\n'
    exit 0
fi
echo "running $1 with seed $ORVIK_ROBOT_SEED"
case "$1" in
    *Fails) echo "replay: seed $ORVIK_ROBOT_SEED"
            mkdir -p "$ORVIK_ROBOT_KEEP/unsendable" && echo "seed $ORVIK_ROBOT_SEED" >"$ORVIK_ROBOT_KEEP/unsendable/J.EDF"
            exit 1 ;;
    *Crashes) kill -ABRT $$ ;;
esac
exit 0
ROBOT
chmod +x "$tmp/build/tests/app_robot_test"
run() { BUILD="$tmp/build" OUT="$tmp/runs" ROUNDS=$1 SEED=$2 MINUTES=5 JOBS=2 "$src/tools/robot.sh" 2>&1; }
fail() { echo "FAIL: $*"; echo "$output"; exit 1; }

output=$(run 1 100) && fail "a failing run ended with success"
output=$(run 2 200) && fail "a failing run ended with success"
grep -q "robot: 6 runs .*, 4 failed$" <<<"$output" || fail "not 6 runs and 4 failed"
for seed in 201 202 203 204 205 206; do
    case $(( (seed - 201) % 3 )) in
        0) grep -q "seed $seed " <<<"$output" && fail "the passing run $seed is named"
           [ -e "$tmp/runs/from-seed-201/run-$seed.log" ] && fail "the passing run $seed kept its log"
           [ -e "$tmp/runs/from-seed-201/job-$seed" ] && fail "the passing run $seed kept a job folder" ;;
        1) grep -q "^  Robot.Fails seed $seed exit 1 log .*/from-seed-201/run-$seed.log job .*/from-seed-201/job-$seed$" \
               <<<"$output" || fail "run $seed is not named with its job"
           grep -q "replay: seed $seed" "$tmp/runs/from-seed-201/run-$seed.log" || fail "no log of run $seed"
           grep -qx "seed $seed" "$tmp/runs/from-seed-201/job-$seed/unsendable/J.EDF" || fail "no job of run $seed" ;;
        2) grep -q "^  Robot.Crashes seed $seed exit 134 log .*/run-$seed.log$" <<<"$output" ||
               fail "run $seed is not named"
           [ -s "$tmp/runs/from-seed-201/run-$seed.log" ] || fail "no log of run $seed" ;;
    esac
done
# The first invocation's runs stay where they were, counted there.
[ "$(wc -l <"$tmp/runs/from-seed-101/failed.txt")" -eq 2 ] || fail "the first invocation's failures are not its own"
echo "robot count: 6 runs, 4 failed, each named with its log and the job it left"
