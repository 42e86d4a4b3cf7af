#!/usr/bin/env bash
# Joins the shards of a sweep that sweep.sbatch ran as a job array:
#
#   array=$(sbatch --parsable --array=0-(N-1) sweep.sbatch --out DIR FILE...)
#   sbatch --dependency=afterok:${array%%;*} merge.sbatch DIR [--plot]
#
# writes DIR/summary.csv and DIR/table.csv (and with --plot DIR/summary.svg)
# from DIR/shard0, DIR/shard1 ..., as one sweep of every run would have.
# sbatch --parsable prints "jobid;cluster" on a site of several clusters;
# the dependency takes the job id alone, which ${array%%;*} is either way.
#
# genota-lab is found through $GENOTA_LAB or on PATH. Edit the lines below
# for your site.
#SBATCH --job-name=genota-merge
#SBATCH --cpus-per-task=1
#SBATCH --mem=1G
#SBATCH --time=00:30:00
#SBATCH --output=%x-%j.out
##SBATCH --partition=NAME
##SBATCH --account=NAME
set -euo pipefail

fail() {
    echo "merge.sbatch: $*" >&2
    exit 2
}

lab=${GENOTA_LAB:-genota-lab}
command -v "$lab" >/dev/null || fail "cannot find $lab: put genota-lab on PATH or set GENOTA_LAB"
(($# >= 1)) || fail "usage: merge.sbatch DIR [genota-lab merge options]"
dir=$1
shift

shards=()
for shard in "$dir"/shard*; do
    [[ -d "$shard" && "${shard##*/shard}" =~ ^[0-9]+$ ]] && shards+=("$shard")
done
((${#shards[@]} > 0)) || fail "no shard folders in $dir"

echo "merge.sbatch: ${#shards[@]} shards into $dir"
exec "$lab" merge "${shards[@]}" --out "$dir" "$@"
