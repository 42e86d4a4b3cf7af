#!/usr/bin/env bash
# What sweep.sbatch and merge.sbatch hand to genota-lab, and what they
# refuse, without Slurm: each case sets the variables Slurm gives a task and
# runs the script with a stand-in genota-lab that writes down its arguments.
#
# usage: scripts_test.sh EXAMPLES_DIR
set -u

scripts=$1/slurm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# the stand-in writes its arguments on one line
cat >"$work/lab" <<'EOF'
#!/usr/bin/env bash
echo "$*" >"$LAB_ARGS"
EOF
chmod +x "$work/lab"
export GENOTA_LAB=$work/lab LAB_ARGS=$work/args
# the variables of a Slurm job this test may itself run in are not the cases'
for name in $(compgen -e); do
    [[ $name == SLURM_* ]] && unset "$name"
done

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# runs SCRIPT ARGS... in a clean folder, with the Slurm variables of
# $task_env; sets status, said (standard error) and args (what genota-lab got)
run_script() {
    local script=$1
    shift
    rm -rf "$work/cwd" "$LAB_ARGS"
    mkdir "$work/cwd"
    # shellcheck disable=SC2086 # the variables are words
    (cd "$work/cwd" && env $task_env bash "$scripts/$script" "$@") \
        >/dev/null 2>"$work/said"
    status=$?
    said=$(cat "$work/said")
    args=$(cat "$LAB_ARGS" 2>/dev/null)
}

task_of() {  # INDEX COUNT [MIN MAX]
    echo "SLURM_ARRAY_TASK_ID=$1 SLURM_ARRAY_TASK_COUNT=$2" \
        "SLURM_ARRAY_TASK_MIN=${3:-0} SLURM_ARRAY_TASK_MAX=${4:-$(($2 - 1))}"
}

# Cases that run: the task's variables, the arguments, what genota-lab gets.
passes=(
    "$(task_of 2 4) SLURM_CPUS_PER_TASK=3"
    "--out o a.gnt --seeds 1-8 --turns 5000"
    "run a.gnt --seeds 1-8 --turns 5000 --checkpoint-every 500 --shard 2/4 --jobs 3 --continue --out o/shard2"

    # the = forms; one CPU when --cpus-per-task was not given; a tenth
    # rounded up, and at least one turn
    "$(task_of 0 1)"
    "--out=o --turns=25 a.gnt"
    "run --turns=25 a.gnt --checkpoint-every 3 --shard 0/1 --jobs 1 --continue --out o/shard0"
    "$(task_of 0 1)"
    "--out o --turns 0 a.gnt"
    "run --turns 0 a.gnt --checkpoint-every 1 --shard 0/1 --jobs 1 --continue --out o/shard0"

    # genota-lab's own default of 10000 turns; the user's interval is kept
    "$(task_of 5 6)"
    "a.gnt b.gnt --out o"
    "run a.gnt b.gnt --checkpoint-every 1000 --shard 5/6 --jobs 1 --continue --out o/shard5"
    "$(task_of 1 2)"
    "a.gnt --out o --turns 100 --checkpoint-every 7"
    "run a.gnt --turns 100 --checkpoint-every 7 --shard 1/2 --jobs 1 --continue --out o/shard1"

    # a grid's --vary goes through as it is
    "$(task_of 0 3)"
    "a.gnt --vary bactenergy=10:80:10 --vary garden=0,1 --out o --seeds 1-16 --turns 20"
    "run a.gnt --vary bactenergy=10:80:10 --vary garden=0,1 --seeds 1-16 --turns 20 --checkpoint-every 2 --shard 0/3 --jobs 1 --continue --out o/shard0"
)
for ((i = 0; i < ${#passes[@]}; i += 3)); do
    task_env=${passes[i]}
    # shellcheck disable=SC2086 # the arguments are words
    run_script sweep.sbatch ${passes[i + 1]}
    if [[ $status -ne 0 || "$args" != "${passes[i + 2]}" ]]; then
        fail "sweep.sbatch ${passes[i + 1]}: status $status, genota-lab got '$args' ($said)"
    elif [[ ! -d "$work/cwd/o" ]]; then
        fail "sweep.sbatch ${passes[i + 1]}: no folder o"
    fi
done

# Cases refused with status 2 before genota-lab runs: the task's variables,
# the arguments, a piece of the message.
refusals=(
    "" "--out o a.gnt" "not a task of a job array"
    "$(task_of 2 3 1 3)" "--out o a.gnt" "the array must be --array=0-2"
    "$(task_of 0 2)" "a.gnt --seeds 1-4" "--out DIR is missing"
    "$(task_of 0 2)" "--out o a.gnt --shard 1/2" "--shard is set by the script"
    "$(task_of 0 2)" "--out o a.gnt -j4" "-j4 is set by the script"
    "$(task_of 0 2)" "--out o a.gnt --jobs=4" "--jobs=4 is set by the script"
    "$(task_of 0 2)" "--out o a.gnt --turns many" "--turns wants a number"
    "$(task_of 0 2) GENOTA_LAB=$work/none" "--out o a.gnt" "cannot find $work/none"
)
for ((i = 0; i < ${#refusals[@]}; i += 3)); do
    task_env=${refusals[i]}
    # shellcheck disable=SC2086
    run_script sweep.sbatch ${refusals[i + 1]}
    if [[ $status -ne 2 || "$said" != *"${refusals[i + 2]}"* || -n "$args" ]]; then
        fail "sweep.sbatch ${refusals[i + 1]} ($task_env): status $status, said '$said', genota-lab got '$args'"
    fi
done

# merge.sbatch takes the numbered shard folders and nothing else, and passes
# its options on.
task_env="SLURM_JOB_ID=7"
mkdir -p "$work/sweeps/s/shard0" "$work/sweeps/s/shard1" "$work/sweeps/s/shard10" \
    "$work/sweeps/s/shardx" "$work/sweeps/s/other" "$work/sweeps/empty"
touch "$work/sweeps/s/shard2"
run_script merge.sbatch "$work/sweeps/s" --plot
expected="merge $work/sweeps/s/shard0 $work/sweeps/s/shard1 $work/sweeps/s/shard10 --out $work/sweeps/s --plot"
[[ $status -eq 0 && "$args" == "$expected" ]] ||
    fail "merge.sbatch: status $status, genota-lab got '$args' ($said)"
run_script merge.sbatch "$work/sweeps/empty"
[[ $status -eq 2 && "$said" == *"no shard folders in"* && -z "$args" ]] ||
    fail "merge.sbatch of a folder without shards: status $status, said '$said'"
run_script merge.sbatch
[[ $status -eq 2 && "$said" == *"usage: merge.sbatch DIR"* ]] ||
    fail "merge.sbatch without a folder: status $status, said '$said'"

if ((failures > 0)); then
    exit 1
fi
echo "PASSED: the scripts' genota-lab commands and refusals"
