#!/usr/bin/env bash
# Runs the print preview benchmark twice: as it is (no accessibility bridge)
# and on an X server of its own under a private session bus, with the
# accessibility bus started, Qt's bridge on and a listener registered for
# every object, window and focus event, as a screen reader would be.
# usage: preview_a11y.sh BUILD_DIR   (needs xvfb, at-spi2-core, python3-pyatspi)
set -euo pipefail
bench="$1/bench/editors_bench"
filter="--benchmark_filter=BM_PrintPreviewFromTheMenu"
echo "== bridge off"
QT_QPA_PLATFORM=offscreen "$bench" "$filter"
echo "== bridge on, a listener registered"
listener=$(mktemp)
trap 'rm -f "$listener"' EXIT
cat > "$listener" <<'PY'
import pyatspi
pyatspi.Registry.registerEventListener(lambda e: None, "object:", "window:", "focus:")
pyatspi.Registry.start()
PY
dbus-run-session -- bash -c '
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress >/dev/null
  /usr/bin/python3 "$1" & listener=$!
  sleep 2
  xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$2" "$3"
  kill $listener' _ "$listener" "$bench" "$filter"
