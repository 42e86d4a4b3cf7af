# Reads the list of genota_bench's benchmarks, then its console output from a
# run with repetitions, and prints one line per benchmark: its fastest
# repetition, the bug-turns and turns per second of that repetition, and the
# median bug-turns per second. On a shared host other work only ever slows a
# repetition down, so the fastest one is the closest to what the code itself
# costs; the median shows the spread. For the sweeps of equal work per job it
# adds the speed-up, J times the fastest one-job sweep over the fastest J-job
# sweep, and the runs' share: what a run took by its own clock in the one-job
# sweep over what it took in this one. The ratio column holds, for a benchmark
# with a "reference/" twin (the straightforward copy of the rule on the same
# world), how many times as fast it is as that twin, for the one-turn
# genota-lab run its time over that of genota-lab --help, and for a crowded
# turn with its lineage tracked its time over the untracked one's; all from
# the fastest repetitions of one run.

function value(text,    number, suffix)
{
    sub(/\/s$/, "", text)
    number = text + 0
    suffix = substr(text, length(text))
    if (suffix == "k") return number * 1e3
    if (suffix == "M") return number * 1e6
    if (suffix == "G") return number * 1e9
    if (suffix == "m") return number * 1e-3
    if (suffix == "u") return number * 1e-6
    return number
}

function seconds(amount, unit)
{
    if (unit == "ns") return amount * 1e-9
    if (unit == "us") return amount * 1e-6
    if (unit == "ms") return amount * 1e-3
    return amount
}

function shown(rate)
{
    if (rate >= 1e9) return sprintf("%.2f G", rate / 1e9)
    if (rate >= 1e6) return sprintf("%.2f M", rate / 1e6)
    if (rate >= 1e3) return sprintf("%.2f k", rate / 1e3)
    return sprintf("%.2f", rate)
}

function shownTime(t)
{
    if (t < 1e-6) return sprintf("%.0f ns", t * 1e9)
    if (t < 1e-3) return sprintf("%.1f us", t * 1e6)
    return sprintf("%.1f ms", t * 1e3)
}

# the first input lists the benchmarks in the order they were registered
FNR == NR {
    name = $1
    sub(/\/iterations:[0-9]+/, "", name)
    sub(/\/real_time$/, "", name)
    order[++count] = name
    listed[name] = 1
    next
}

# a benchmark's own lines: a name, a time and its unit, a cpu time and its
# unit, iterations, counters; aggregate lines end in _mean, _median and so on
$1 ~ /\// && $3 ~ /^(ns|us|ms|s)$/ && $1 !~ /_(mean|median|stddev|cv)$/ {
    name = $1
    sub(/\/iterations:[0-9]+/, "", name)
    sub(/\/real_time$/, "", name)
    t = seconds($2, $3)
    bug = 0; turn = 0; own = 0
    for (i = 6; i <= NF; ++i) {
        split($i, pair, "=")
        if (pair[1] == "bugTurns/s") bug = value(pair[2])
        if (pair[1] == "turns/s") turn = value(pair[2])
        if (pair[1] == "runSeconds") own = value(pair[2])
    }
    if (!(name in best)) {
        best[name] = t
        bestBug[name] = bug
        bestTurn[name] = turn
        bestOwn[name] = own
    } else if (t < best[name]) {
        best[name] = t
        bestBug[name] = bug
        bestTurn[name] = turn
        bestOwn[name] = own
    }
    rates[name, ++reps[name]] = bug
}

function median(name,    n, i, j, v, sorted)
{
    n = reps[name]
    for (i = 1; i <= n; ++i) sorted[i] = rates[name, i]
    for (i = 2; i <= n; ++i) {
        v = sorted[i]
        for (j = i - 1; j >= 1 && sorted[j] > v; --j) sorted[j + 1] = sorted[j]
        sorted[j + 1] = v
    }
    if (n % 2 == 1) return sorted[(n + 1) / 2]
    return (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}

END {
    printf "%-40s %12s %18s %14s %18s %9s %12s %7s\n", "benchmark", "fastest", "bug-turns/s", "turns/s", "median bug-turns/s", "speed-up", "runs' share", "ratio"
    for (k = 1; k <= count; ++k) {
        name = order[k]
        if (!(name in best))
            continue
        speedup = ""
        share = ""
        if (name ~ /^sweep\/jobs[0-9]+$/ && ("sweep/jobs1" in best)) {
            jobs = substr(name, 11) + 0
            speedup = sprintf("%.2f", jobs * best["sweep/jobs1"] / best[name])
            if (bestOwn[name] > 0)
                share = sprintf("%.2f", bestOwn["sweep/jobs1"] / bestOwn[name])
        }
        ratio = ""
        if (("reference/" name) in best)
            ratio = sprintf("%.2f", best["reference/" name] / best[name])
        if (name ~ /-turns1$/ && ("genota-lab/help" in best))
            ratio = sprintf("%.2f", best[name] / best["genota-lab/help"])
        if (name ~ /^turn\/crowded-lineage-(extant|all)$/ && ("turn/crowded-lineage-none" in best))
            ratio = sprintf("%.3f", best[name] / best["turn/crowded-lineage-none"])
        printf "%-40s %12s %18s %14s %18s %9s %12s %7s\n", name, shownTime(best[name]), shown(bestBug[name]), shown(bestTurn[name]), shown(median(name)), speedup, share, ratio
    }
}
