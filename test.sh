#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
source "$(dirname "$0")/scripts_common.sh"
# The print test runs a print system of its own (cupsd), with a queue through the system PDF
# printer driver as well, and reads its pages with poppler. The real-X tests run an X server of
# their own (Xvfb) with a window manager (openbox) and type with xdotool, beside a session bus
# (dbus-daemon) with the accessibility bus (at-spi2-core) for a screen reader's listener.
install_missing cups cups-client cups-bsd cups-filters printer-driver-cups-pdf poppler-utils \
  xvfb openbox xdotool dbus-daemon at-spi2-core
build_all
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
# The cases' usual durations, so that a first run starts the long ones first.
if [ ! -f Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary
  cp "$ROOT/tests/ctest-costs.txt" Testing/Temporary/CTestCostData.txt
fi
# A case keeps a core busy, except the cases of the programs that mostly wait
# on a register link or a server (cmake/OrvikTest.cmake): up to four of those
# wait beside the busy ones. A busy case still waits now and then (a window's
# timer, a program it started), so half as many busy cases again as there are
# cores run at once: a core one of them leaves idle takes another's work.
CORES="$(nproc)"
BUSY=$((CORES + (CORES + 1) / 2))
WAITS=4
mkdir -p Testing/Temporary
cat >Testing/Temporary/resources.json <<EOF
{"version": {"major": 1, "minor": 0},
 "local": [{"cores": [{"id": "0", "slots": $BUSY}], "waits": [{"id": "0", "slots": $WAITS}]}]}
EOF
ctest --output-on-failure -j"$((BUSY + WAITS))" --resource-spec-file Testing/Temporary/resources.json "$@"
