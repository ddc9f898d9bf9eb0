#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
source "$(dirname "$0")/scripts_common.sh"
install_missing
build_all
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
# The cases' usual durations, so that a first run starts the long ones first.
if [ ! -f Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary
  cp "$ROOT/tests/ctest-costs.txt" Testing/Temporary/CTestCostData.txt
fi
ctest --output-on-failure -j"$(nproc)" "$@"
