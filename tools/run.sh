#!/usr/bin/env bash
# Installs what is missing, builds the emulator and the scripted test host, and starts the emulator.
# Arguments go to the program ("-b" starts it minimised, a ".tov" path opens that session).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target qvauth qvauth_testhost
exec build/app/qvauth "$@"
