#!/usr/bin/env bash
# Converts every sample image in each mode the list names (Edge, Colour, Black and White, Line art;
# defaults otherwise) and compares each SVG's SHA-256 with the recorded one. Exit 77 (skipped) when the
# sample images are not there.
set -uo pipefail
quillmark=$1
images=$2
expected=$3
[ -d "$images" ] || { echo "no sample images at $images"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
while read -r name sum; do
  image=${name%.*.svg}
  mode=${name%.svg}; mode=${mode##*.}
  if ! "$quillmark" convert -q -m "$mode" "$images/$image" -o "$work/$name"; then
    echo "FAIL: $image in $mode mode did not convert"; status=1; continue
  fi
  actual=$(sha256sum "$work/$name" | cut -d' ' -f1)
  if [ "$actual" != "$sum" ]; then
    echo "FAIL: $image in $mode mode differs from the recorded result"; status=1
  else
    echo "same: $image ($mode)"
  fi
done <"$expected"
exit $status
