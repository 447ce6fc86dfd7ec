#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and starts it.
#   scripts/run.sh                  opens the window
#   scripts/run.sh IMAGE            opens the window and imports IMAGE
#   scripts/run.sh convert ARGS...  converts without a window (see `scripts/run.sh convert --help`)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$root/build" quillmark >&2
exec "$root/build/quillmark" "$@"
