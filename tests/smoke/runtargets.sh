#!/usr/bin/env bash
# ./run.sh builds what it runs and nothing of the tests: every command that builds its
# targets from nothing is listed, and none may compile or link anything under tests/.
# Arguments: the source folder, the build folder.
set -eu
source "$1/scripts_common.sh"
commands=$(ninja -C "$2" -t commands "${RUN_TARGETS[@]}")
[ -n "$commands" ] || { echo "no build commands listed"; exit 1; }
for t in orvik sizmet libvarrow.so; do
  grep -q "bin/$t\b" <<<"$commands" || { echo "$t is not built"; exit 1; }
done
if grep -E '(^|[ /])tests/' <<<"$commands" | head -5 | grep .; then
  echo "these commands build test sources"
  exit 1
fi
echo "$(wc -l <<<"$commands") build commands, none of them for a test"
