#!/usr/bin/env bash
# Installs what is missing, builds, and starts orvik from the program folder on the sample data.
source "$(dirname "$0")/scripts_common.sh"
install_missing
build_all
cd "$BUILD/bin"
exec ./orvik "$@"
