# Shared by run.sh and test.sh: install what is missing, then configure and build in build/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$ROOT/build"
PACKAGES=(cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev libxcb1-dev
  libcurl4-openssl-dev libxlsxwriter-dev libzip-dev libfreexl-dev libexpat1-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev python3 python3-pyftpdlib python3-openpyxl python3-xlwt
  fonts-liberation2 fonts-ipafont-gothic fonts-dejavu-core)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What ./run.sh builds: the programs, the library and the program folder (no test program).
RUN_TARGETS=(orvik varrow sizmet programfolder)

# With target names, builds only those (and what they need); without, the whole tree.
build_all() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  # CI builds with warnings as errors: a new warning fails the run.
  if [ "${CI:-}" = "true" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DORVIK_WERROR=ON >/dev/null
  fi
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  if ! cmake --build "$BUILD" -j"$(nproc)" "${targets[@]}" >"$BUILD/build.log" 2>&1; then
    grep -E 'error|Error|FAILED' "$BUILD/build.log" | head -n 60
    tail -n 60 "$BUILD/build.log"
    echo "Build failed (full log: $BUILD/build.log)"
    exit 1
  fi
}
