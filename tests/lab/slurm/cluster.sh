# shellcheck shell=bash
# A Slurm cluster of one node, private to one test: its own configuration,
# munge key, state and spool folders under one temporary folder, its daemons
# run as the calling user and listening on the loopback only, so that several
# can run on one machine at once and none touches the machine's own Slurm.
#
# Sourced by a test, which calls cluster_start FOLDER and, on every way out,
# cluster_stop. cluster_start exports SLURM_CONF, so sbatch, squeue and
# scontrol talk to this cluster.

cluster_dir=""
cluster_munged=""
cluster_slurmctld=""
cluster_slurmd=""
cluster_node=genota-node
cluster_cpus=4

# Says why the cluster cannot be tried here, or nothing when it can.
cluster_missing() {
    local tool
    for tool in munged munge slurmctld slurmd sbatch squeue scontrol scancel sinfo; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed (Debian packages slurm-wlm and munge)"
            return
        fi
    done
}

# A TCP port of the loopback that nothing listens on or connects from now,
# below the range the kernel hands out to outgoing connections.
cluster_free_port() {
    local port used
    while :; do
        port=$((10000 + RANDOM % 20000))
        used=$(printf '%04X' "$port")
        if ! grep -q ":$used " /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
            echo "$port"
            return
        fi
    done
}

# Waits up to $1 seconds for command $2... to succeed, and gives up early
# when the daemon of process id $CLUSTER_WATCH has died.
cluster_wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" && return 0
        [[ -n "${CLUSTER_WATCH:-}" ]] && ! kill -0 "$CLUSTER_WATCH" 2>/dev/null && return 1
        sleep 0.2
    done
    return 1
}

cluster_write_config() {
    local dir=$1 ctld_port=$2 d_port=$3 user
    user=$(id -un)
    cat >"$dir/slurm.conf" <<EOF
ClusterName=genota-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/run/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
# the node's size is what this file says, not what the machine has, so the
# test runs the same on two cores as on many
SlurmdParameters=config_overrides
NodeName=$cluster_node NodeAddr=127.0.0.1 CPUs=$cluster_cpus RealMemory=4096 State=UNKNOWN
PartitionName=test Nodes=$cluster_node Default=YES MaxTime=INFINITE State=UP
EOF
}

# Starts munged, slurmctld and slurmd in $1 (an empty folder, in folders that
# everyone may search, as munged asks of its socket's) and waits until the
# node takes jobs. Prints the reason and returns 1 when it cannot. The
# cluster's own files go into subfolders; jobs are best submitted from one
# more, so that stopping the cluster finds what they left running.
cluster_start() {
    cluster_dir=$1
    local dir=$1 attempt
    chmod 711 "$dir"
    mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log" "$dir/run"
    # and its key readable by nobody else
    chmod 700 "$dir/munge"
    chmod 711 "$dir/run"
    head -c 1024 /dev/urandom >"$dir/munge/munge.key"
    chmod 400 "$dir/munge/munge.key"

    munged -F --key-file="$dir/munge/munge.key" --socket="$dir/run/munge.socket" \
        --pid-file="$dir/run/munged.pid" --log-file="$dir/log/munged.log" \
        --seed-file="$dir/munge/seed" </dev/null >"$dir/log/munged.out" 2>&1 &
    cluster_munged=$!
    if ! CLUSTER_WATCH=$cluster_munged cluster_wait_for 10 test -S "$dir/run/munge.socket"; then
        echo "munged did not start: $(tail -n 3 "$dir/log/munged.out")"
        return 1
    fi

    # options and job variables of a Slurm this shell may run under are not ours
    local name
    for name in $(compgen -e); do
        [[ $name =~ ^(SLURM|SBATCH|SALLOC|SRUN|SQUEUE|SINFO|SCONTROL|SCANCEL)_ ]] && unset "$name"
    done
    export SLURM_CONF=$dir/slurm.conf
    # a port taken between the choice and the bind gets another try
    for attempt in 1 2 3; do
        ((attempt > 1)) && echo "the cluster's ports were taken; another try" >&2
        cluster_write_config "$dir" "$(cluster_free_port)" "$(cluster_free_port)"
        slurmctld -D </dev/null >>"$dir/log/slurmctld.out" 2>&1 &
        cluster_slurmctld=$!
        if CLUSTER_WATCH=$cluster_slurmctld cluster_wait_for 30 cluster_controller_up; then
            slurmd -D -N "$cluster_node" </dev/null >>"$dir/log/slurmd.out" 2>&1 &
            cluster_slurmd=$!
            CLUSTER_WATCH=$cluster_slurmd cluster_wait_for 30 cluster_node_idle && return 0
        fi
        cluster_stop_process "$cluster_slurmd"
        cluster_stop_process "$cluster_slurmctld"
        cluster_slurmd="" cluster_slurmctld=""
        rm -rf "${dir:?}/state"/* "${dir:?}/spool"/*
    done
    echo "the cluster did not start: $(tail -n 3 "$dir/log/slurmctld.out" "$dir/log/slurmd.out" 2>&1)"
    return 1
}

cluster_controller_up() {
    scontrol ping 2>/dev/null | grep -q 'is UP'
}

cluster_node_idle() {
    [[ "$(sinfo -h -n "$cluster_node" -o %t 2>/dev/null)" == idle ]]
}

# SIGTERM, then SIGKILL when it has not gone after ten seconds.
cluster_stop_process() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    if ! cluster_wait_for 10 cluster_gone "$pid"; then
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}

cluster_gone() {
    ! kill -0 "$1" 2>/dev/null
}

# Process ids, other than this shell's and the daemons', that have a file or
# their working folder under the cluster's folder: the job steps (each
# slurmstepd writes to the node's log) and the jobs' processes.
cluster_processes() {
    local link pid
    find /proc/[0-9]*/cwd /proc/[0-9]*/fd -maxdepth 1 -lname "$cluster_dir/*" 2>/dev/null |
        while IFS= read -r link; do
            pid=${link#/proc/}
            pid=${pid%%/*}
            [[ $pid == "$$" || $pid == "$cluster_munged" || $pid == "$cluster_slurmctld" \
                || $pid == "$cluster_slurmd" ]] || echo "$pid"
        done | sort -u
}

cluster_no_processes() {
    [[ -z "$(cluster_processes)" ]]
}

# Cancels every job, stops slurmd, slurmctld and munged by the process ids
# they were started with, and leaves no process of the cluster behind.
cluster_stop() {
    [[ -n "$cluster_dir" ]] || return 0
    # this shell is not to be taken for one of the cluster's processes
    cd /
    if [[ -n "$cluster_slurmctld" ]] && kill -0 "$cluster_slurmctld" 2>/dev/null; then
        scancel --quiet --full --user="$(id -un)" 2>/dev/null
        cluster_wait_for 30 cluster_no_jobs
    fi
    cluster_wait_for 10 cluster_no_processes
    cluster_stop_process "$cluster_slurmd"
    cluster_stop_process "$cluster_slurmctld"
    cluster_stop_process "$cluster_munged"
    local pid
    for pid in $(cluster_processes); do
        kill -KILL "$pid" 2>/dev/null
    done
    cluster_slurmd="" cluster_slurmctld="" cluster_munged=""
    unset SLURM_CONF
}

cluster_no_jobs() {
    [[ -z "$(squeue -h -o %i 2>/dev/null)" ]]
}
