#!/usr/bin/env bash
# One shard of a genota-lab sweep for each task of a Slurm job array:
#
#   sbatch --array=0-(N-1) sweep.sbatch --out DIR FILE... [genota-lab run options]
#
# Task I runs `genota-lab run` with those arguments, --shard I/N, --jobs
# $SLURM_CPUS_PER_TASK and --continue into DIR/shardI, writing a checkpoint of
# every run every tenth of its turns (unless --checkpoint-every is given). A
# task that is pre-empted or requeued starts again and goes on from its last
# checkpoints; the runs it had finished are kept. When every task is done,
# merge.sbatch DIR joins the shards.
#
# genota-lab is found through $GENOTA_LAB or on PATH. Edit the lines below
# for your site; time and memory are for one task, and a task's runs take
# a few megabytes each.
#SBATCH --job-name=genota-sweep
#SBATCH --cpus-per-task=4
#SBATCH --mem-per-cpu=256M
#SBATCH --time=04:00:00
#SBATCH --requeue
#SBATCH --open-mode=append
#SBATCH --output=%x-%A_%a.out
##SBATCH --partition=NAME
##SBATCH --account=NAME
set -euo pipefail

fail() {
    echo "sweep.sbatch: $*" >&2
    exit 2
}

lab=${GENOTA_LAB:-genota-lab}
command -v "$lab" >/dev/null || fail "cannot find $lab: put genota-lab on PATH or set GENOTA_LAB"

if [[ -z "${SLURM_ARRAY_TASK_ID:-}" ]]; then
    fail "not a task of a job array: submit with sbatch --array=0-(N-1) sweep.sbatch --out DIR FILE..."
fi
index=$SLURM_ARRAY_TASK_ID
count=$SLURM_ARRAY_TASK_COUNT
# the shard of each task is its index, so the indexes must be 0 to N-1
if [[ "$SLURM_ARRAY_TASK_MIN" != 0 || "$SLURM_ARRAY_TASK_MAX" != $((count - 1)) ]]; then
    fail "the array must be --array=0-$((count - 1)), not $SLURM_ARRAY_TASK_MIN to $SLURM_ARRAY_TASK_MAX in $count tasks"
fi

# Every argument goes to genota-lab run but --out, whose folder holds the
# shards' folders; --turns and --checkpoint-every are read for the interval.
out=""
turns=10000
every=""
args=()
while (($# > 0)); do
    case $1 in
        --out) (($# >= 2)) || fail "--out wants a folder"; out=$2; shift 2; continue ;;
        --out=*) out=${1#--out=}; shift; continue ;;
        --turns) (($# >= 2)) && turns=$2 ;;
        --turns=*) turns=${1#--turns=} ;;
        --checkpoint-every | --checkpoint-every=*) every=given ;;
        --shard | --shard=* | --jobs | --jobs=* | -j*)
            fail "$1 is set by the script: the array gives the shard, --cpus-per-task the jobs" ;;
    esac
    args+=("$1")
    shift
done
[[ -n "$out" ]] || fail "--out DIR is missing"
[[ "$turns" =~ ^[0-9]+$ ]] || fail "--turns wants a number of turns, not $turns"
if [[ -z "$every" ]]; then
    # a tenth of the turns: a pre-empted run loses at most that much
    interval=$(((10#$turns + 9) / 10))
    ((interval > 0)) || interval=1
    args+=(--checkpoint-every "$interval")
fi

mkdir -p "$out"
echo "sweep.sbatch: shard $index/$count, attempt $((${SLURM_RESTART_COUNT:-0} + 1)), into $out/shard$index"
exec "$lab" run "${args[@]}" --shard "$index/$count" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
    --continue --out "$out/shard$index"
