#!/usr/bin/env bash
# Installs into a scratch prefix and builds examples/example.c against the installed library through
# pkg-config alone, then runs it on a fixture.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null

pcdir=$(dirname "$(find "$prefix" -name quillmark.pc | head -n 1)")
[ -f "$pcdir/quillmark.pc" ] || fail "no quillmark.pc installed"
export PKG_CONFIG_PATH=$pcdir
flags=$(pkg-config --cflags --libs quillmark) || fail "pkg-config knows no quillmark"
libdir=$(pkg-config --variable=libdir quillmark)
[ -f "$prefix/include/quillmark.h" ] || fail "no quillmark.h installed"
cc -std=c99 -Wall -Wextra -Werror -o "$prefix/example" "$source/examples/example.c" $flags || fail "example does not build"
mkdir -m 700 "$prefix/runtime"
XDG_RUNTIME_DIR=$prefix/runtime LD_LIBRARY_PATH=$libdir \
  "$prefix/example" "$source/tests/fixtures/logo-emblem.png" "$prefix/logo.svg" || fail "example failed"
rsvg-convert "$prefix/logo.svg" -o "$prefix/logo.png" || fail "the example's SVG does not render"
echo "example built and run against the installed library"
