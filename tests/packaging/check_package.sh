#!/usr/bin/env bash
# Builds the Debian package and inspects its control data and file list.
set -euo pipefail
build=$1
with_library=${2:-1} # 0: built without libquillmark and its Python package
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >/dev/null) || fail "cpack failed"
deb=$(ls "$out"/quillmark_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no quillmark_*.deb built"

control=$(dpkg-deb -f "$deb")
echo "$control"
grep -q '^Package: quillmark$' <<<"$control" || fail "package name"
grep -q '^Architecture: ' <<<"$control" || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "no dependencies"
grep -q -- '-dev\b' <<<"$depends" && fail "depends on development packages: $depends"
for lib in libqt6widgets6 libqt6pdf6 libcairo2 libopencv-imgproc; do
  grep -q "$lib" <<<"$depends" || fail "missing dependency on $lib: $depends"
done
# Every dependency names a package Debian has.
for dep in $(tr ',' '\n' <<<"$depends" | sed -E 's/\(.*\)//; s/\|.*//; s/ //g'); do
  apt-cache show "$dep" >/dev/null 2>&1 || fail "unknown dependency $dep"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/quillmark ./usr/share/applications/org.quillmark.Quillmark.desktop \
         ./usr/share/metainfo/org.quillmark.Quillmark.metainfo.xml ./usr/share/man/man1/quillmark.1.gz \
         ./usr/share/icons/hicolor/256x256/apps/org.quillmark.Quillmark.png; do
  grep -qx "$f" <<<"$files" || fail "package lacks $f"
done
# Nothing outside /usr, and no maintainer scripts that could leave files behind on removal: the
# shared library's package runs ldconfig alone, as Debian requires of one.
grep -v -E '^\./(usr/.*)?$' <<<"$files" && fail "files outside /usr"
control_dir=$out/control
dpkg-deb -e "$deb" "$control_dir"
dpkg-deb -I "$deb" | grep -q -E 'preinst|prerm' && fail "maintainer scripts present"
for script in postinst postrm; do
  [ -e "$control_dir/$script" ] || continue
  commands=$(grep -v -E '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|fi|)$' "$control_dir/$script"     | sed -E 's/^[[:space:]]+//')
  [ "$commands" = ldconfig ] || fail "$script does more than run ldconfig: $commands"
done

if [ "$with_library" = 0 ]; then echo "package $deb complete"; exit 0; fi

# The library's header, link and pkg-config file in libquillmark-dev, its Python package in
# python3-quillmark; each depends on the program's package of its own version.
dev=$(ls "$out"/libquillmark-dev_*.deb 2>/dev/null | head -n 1)
python=$(ls "$out"/python3-quillmark_*.deb 2>/dev/null | head -n 1)
[ -n "$dev" ] || fail "no libquillmark-dev_*.deb built"
[ -n "$python" ] || fail "no python3-quillmark_*.deb built"
version=$(dpkg-deb -f "$deb" Version)
for extra in "$dev" "$python"; do
  dpkg-deb -f "$extra" Depends | grep -q "quillmark (= $version)" || fail "$extra does not depend on quillmark $version"
done
dpkg-deb -f "$python" Depends | grep -q python3-numpy || fail "python3-quillmark does not depend on python3-numpy"
grep -q -E '^\./usr/lib/(.*/)?libquillmark\.so\.[0-9]+$' <<<"$files" || fail "quillmark lacks libquillmark.so.N"
dev_files=$(dpkg-deb -c "$dev" | awk '{print $6}')
for f in ./usr/include/quillmark.h; do grep -qx "$f" <<<"$dev_files" || fail "libquillmark-dev lacks $f"; done
grep -q 'pkgconfig/quillmark\.pc$' <<<"$dev_files" || fail "libquillmark-dev lacks quillmark.pc"
grep -q 'libquillmark\.so$' <<<"$dev_files" || fail "libquillmark-dev lacks the libquillmark.so link"

# Unpacked together, the packages build the C example through pkg-config and import the Python package.
root=$out/root
for package in "$deb" "$dev" "$python"; do dpkg-deb -x "$package" "$root"; done
source=$(cd "$(dirname "$0")/../.." && pwd)
export PKG_CONFIG_PATH=$(dirname "$(find "$root" -name quillmark.pc | head -n 1)")
libdir=$(pkg-config --variable=libdir quillmark)
cc -o "$out/example" "$source/examples/example.c" $(pkg-config --cflags --libs quillmark) || fail "example does not build"
mkdir -m 700 "$out/runtime"
export XDG_RUNTIME_DIR=$out/runtime
LD_LIBRARY_PATH=$libdir "$out/example" "$source/tests/fixtures/logo-emblem.png" "$out/logo.svg" >/dev/null \
  || fail "the packaged example does not run"
PYTHONPATH=$(dirname "$(find "$root" -type d -name quillmark -path '*dist-packages*' | head -n 1)") \
  /usr/bin/python3 -c "import quillmark, sys; sys.stdout.buffer.write(quillmark.trace_file(sys.argv[1]).svg())" \
  "$source/tests/fixtures/logo-emblem.png" | cmp -s - "$out/logo.svg" || fail "the packaged Python module differs"
echo "package $deb complete, with $(basename "$dev") and $(basename "$python")"
