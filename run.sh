#!/usr/bin/env bash
# Installs what is missing, builds, and starts orvik from the program folder.
# With no argument it opens a sample job (a copy of the classic model's initial data in Data/).
source "$(dirname "$0")/scripts_common.sh"
install_missing
# Only the programs, the library and the program folder: the tests are built by test.sh.
build_all "${RUN_TARGETS[@]}"
cd "$BUILD/bin"
if [ $# -eq 0 ]; then
  mkdir -p Data
  [ -f Data/SAMPLE.EDF ] || cp InitData/ORV101.EDF Data/SAMPLE.EDF
  set -- Data/SAMPLE.EDF
fi
exec ./orvik "$@"
