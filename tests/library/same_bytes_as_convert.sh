#!/usr/bin/env bash
# The library and the command line write the same bytes for the same settings: every sample image in
# every mode, each row of the table in one format, through `trace_with_library` and `convert`.
# Exit 77 (skipped) when the sample images are not there.
set -uo pipefail
library=$1
converter=$2
images=$3
[ -d "$images" ] || { echo "no sample images at $images"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# format | options, as NAME=VALUE words (the command line gets --NAME=VALUE)
table=(
  "svg|mode=edge"
  "svg|mode=color"
  "svg|mode=gray colors=4"
  "svg|mode=bw"
  "svg|mode=centerline"
  "svg|mode=pixel colors=16"
  "pdf|mode=color precision=2"
  "dxf|mode=bw detail=2"
  "svg|preset=logo palette=clean"
  "ai|mode=color keep-transparency remove-background"
)
status=0
for image in "$images"/*.png "$images"/*.jpg; do
  name=$(basename "$image")
  for row in "${table[@]}"; do
    format=${row%%|*}
    read -r -a options <<<"${row#*|}"
    flags=()
    for option in "${options[@]}"; do flags+=("--$option"); done
    label="$name (${row#*|}, $format)"
    if ! "$converter" convert -q "${flags[@]}" "$image" -o "$work/cli.$format"; then
      echo "FAIL: $label: convert failed"; status=1; continue
    fi
    if ! "$library" "$image" "$work/lib.$format" "${options[@]}"; then
      echo "FAIL: $label: the library failed"; status=1; continue
    fi
    if cmp -s "$work/cli.$format" "$work/lib.$format"; then
      echo "same: $label"
    else
      echo "FAIL: $label: the library's bytes differ"; status=1
    fi
  done
done
exit $status
