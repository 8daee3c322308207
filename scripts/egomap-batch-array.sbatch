#!/bin/sh
# One Slurm array task per slice of RECORDINGS_PER_TASK recordings (default 100), spread
# over the task's cores by egomap-batch:
#   sbatch --array=1-$(( ($(wc -l <recordings.txt) + 99) / 100 )) egomap-batch-array.sbatch MAP_DIR recordings.txt [X_OFFSET Y_OFFSET]
#SBATCH --job-name=egomap-batch
#SBATCH --cpus-per-task=16
#SBATCH --output=slurm-%A_%a.out
map=$1 list=$2 per_task=${RECORDINGS_PER_TASK:-100}
first=$(( (SLURM_ARRAY_TASK_ID - 1) * per_task + 1 ))
sed -n "${first},$((first + per_task - 1))p" "$list" |
  egomap-batch -j "$SLURM_CPUS_PER_TASK" -x "${3:-0}" -y "${4:-0}" "$map"
