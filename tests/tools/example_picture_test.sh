#!/bin/sh
# docs/example.svg, the README's picture, is exactly what scripts/run-example draws: the run of
# the bundled example drawn by egomap-plot. Redraw it with scripts/run-example and
# cp build/example.svg docs/example.svg when the picture changes on purpose.
# Usage: example_picture_test.sh EGOMAP EGOMAP_PLOT SOURCE_DIR
set -eu
egomap="$1" plot="$2" source="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
cp "$source/examples/data/ObjState.csv" "$work/data/"
"$egomap" "$source/examples/map" "$work/data" 0 0 >/dev/null
"$plot" "$source/examples/map" "$work/data" "$work/example.svg"
if ! cmp -s "$work/example.svg" "$source/docs/example.svg"; then
  echo "docs/example.svg differs from what scripts/run-example draws; redraw it:" >&2
  echo "  scripts/run-example && cp build/example.svg docs/example.svg" >&2
  diff "$source/docs/example.svg" "$work/example.svg" | head -20 >&2
  exit 1
fi
echo "docs/example.svg is the example's picture"
