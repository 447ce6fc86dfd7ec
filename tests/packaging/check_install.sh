#!/usr/bin/env bash
# Installs into a scratch prefix and checks that every file a desktop looks for is there and valid.
set -euo pipefail
build=$1
source=$2
with_library=${3:-1} # 0: built without libquillmark and its Python package
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
id=org.quillmark.Quillmark
for f in bin/quillmark share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/quillmark.1.gz; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -e "$png" ] || fail "missing ${size}x${size} icon"
  file "$png" | grep -q "$size x $size" || fail "icon $png is not $size x $size"
done
[ -x "$prefix/bin/quillmark" ] || fail "bin/quillmark is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry does not validate"
grep -q '^Exec=quillmark %f$' "$prefix/share/applications/$id.desktop" || fail "Exec does not pass the chosen file"
grep -q '^Categories=.*Graphics;.*VectorGraphics;' "$prefix/share/applications/$id.desktop" || fail "categories"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" \
  || appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo does not validate"

rendered=$(MANWIDTH=80 man -l "$prefix/share/man/man1/quillmark.1.gz" 2>&1)
grep -q 'quillmark convert' <<<"$rendered" || fail "manual page does not render"
grep -q -- '--output-dir' <<<"$rendered" || fail "manual page lacks the convert options"

# The installed program answers without a display.
"$prefix/bin/quillmark" convert --version >/dev/null || fail "installed quillmark convert --version"
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quillmark" --version | grep -q '^quillmark ' || fail "quillmark --version"
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quillmark" --help | grep -q 'quillmark convert' || fail "quillmark --help"
# "Open with": the installed program given an image imports it; the result display logs the drawing of its result.
run=$(mktemp -d)
mkdir -m 700 "$run/runtime"
log=$run/log
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$run/runtime XDG_CONFIG_HOME=$run/config XDG_CACHE_HOME=$run/cache \
  "$prefix/bin/quillmark" "$source/tests/fixtures/logo-emblem.png" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 60); do
  grep -q 'Result drawn: ' "$log" && break
  sleep 0.5
done
kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
grep -q 'Result drawn: ' "$log" || { cat "$log"; rm -rf "$run"; fail "installed quillmark IMAGE did not import and trace the image"; }
rm -rf "$run"
# The library, its header and pkg-config file, and the Python package beside them.
if [ "$with_library" = 0 ]; then echo "installation complete and valid"; exit 0; fi
find "$prefix" -name 'libquillmark.so.*' | grep -q . || fail "missing libquillmark.so.N"
[ -e "$prefix/include/quillmark.h" ] || fail "missing include/quillmark.h"
find "$prefix" -name quillmark.pc | grep -q . || fail "missing quillmark.pc"
package=$(find "$prefix" -type d -name quillmark -path '*dist-packages*' | head -n 1)
[ -n "$package" ] || fail "missing the Python package"
QT_QPA_PLATFORM=offscreen PYTHONPATH=$(dirname "$package") /usr/bin/python3 -c \
  "import quillmark, sys; assert quillmark.trace_file(sys.argv[1]).counts.layers == 1" \
  "$source/tests/fixtures/logo-emblem.png" || fail "the installed Python package does not trace"
echo "installation complete and valid"
