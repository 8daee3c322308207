#!/bin/sh
# The example generator's command line: --help prints its usage and writes nothing, an
# unknown option is refused, and a folder argument gets the map and the drive.
set -eu
generator=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$generator" --help >help.txt
grep -q '^usage:' help.txt
[ "$(ls)" = "help.txt" ] || { echo "--help wrote files: $(ls)"; exit 1; }

if python3 "$generator" --bogus 2>err.txt; then echo "--bogus was accepted"; exit 1; fi
grep -q 'unrecognized arguments: --bogus' err.txt
[ ! -e ./--bogus ] || { echo "--bogus made a folder"; exit 1; }

python3 "$generator" out
[ -s out/map/hd_lane.csv ] && [ -s out/data/ObjState.csv ]
echo "make_example.py: --help, unknown options and the output folder as expected"
