#!/usr/bin/env bash
# Builds the Debian package and inspects its control data and file list.
set -euo pipefail
build=$1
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
# Nothing outside /usr, and no maintainer scripts that could leave files behind on removal.
grep -v -E '^\./(usr/.*)?$' <<<"$files" && fail "files outside /usr"
dpkg-deb -I "$deb" | grep -q -E '(postinst|preinst|postrm|prerm)' && fail "maintainer scripts present"
echo "package $deb complete"
