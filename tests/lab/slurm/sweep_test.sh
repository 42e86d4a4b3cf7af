#!/usr/bin/env bash
# The cluster scripts on a real Slurm: a sweep of the examples submitted with
# sweep.sbatch as an array of four tasks on a one-node cluster of the test's
# own, one task requeued in the middle of a run, the shards joined by
# merge.sbatch after the array, and the result compared with one
# `genota-lab run` of the whole sweep: the same run files byte for byte, the
# same table.csv, the same summary.csv but for the seconds each run took.
#
# usage: sweep_test.sh GENOTA_LAB EXAMPLES_DIR
# Exits 77 (skipped) where Slurm or munge is not installed.
set -u

lab=$1
examples=$2
here=$(cd "$(dirname "$0")" && pwd)
SKIP=77
source "$here/cluster.sh"

missing=$(cluster_missing)
if [[ -n "$missing" ]]; then
    echo "SKIPPED: $missing"
    exit $SKIP
fi

work=$(mktemp -d)
reference=""
cleanup() {
    [[ -n "$reference" ]] && kill "$reference" 2>/dev/null && wait "$reference"
    cluster_stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Everything the jobs and the daemons said, for a failure's report.
show_logs() {
    local log
    for log in "$work"/jobs/*.out "$work"/log/*.log; do
        [[ -f "$log" ]] || continue
        echo "--- $(basename "$log")"
        tail -n 20 "$log"
    done
}

give_up() {
    echo "FAIL: $*"
    show_logs
    exit 1
}

cluster_start "$work" || give_up "no cluster"

# The sweep runs in a folder of its own inside the cluster's, where stopping
# the cluster looks for what is left, with the files named alike in the
# sweep and in the reference run, since summary.csv lists them as given.
jobs=$work/jobs
mkdir "$jobs"
cp "$examples/default.gnt" "$examples/garden.gnt" "$jobs/"
# Eight runs of a grid, two to a task: a default run, over in a moment, and
# a garden run of some seconds, in which the requeue comes. Task 1 runs
# bactenergy 40, both files' own value, so its runs cost what they always did.
sweep=(default.gnt garden.gnt --vary bactenergy=40,41 --seeds 1-2 --turns 200000 --every 1000)
export GENOTA_LAB=$lab
cd "$jobs" || exit 1

"$lab" run "${sweep[@]}" --out whole >whole.log 2>&1 &
reference=$!

array=$(sbatch --parsable --array=0-3 --cpus-per-task=1 \
    "$examples/slurm/sweep.sbatch" --out sweep "${sweep[@]}") ||
    give_up "sbatch of sweep.sbatch refused: $array"
merge=$(sbatch --parsable --dependency="afterok:${array%%;*}" \
    "$examples/slurm/merge.sbatch" sweep) ||
    give_up "sbatch of merge.sbatch refused: $merge"

# one field of a job as scontrol shows it, say JobState or Restarts
job_field() {
    scontrol show job -o "$1" 2>/dev/null | tr ' ' '\n' | sed -n "s/^$2=//p" | head -n 1
}

# Task 1 holds default seed 2 and garden seed 2. It is requeued while the
# garden run is under way: once it has written a checkpoint and not yet its
# CSV, with its process held still so that it cannot finish meanwhile.
task=${array}_1
garden_checkpoint() {
    compgen -G "sweep/shard1/garden-bactenergy=40-s2-g*.state" >/dev/null
}
cluster_wait_for 120 garden_checkpoint || give_up "no checkpoint of garden seed 2 in shard 1"
held=$(scontrol listpids "$task" 2>/dev/null | awk 'NR > 1 { print $1 }')
for pid in $held; do
    kill -STOP "$pid" 2>/dev/null
done
[[ -e sweep/shard1/garden-bactenergy=40-s2.csv ]] && echo "NOTE: garden seed 2 had finished before the requeue"
# The finished run's files and the checkpoints, by inode: a task that goes
# on from them leaves them as they are, one that starts again replaces them.
written=$(cd sweep/shard1 && stat -c '%i %n' -- *-s*.csv *-s*-final.png *.state 2>/dev/null)
scontrol requeue "$task" || give_up "scontrol requeue $task refused"
# Slurm holds a requeued job back for two minutes; this test has no need to
# wait that long. It waits two seconds: a task started again within the second
# of its requeue finds its job credential revoked, and Slurm kills it.
task_pending() {
    [[ "$(job_field "$task" JobState)" == PENDING ]]
}
cluster_wait_for 60 task_pending || give_up "task 1 did not go back to the queue"
scontrol update JobId="$task" StartTime=now+2 || give_up "task 1 could not be started again"

merge_over() {
    case $(job_field "$merge" JobState) in
        COMPLETED | FAILED | CANCELLED | TIMEOUT | OUT_OF_MEMORY | NODE_FAIL) return 0 ;;
    esac
    # a failed task leaves the merge waiting for ever
    [[ "$(job_field "$merge" Reason)" == DependencyNeverSatisfied ]]
}
cluster_wait_for 600 merge_over || give_up "the merge did not end"
[[ "$(job_field "$merge" JobState)" == COMPLETED ]] || give_up "the merge did not complete"
for index in 0 1 2 3; do
    state=$(job_field "${array}_$index" JobState)
    [[ "$state" == COMPLETED ]] || fail "task $index ended $state"
done
[[ "$(job_field "$task" Restarts)" == 1 ]] || fail "task 1 was not requeued once"
grep -q 'DUE TO JOB REQUEUE' "genota-sweep-${array}_1.out" ||
    fail "task 1 was not stopped by the requeue"
grep -q 'attempt 2' "genota-sweep-${array}_1.out" || fail "task 1 did not start a second time"
while read -r inode name; do
    [[ "$(stat -c %i "sweep/shard1/$name" 2>/dev/null)" == "$inode" ]] ||
        fail "$name of shard 1 was written again after the requeue"
done <<<"$written"

wait "$reference" || give_up "the reference run failed: $(tail -n 3 whole.log)"
reference=""

# seconds aside: the last column of summary.csv
without_seconds() {
    sed 's/,[^,]*$//' "$1"
}
cmp -s whole/table.csv sweep/table.csv || fail "table.csv differs"
if [[ "$(without_seconds whole/summary.csv)" != "$(without_seconds sweep/summary.csv)" ]]; then
    fail "summary.csv differs"
    diff <(without_seconds whole/summary.csv) <(without_seconds sweep/summary.csv)
fi
runs=0
for file in whole/*-s*.csv whole/*-s*-final.png; do
    name=${file#whole/}
    found=(sweep/shard*/"$name")
    if [[ ${#found[@]} -ne 1 || ! -f "${found[0]}" ]]; then
        fail "$name is not in exactly one shard"
    elif ! cmp -s "$file" "${found[0]}"; then
        fail "$name differs in ${found[0]%/*}"
    fi
    runs=$((runs + 1))
done
((runs == 16)) || fail "the whole sweep wrote $runs run files, not 16"

if ((failures > 0)); then
    show_logs
    exit 1
fi
echo "PASSED: four shards and a requeue give the whole sweep's outputs"
