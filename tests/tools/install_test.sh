#!/bin/sh
# Installs this build into a temporary prefix and builds and runs a small consumer project
# that finds the egomap package and calls its readers and queries, and looks up many poses
# with the values of the output columns, as the Python module does. The installed headers are
# exactly those of the source tree's include/ (the public API), each compiles on its own with
# only the prefix on the include path, and none pulls in a private dependency (the CSV reader
# library, Boost's R-tree, Eigen).
# Arguments: the build folder, the consumer project, the C++ compiler, extra compiler flags,
# the source tree's include folder.
set -eu
build=$1 consumer=$2 compiler=$3 flags=${4:-} public=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install"; }
for file in bin/egomap bin/egomap-plot bin/egomap-batch bin/egomap-import bin/egomap-check bin/egomap-track; do
  [ -x "$tmp/prefix/$file" ] || fail "$file not installed"
done
for file in share/man/man1/egomap.1 share/man/man1/egomap-batch.1 share/man/man1/egomap-import.1 share/man/man1/egomap-check.1 share/man/man1/egomap-track.1 \
            include/egomap/map/table_readers.h include/egomap/query/queries.h include/egomap/driver/run.h; do
  [ -f "$tmp/prefix/$file" ] || fail "$file not installed"
done
# The installed include tree, file by file, is the public one.
(cd "$public" && find . -type f | sort) >"$tmp/public.list"
(cd "$tmp/prefix/include" && find . -type f | sort) >"$tmp/installed.list"
diff -u "$tmp/public.list" "$tmp/installed.list" >&2 || fail "installed headers differ from include/ (- missing, + extra)"
[ -s "$tmp/installed.list" ] || fail "no header installed"
while read -r header; do
  # shellcheck disable=SC2086 # the flags are words
  "$compiler" -std=c++17 $flags -fsyntax-only -M -I "$tmp/prefix/include" -x c++ "$tmp/prefix/include/$header" \
    >"$tmp/deps" 2>"$tmp/deps.err" || { cat "$tmp/deps.err" >&2; fail "$header does not compile on its own"; }
  if tr ' \\' '\n\n' <"$tmp/deps" | grep -E '/(libfccp|boost|eigen3)/' >&2; then
    fail "$header pulls in a private dependency"
  fi
done <"$tmp/installed.list"

"$tmp/prefix/bin/egomap" 2>&1 | grep -q "^Usage: " || fail "installed egomap"
"$tmp/prefix/bin/egomap-check" --help | grep -q "^Usage: " || fail "installed egomap-check"

cmake -S "$consumer" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$tmp/prefix" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; fail "consumer configure"; }
cmake --build "$tmp/consumer" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "consumer build"; }
# The consumer's include path is the installed prefix and nothing else.
includes=$(sed -n 's/^CXX_INCLUDES = //p' "$tmp/consumer/CMakeFiles/lane_at.dir/flags.make")
[ "$includes" = "-isystem $tmp/prefix/include" ] || fail "consumer include path: '$includes'"

cat >"$tmp/hd_lane.csv" <<'CSV'
lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords
41,20,1,3.5,0,7,60,0,"[[0,0],[20,0]]"
42,20,1,3.5,0,7,60,0,"[[0,3.5],[20,3.5]]"
CSV
out=$("$tmp/consumer/lane_at" "$tmp/hd_lane.csv" 5 3) || fail "consumer run"
[ "$out" = "2 lanes; lane at (5, 3): 42, 0.50 m away" ] || fail "consumer printed '$out'"

# Many poses on a loaded map: the lane and link matched (the placeholders' ids off the map),
# the link's speed limit and the nearest of the lights within reach.
mkdir "$tmp/map"
cp "$tmp/hd_lane.csv" "$tmp/map/hd_lane.csv"
cat >"$tmp/map/hd_link.csv" <<'CSV'
link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords
7,2,1,60,0,1,2,"[[0,0],[20,0]]"
CSV
cat >"$tmp/map/hd_trafficlight.csv" <<'CSV'
trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,trafficlight_coords
3,7,"[41]",4,"[1,2]","[[18,6],[19,6],[19,7],[18,7]]"
CSV
out=$("$tmp/consumer/poses_at" "$tmp/map" 5 3 0 2 0.2 0 500 500 0 | tr '\n' ';') || fail "consumer poses_at run"
[ "$out" = "lane 42 link 7 speed 60 light 3 of 1;lane 41 link 7 speed 60 light 3 of 1;lane 50000 link 40000 speed 180 light -1 of 0;" ] ||
  fail "consumer poses_at printed '$out'"

# The installed batch runs the installed egomap beside it, one process per recording.
mkdir "$tmp/data"
printf 'simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH\n0,0,1,5,3,0,0,0,0\n' >"$tmp/data/ObjState.csv"
# (no link table: the run writes no EgoMap.csv row, which --allow-empty lets pass)
"$tmp/prefix/bin/egomap-batch" --processes --allow-empty "$tmp" "$tmp/data" | grep -qx "egomap-batch: 1 recordings, 1 succeeded, 0 failed" &&
  grep -qx simFrame0 "$tmp/data/egomap.log" ||
  fail "installed egomap-batch"
echo "installed package found and linked by a consumer"
