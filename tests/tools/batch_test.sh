#!/bin/sh
# egomap-batch on copies of the bundled example: every good copy gives the outputs of a
# direct run, each recording gets its log, failures, EMPTY recordings and map messages show
# in the result lines, and mistakes in the command line are refused before anything runs.
# Arguments: the egomap-batch program, the egomap program, the examples folder, and options
# handed to every batch (e.g. --processes).
set -u
batch=$1 egomap=$2 examples=$3
shift 3
mode="$*"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL ($mode): $*" >&2; exit 1; }
# shellcheck disable=SC2086
run_batch() { "$batch" $mode "$@"; }

for name in reference rec1 rec2 rec3 broken; do mkdir "$tmp/$name"; done
for name in reference rec1 rec2 rec3; do cp "$examples/data/ObjState.csv" "$tmp/$name/"; done
"$egomap" "$examples/map" "$tmp/reference" 0.5 -0.25 >"$tmp/reference/egomap.log" 2>&1 || fail "direct run failed"

# Three good recordings, one without ObjState.csv, one folder that does not exist.
run_batch -j 2 -x 0.5 -y -0.25 "$examples/map" \
  "$tmp/rec1" "$tmp/rec2" "$tmp/rec3" "$tmp/broken" "$tmp/missing" >"$tmp/out.txt" 2>"$tmp/err.txt"
status=$?
[ $status -eq 1 ] || fail "status $status with failed recordings, want 1"
grep -qx "egomap-batch: 5 recordings, 3 succeeded, 2 failed" "$tmp/out.txt" || fail "summary: $(cat "$tmp/out.txt")"
grep -qx "FAILED $tmp/broken (exit status 2, see $tmp/broken/egomap.log)" "$tmp/out.txt" || fail "broken line"
grep -qx "FAILED $tmp/missing (no such folder)" "$tmp/out.txt" || fail "missing line"
grep -q "ObjState.csv" "$tmp/broken/egomap.log" || fail "log of the failed run lacks its message"
for name in rec1 rec2 rec3; do
  grep -Eqx "ok     $tmp/$name \([0-9]+s\)" "$tmp/out.txt" || fail "no ok line for $name: $(cat "$tmp/out.txt")"
  for file in EgoMap.csv LaneMap.csv egomap.log; do
    cmp -s "$tmp/reference/$file" "$tmp/$name/$file" || fail "$file of $name differs from a direct run"
  done
done

# Folders from standard input with CRLF line ends, trailing blanks and a blank line, one
# listed twice in another spelling: each runs once, all succeed.
printf '%s\r\n' "$tmp/rec1" "$tmp/rec2  " "" "$tmp/rec1/" "$tmp/rec3	" |
  run_batch -x 0.5 -y -0.25 "$examples/map" >"$tmp/out.txt" 2>"$tmp/err.txt"
status=$?
[ $status -eq 0 ] || fail "status $status when all succeed, want 0: $(cat "$tmp/out.txt")"
grep -qx "egomap-batch: 3 recordings, 3 succeeded, 0 failed" "$tmp/out.txt" || fail "summary: $(cat "$tmp/out.txt")"
grep -Eqx "ok     $tmp/rec2 \([0-9]+s\)" "$tmp/out.txt" || fail "trailing blanks kept: $(cat "$tmp/out.txt")"
grep -qx "egomap-batch: $tmp/rec1/ is listed twice; run once" "$tmp/err.txt" || fail "duplicate: $(cat "$tmp/err.txt")"
cmp -s "$tmp/reference/EgoMap.csv" "$tmp/rec1/EgoMap.csv" || fail "EgoMap.csv after the second batch"

# Map messages are counted per frame: a short lane row (one line) and a lane row that does
# not parse (two lines, one message) repeat on every ego frame.
mkdir "$tmp/badmap"
cp "$examples/map/"*.csv "$tmp/badmap/"
printf '%s\n' '10999,90' '10998,x,1,3.5,1,1001,50,0,"[[0, 0], [1, 0]]"' >>"$tmp/badmap/hd_lane.csv"
run_batch "$tmp/badmap" "$tmp/rec1" >"$tmp/out.txt" 2>&1
status=$?
[ $status -eq 0 ] || fail "status $status with map messages, want 0"
grep -Eqx "ok     $tmp/rec1 \([0-9]+s, 2 map messages per frame\)" "$tmp/out.txt" || fail "messages: $(cat "$tmp/out.txt")"

# A map folder holding one table but neither links nor lanes: the runs exit 0 with no
# EgoMap.csv row. EMPTY counts as failed, unless --allow-empty; a recording without ego rows
# is not EMPTY.
mkdir "$tmp/signsonly" "$tmp/noego"
cp "$examples/map/hd_sign.csv" "$tmp/signsonly/"
awk -F, 'NR == 1 || $3 != 1' "$examples/data/ObjState.csv" >"$tmp/noego/ObjState.csv"
egorows=$(awk -F, 'NR > 1 && $3 == 1' "$examples/data/ObjState.csv" | wc -l)
for allow in "" --allow-empty; do
  run_batch $allow "$tmp/signsonly" "$tmp/rec1" "$tmp/noego" >"$tmp/out.txt" 2>&1
  status=$?
  want=1 summary="2 recordings, 1 succeeded, 1 failed"
  [ -n "$allow" ] && want=0 summary="2 recordings, 2 succeeded, 0 failed"
  [ $status -eq $want ] || fail "EMPTY with '$allow': status $status, want $want"
  grep -qx "egomap-batch: $summary" "$tmp/out.txt" || fail "EMPTY summary with '$allow': $(cat "$tmp/out.txt")"
  grep -Eqx "EMPTY  $tmp/rec1 \([0-9]+s, [0-9]+ map messages per frame; EgoMap.csv has no row for the $egorows ego rows of ObjState.csv: check the map folder and the offsets, or run egomap-check on it\)" \
    "$tmp/out.txt" || fail "EMPTY line: $(cat "$tmp/out.txt")"
  grep -Eq "^ok     $tmp/noego " "$tmp/out.txt" || fail "recording without ego rows: $(cat "$tmp/out.txt")"
done

# Offsets far off: every ego frame gets the placeholder lane. UNMATCHED counts as failed,
# with the check that suggests offsets, unless --allow-unmatched. A recording with 87 of its
# 228 ego frames moved off the map says its share of frames on a lane. Options may follow the
# folders.
mkdir "$tmp/partly"
awk -F, -v OFS=, 'NR > 1 && $3 == 1 && $2 >= 87 { $4 = $4 + 100000 } 1' "$examples/data/ObjState.csv" \
  >"$tmp/partly/ObjState.csv"
for allow in "" --allow-unmatched; do
  run_batch "$examples/map" "$tmp/rec1" $allow -x 100000 -y 100000 >"$tmp/out.txt" 2>&1
  status=$?
  want=1 summary="1 recordings, 0 succeeded, 1 failed"
  [ -n "$allow" ] && want=0 summary="1 recordings, 1 succeeded, 0 failed"
  [ $status -eq $want ] || fail "UNMATCHED with '$allow': status $status, want $want: $(cat "$tmp/out.txt")"
  grep -qx "egomap-batch: $summary" "$tmp/out.txt" || fail "UNMATCHED summary with '$allow': $(cat "$tmp/out.txt")"
  grep -Eqx "UNMATCHED $tmp/rec1 \([0-9]+s; none of the 228 ego frames of EgoMap.csv is on a lane: check the offsets, or run egomap-check $examples/map $tmp/rec1 100000 100000 to have them suggested\)" \
    "$tmp/out.txt" || fail "UNMATCHED line: $(cat "$tmp/out.txt")"
done
run_batch "$examples/map" "$tmp/partly" -j 2 -- "$tmp/rec2" >"$tmp/out.txt" 2>&1
status=$?
[ $status -eq 0 ] || fail "status $status with a recording partly on lanes, want 0: $(cat "$tmp/out.txt")"
grep -Eqx "ok     $tmp/partly \([0-9]+s, 38 % of ego frames on a lane\)" "$tmp/out.txt" || fail "share: $(cat "$tmp/out.txt")"
grep -Eqx "ok     $tmp/rec2 \([0-9]+s\)" "$tmp/out.txt" || fail "folder after --: $(cat "$tmp/out.txt")"
run_batch "$tmp/badmap" "$tmp/partly" >"$tmp/out.txt" 2>&1
grep -Eqx "ok     $tmp/partly \([0-9]+s, 38 % of ego frames on a lane, 2 map messages per frame\)" "$tmp/out.txt" ||
  fail "share and messages: $(cat "$tmp/out.txt")"

# Each egomap process gets its share of the processors as EGOMAP_THREADS, unless the caller
# set it (-e implies --processes: checked once).
if [ "$mode" = "--processes" ]; then
  printf '#!/bin/sh\necho "threads $EGOMAP_THREADS"\n' >"$tmp/show-threads"
  chmod +x "$tmp/show-threads"
  share=$(( $(nproc) / 2 )); [ $share -ge 1 ] || share=1
  "$batch" -j 2 -e "$tmp/show-threads" "$examples/map" "$tmp/rec1" "$tmp/rec2" "$tmp/rec3" >/dev/null 2>&1
  grep -qx "threads $share" "$tmp/rec1/egomap.log" || fail "share of 2 runs at once: $(cat "$tmp/rec1/egomap.log")"
  "$batch" -j 4 -e "$tmp/show-threads" "$examples/map" "$tmp/rec1" >/dev/null 2>&1
  grep -qx "threads $(nproc)" "$tmp/rec1/egomap.log" || fail "share of one recording: $(cat "$tmp/rec1/egomap.log")"
  EGOMAP_THREADS=3 "$batch" -j 2 -e "$tmp/show-threads" "$examples/map" "$tmp/rec1" "$tmp/rec2" >/dev/null 2>&1
  grep -qx "threads 3" "$tmp/rec1/egomap.log" || fail "EGOMAP_THREADS of the caller: $(cat "$tmp/rec1/egomap.log")"
  # A run that exits 0 without writing its outputs is FAILED, not ok.
  mkdir "$tmp/unwritten"
  cp "$examples/data/ObjState.csv" "$tmp/unwritten/"
  "$batch" -e "$tmp/show-threads" "$examples/map" "$tmp/unwritten" >"$tmp/out.txt" 2>&1
  status=$?
  [ $status -eq 1 ] || fail "outputs not written: status $status, want 1"
  grep -qx "FAILED $tmp/unwritten (no EgoMap.csv after the run)" "$tmp/out.txt" || fail "unwritten: $(cat "$tmp/out.txt")"
fi

# Result lines that cannot be written (a full disk): status 1 and the system's reason.
run_batch "$examples/map" "$tmp/rec1" >/dev/full 2>"$tmp/err.txt"
status=$?
[ $status -eq 1 ] || fail "status $status with standard output on a full disk, want 1"
grep -qx "egomap-batch: cannot write the result lines to standard output: No space left on device" "$tmp/err.txt" ||
  fail "full standard output: $(cat "$tmp/err.txt")"

# Mistakes refused before anything runs, with status 2 and what was wrong.
# --track: a recording also gets the EgoTrack.csv and egomap-track.log of a direct egomap-track
# run; a tracking that fails makes its recording FAILED with the reason; a failed run is not
# tracked; without --track nothing is tracked.
track="$(dirname "$batch")/egomap-track"
for name in tracked tracked_ref untracked trackfails; do
  mkdir "$tmp/$name" && cp "$examples/data/ObjState.csv" "$tmp/$name/"
done
mkdir "$tmp/trackfails/EgoTrack.csv"
"$track" "$examples/map" "$tmp/tracked_ref" 0.5 -0.25 >"$tmp/tracked_ref/egomap-track.log" 2>&1 ||
  fail "direct egomap-track failed"
run_batch --track -x 0.5 -y -0.25 "$examples/map" "$tmp/tracked" "$tmp/trackfails" "$tmp/broken" >"$tmp/out.txt" 2>&1
status=$?
[ $status -eq 1 ] || fail "--track: status $status with a failed tracking, want 1"
grep -Eqx "ok     $tmp/tracked \([0-9]+s\)" "$tmp/out.txt" || fail "--track: no ok line: $(cat "$tmp/out.txt")"
for file in EgoTrack.csv egomap-track.log; do
  cmp -s "$tmp/tracked_ref/$file" "$tmp/tracked/$file" || fail "--track: $file differs from a direct egomap-track run"
done
cmp -s "$tmp/reference/EgoMap.csv" "$tmp/tracked/EgoMap.csv" || fail "--track changed EgoMap.csv"
grep -qx "FAILED $tmp/trackfails (egomap-track exit status 2: Unable to write file: $tmp/trackfails/EgoTrack.csv, see $tmp/trackfails/egomap-track.log)" \
  "$tmp/out.txt" || fail "--track: failed tracking line: $(cat "$tmp/out.txt")"
grep -qx "FAILED $tmp/broken (exit status 2, see $tmp/broken/egomap.log)" "$tmp/out.txt" || fail "--track: broken line"
[ ! -e "$tmp/broken/egomap-track.log" ] || fail "--track: a failed run was tracked"
run_batch "$examples/map" "$tmp/untracked" >"$tmp/out.txt" 2>&1 || fail "untracked batch: $(cat "$tmp/out.txt")"
[ ! -e "$tmp/untracked/EgoTrack.csv" ] && [ ! -e "$tmp/untracked/egomap-track.log" ] || fail "tracked without --track"

rm -f "$tmp/rec1/egomap.log"
check_refused() {  # expected message (a grep pattern), then the batch arguments
  expected=$1
  shift
  run_batch "$@" >"$tmp/out.txt" 2>"$tmp/err.txt" </dev/null
  status=$?
  [ $status -eq 2 ] || fail "'$*': status $status, want 2"
  grep -q -- "$expected" "$tmp/err.txt" || fail "'$*': message $(cat "$tmp/err.txt")"
  [ ! -s "$tmp/out.txt" ] || fail "'$*' printed $(cat "$tmp/out.txt")"
}
check_refused "^Usage: egomap-batch "
check_refused "^egomap-batch: -j needs a positive number" -j 0 "$examples/map" "$tmp/rec1"
check_refused "^egomap-batch: -j needs a positive number" -j x "$examples/map" "$tmp/rec1"
check_refused "^egomap-batch: -x needs a number, not 'abc'" -x abc "$examples/map" "$tmp/rec1"
check_refused "^egomap-batch: unknown option --frobnicate" --frobnicate "$examples/map" "$tmp/rec1"
check_refused "^egomap-batch: map folder $tmp/no-map does not exist" "$tmp/no-map" "$tmp/rec1"
check_refused "^egomap-batch: map folder $tmp/broken holds none of the map tables (looked for hd_link.csv, hd_lane.csv, hd_intersections.csv, hd_crosswalks.csv, hd_stopline.csv, hd_trafficlight.csv, hd_sign.csv, hd_arrow.csv)$" \
  "$tmp/broken" "$tmp/rec1"
check_refused "; it holds ObjState.csv: are the map folder and a data folder swapped?$" "$tmp/rec1" "$examples/map"
check_refused "^egomap-batch: no recordings$" "$examples/map"
check_refused "^egomap-batch: -x needs a value" "$examples/map" "$tmp/rec1" -x
[ ! -e "$tmp/rec1/egomap.log" ] || fail "a refused batch wrote a log"

# No folders and a terminal on standard input: the usage, not a wait for a list.
script -qec "$batch $mode $examples/map" /dev/null >"$tmp/out.txt" 2>&1 </dev/null
status=$?
[ $status -eq 2 ] || fail "terminal input: status $status, want 2"
grep -q "^Usage: egomap-batch " "$tmp/out.txt" || fail "terminal input: $(cat "$tmp/out.txt")"

run_batch --help >"$tmp/out.txt" 2>&1 || fail "--help: status $?"
grep -q "^Usage: egomap-batch " "$tmp/out.txt" || fail "--help: $(cat "$tmp/out.txt")"
echo "egomap-batch ($mode) runs, logs, counts and refuses as it should"
