#!/usr/bin/env bash
# The README's Slurm commands, run as written with a stand-in sbatch that
# answers --parsable as Slurm does: the job id alone on a site of one
# cluster, "jobid;cluster" on a site of several. Either way the merge must
# depend on the array's job id.
#
# usage: readme_test.sh README
set -u

readme=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# the stand-in writes each call's arguments on a line of its own
mkdir "$work/bin"
cat >"$work/bin/sbatch" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$SBATCH_CALLS"
echo "$SBATCH_ANSWER"
EOF
chmod +x "$work/bin/sbatch"

# The sh block of the Cluster section.
awk '
    /^## / { inside = ($0 == "## Cluster") }
    inside && /^```sh$/ { block = 1; next }
    block && /^```$/ { exit }
    block { print }
' "$readme" >"$work/submit.sh"
grep -q '^array=$(sbatch --parsable' "$work/submit.sh" || {
    echo "FAIL: the README's Cluster section does not submit an array with sbatch --parsable:"
    cat "$work/submit.sh"
    exit 1
}

failures=0
# what sbatch --parsable answers, and the dependency the merge must get
cases=(
    "4242" "--dependency=afterok:4242"
    "4242;genota-north" "--dependency=afterok:4242"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    rm -f "$work/calls"
    (cd "$work" && PATH=$work/bin:$PATH SBATCH_CALLS=$work/calls SBATCH_ANSWER=${cases[i]} \
        bash -eu submit.sh) >/dev/null 2>"$work/said" || {
        echo "FAIL: with sbatch answering '${cases[i]}' the commands fail: $(cat "$work/said")"
        failures=$((failures + 1))
        continue
    }
    merge=$(sed -n 2p "$work/calls")
    if [[ "$merge" != "${cases[i + 1]} "*merge.sbatch* ]]; then
        echo "FAIL: with sbatch answering '${cases[i]}' the merge is submitted as: $merge"
        failures=$((failures + 1))
    fi
done

((failures == 0)) || exit 1
echo "PASSED: the README's merge depends on the array's job id, on one cluster and on several"
