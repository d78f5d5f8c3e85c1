#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts Quorvel.
# On a machine without a display it starts it under Xvfb and says so.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QVL_ROOT"

scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$QVL_JOBS" --target quorvel

# The web engine's sandbox cannot start for root; report windows need it off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Quorvel under Xvfb (virtual display)."
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$build/src/app/quorvel" "$@"
fi
exec "$build/src/app/quorvel" "$@"
