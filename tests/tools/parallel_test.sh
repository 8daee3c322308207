#!/bin/sh
# The GNU parallel recipe of docs/clusters.md, scripts/egomap-parallel, with this machine as its only
# node, over 20 copies of the example and one broken recording: every good recording equals a
# direct run byte for byte, the broken one is the failed run in the job log and the status.
# Without GNU parallel it says so and is skipped (77).
# Arguments: the scripts folder, the folder holding egomap, the examples folder.
set -u
scripts=$1 bin=$2 examples=$3
PATH="$bin:$PATH"
export PATH
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v parallel >/dev/null && parallel --version 2>/dev/null | grep -q "GNU parallel" ||
  { echo "SKIPPED: GNU parallel not found: install Debian's parallel"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/reference" "$tmp/broken" "$tmp/with space"
cp "$examples/data/ObjState.csv" "$tmp/reference/"
egomap "$examples/map" "$tmp/reference" 0.5 -0.25 >"$tmp/reference/egomap.log" 2>&1 || fail "direct run failed"
: >"$tmp/recordings.txt"
for i in $(seq 1 20); do
  dir="$tmp/rec$i"
  [ "$i" -eq 7 ] && echo "$tmp/broken" >>"$tmp/recordings.txt"
  [ "$i" -eq 20 ] && dir="$tmp/with space/rec$i"  # the folders are quoted for the shell
  mkdir "$dir"
  cp "$examples/data/ObjState.csv" "$dir/"
  echo "$dir" >>"$tmp/recordings.txt"
done
echo ":" >"$tmp/nodes.txt"

cd "$tmp" || fail "no folder"
"$scripts/egomap-parallel" "$examples/map" recordings.txt nodes.txt 0.5 -0.25 >out.txt 2>&1
status=$?
[ $status -eq 1 ] || fail "status $status with one failed run, want 1: $(cat out.txt)"
while IFS= read -r dir; do
  [ "$dir" = "$tmp/broken" ] && continue
  for file in EgoMap.csv LaneMap.csv egomap.log; do
    cmp -s "reference/$file" "$dir/$file" || fail "$file of $dir differs from a direct run"
  done
done <recordings.txt
# The job log: a header and one line per run; column 7 is the exit value.
[ "$(wc -l <egomap.joblog)" -eq 22 ] || fail "job log: $(cat egomap.joblog)"
failed=$(awk -F'\t' 'NR > 1 && $7 != 0 { print $7, $NF }' egomap.joblog)
case $failed in "2 egomap "*"/broken "*) ;; *) fail "failed runs in the job log: '$failed'" ;; esac
grep -q "ObjState.csv" broken/egomap.log || fail "the broken run's log lacks its message"
echo "the GNU parallel recipe ran 20 recordings as a direct run and reported the broken one"
