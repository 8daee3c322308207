#!/bin/sh
# egomap-batch on copies of the bundled example: every good copy gives the outputs of a
# direct run, each recording gets its log, failures are counted and make the status non-zero.
# Arguments: the batch script, the egomap program, the examples folder.
set -u
batch=$1 egomap=$2 examples=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for name in reference rec1 rec2 rec3 broken; do mkdir "$tmp/$name"; done
for name in reference rec1 rec2 rec3; do cp "$examples/data/ObjState.csv" "$tmp/$name/"; done
"$egomap" "$examples/map" "$tmp/reference" 0.5 -0.25 >/dev/null 2>&1 || fail "direct run failed"

# Three good recordings, one without ObjState.csv, one folder that does not exist.
"$batch" -j 2 -x 0.5 -y -0.25 -e "$egomap" "$examples/map" \
  "$tmp/rec1" "$tmp/rec2" "$tmp/rec3" "$tmp/broken" "$tmp/missing" >"$tmp/out.txt" 2>"$tmp/err.txt"
status=$?
[ $status -eq 1 ] || fail "status $status with failed recordings, want 1"
grep -qx "egomap-batch: 5 recordings, 3 succeeded, 2 failed" "$tmp/out.txt" || fail "summary: $(cat "$tmp/out.txt")"
grep -q "^FAILED $tmp/broken (exit status 2, see $tmp/broken/egomap.log)" "$tmp/out.txt" || fail "broken line"
grep -q "^FAILED $tmp/missing (no such folder)" "$tmp/out.txt" || fail "missing line"
grep -q "ObjState.csv" "$tmp/broken/egomap.log" || fail "log of the failed run lacks its message"
for name in rec1 rec2 rec3; do
  grep -q "^ok     $tmp/$name " "$tmp/out.txt" || fail "no ok line for $name"
  [ -f "$tmp/$name/egomap.log" ] || fail "no log for $name"
  cmp -s "$tmp/reference/EgoMap.csv" "$tmp/$name/EgoMap.csv" || fail "EgoMap.csv of $name differs from a direct run"
  cmp -s "$tmp/reference/LaneMap.csv" "$tmp/$name/LaneMap.csv" || fail "LaneMap.csv of $name differs"
done

# Folders from standard input, one listed twice: each runs once, all succeed.
printf '%s\n' "$tmp/rec1" "$tmp/rec2" "$tmp/rec1/" "$tmp/rec3" |
  "$batch" -e "$egomap" -x 0.5 -y -0.25 "$examples/map" >"$tmp/out.txt" 2>"$tmp/err.txt"
status=$?
[ $status -eq 0 ] || fail "status $status when all succeed, want 0"
grep -qx "egomap-batch: 3 recordings, 3 succeeded, 0 failed" "$tmp/out.txt" || fail "summary: $(cat "$tmp/out.txt")"
grep -q "listed twice" "$tmp/err.txt" || fail "duplicate folder not reported"
cmp -s "$tmp/reference/EgoMap.csv" "$tmp/rec1/EgoMap.csv" || fail "EgoMap.csv after the second batch"

# Each run gets its share of the processors as EGOMAP_THREADS, unless the caller set it.
printf '#!/bin/sh\necho "threads $EGOMAP_THREADS"\n' >"$tmp/show-threads"
chmod +x "$tmp/show-threads"
share=$(( $(nproc) / 2 )); [ $share -ge 1 ] || share=1
"$batch" -j 2 -e "$tmp/show-threads" "$examples/map" "$tmp/rec1" "$tmp/rec2" "$tmp/rec3" >/dev/null 2>&1
grep -qx "threads $share" "$tmp/rec1/egomap.log" || fail "share of 2 runs at once: $(cat "$tmp/rec1/egomap.log")"
"$batch" -j 4 -e "$tmp/show-threads" "$examples/map" "$tmp/rec1" >/dev/null 2>&1
grep -qx "threads $(nproc)" "$tmp/rec1/egomap.log" || fail "share of one recording: $(cat "$tmp/rec1/egomap.log")"
EGOMAP_THREADS=3 "$batch" -j 2 -e "$tmp/show-threads" "$examples/map" "$tmp/rec1" "$tmp/rec2" >/dev/null 2>&1
grep -qx "threads 3" "$tmp/rec1/egomap.log" || fail "EGOMAP_THREADS of the caller: $(cat "$tmp/rec1/egomap.log")"

# Usage errors.
for args in "" "-j 0 $examples/map" "-j x $examples/map" "$tmp/no-map $tmp/rec1"; do
  # shellcheck disable=SC2086
  "$batch" -e "$egomap" $args >/dev/null 2>&1 </dev/null
  status=$?
  [ $status -eq 2 ] || fail "'$args': status $status, want 2"
done
echo "egomap-batch runs, logs and counts as it should"
