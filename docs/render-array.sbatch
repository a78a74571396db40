#!/bin/bash
# A render batch as a Slurm job array: each array task renders its shard of
# the member list with one worker process per CPU it was given. Outputs are
# written atomically and a shard skips reports already written, so a task
# that failed or was pre-empted is simply run again (or the whole array
# resubmitted) and only what is missing is made.
#
#   sbatch --array=1-16 --cpus-per-task=8 \
#     --export=ALL,MEMBERS=/shared/members.txt,SQL=1,ITEMS="1 2",OUT=/shared/out/sheet.pdf \
#     docs/render-array.sbatch
#
# MEMBERS, SQL, ITEMS and OUT are required; ANSWERS (an answers file) and
# KAVRELIN (the kavrelin program, default: the one on PATH) are optional.
# The report store's data source, the registry file and the settings must be
# set up on every node as for a single run (see the top README). The array
# must be numbered 1..N without a step; each task's log is render-<job>_<task>.log.
#SBATCH --job-name=kavrelin-render
#SBATCH --output=render-%A_%a.log
#SBATCH --array=1-4
#SBATCH --cpus-per-task=4
set -euo pipefail

: "${MEMBERS:?MEMBERS must name the member list}"
: "${SQL:?SQL must be the stored query id}"
: "${ITEMS:?ITEMS must list the report item ids}"
: "${OUT:?OUT must name the output file (.pdf, .png or .txt)}"
: "${SLURM_ARRAY_TASK_ID:?run this script with sbatch --array=1-N}"

shards=${SLURM_ARRAY_TASK_COUNT:-1}
shard=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-1} + 1))
if ((shard < 1 || shard > shards)); then
  echo "array task $SLURM_ARRAY_TASK_ID is outside 1..$shards: number the array 1-N" >&2
  exit 2
fi

arguments=(render --members "$MEMBERS" --sql "$SQL" --out "$OUT"
  --shard "$shard/$shards" --jobs "${SLURM_CPUS_PER_TASK:-1}")
for item in $ITEMS; do arguments+=(--item "$item"); done
if [[ -n ${ANSWERS:-} ]]; then arguments+=(--answers "$ANSWERS"); fi

exec "${KAVRELIN:-kavrelin}" "${arguments[@]}"
