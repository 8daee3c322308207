#!/bin/sh
# One Slurm array task per recording: task i annotates the folder on line i of the list.
#   sbatch --array=1-$(wc -l <recordings.txt)%200 egomap-array.sbatch MAP_DIR recordings.txt [X_OFFSET Y_OFFSET]
#SBATCH --job-name=egomap
#SBATCH --cpus-per-task=1
#SBATCH --output=slurm-%A_%a.out
map=$1 list=$2
dir=$(sed -n "${SLURM_ARRAY_TASK_ID}p" "$list")
[ -n "$dir" ] || { echo "line $SLURM_ARRAY_TASK_ID of $list names no folder" >&2; exit 2; }
exec egomap "$map" "$dir" "${3:-0}" "${4:-0}" >"$dir/egomap.log" 2>&1
