#!/usr/bin/env bash
# The README's sweep and its shards, run as a reader runs them: its command
# blocks under "Experiments", one after the other in one folder, with fewer
# turns and this build's genota-lab. The shards must hold the sweep's run
# files byte for byte, and their merge the sweep's summary and table.
#
# usage: readme_sweep_test.sh GENOTA_LAB README EXAMPLES_DIR
# Exits 77 (skipped) where GNU parallel is not installed.
set -u

lab=$1
readme=$2
examples=$3
SKIP=77

if ! command -v parallel >/dev/null; then
    echo "SKIPPED: GNU parallel is not installed (Debian package parallel)"
    exit $SKIP
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The sh blocks of the section, each a script of its own; the build is this
# test's, and 300 turns show what 20000 would.
awk -v dir="$work" '
    /^## / { inside = ($0 == "## Experiments") }
    /^### Checkpoints/ { inside = 0 }
    inside && /^```sh$/ { block++; file = dir "/block" block ".sh"; next }
    /^```$/ { file = ""; next }
    file != "" && $0 !~ /^bash scripts\/build$/ { print > file }
' "$readme"
blocks=("$work"/block*.sh)
((${#blocks[@]} == 2)) || {
    echo "FAIL: the README's Experiments section has ${#blocks[@]} command blocks, not the sweep and its shards"
    exit 1
}
sed -i -e "s|build/src/lab/genota-lab|$lab|g" -e 's/--turns 20000/--turns 300/g' "${blocks[@]}"
grep -q -- '--turns 300' "${blocks[0]}" || fail "the sweep's turns were not cut down: $(cat "${blocks[0]}")"

mkdir "$work/reader"
ln -s "$examples" "$work/reader/examples"
cd "$work/reader" || exit 1
for block in "${blocks[@]}"; do
    if ! bash -eu "$block" >"$work/said" 2>&1; then
        fail "$(basename "$block") of the README fails: $(cat "$work/said")"
        cat "$block"
        exit 1
    fi
done

# the merge's folder is the one its command names
merged=$(sed -n 's/.*--out \([^ ]*\) --plot$/\1/p' "${blocks[1]}" | tail -n 1)
[[ -n "$merged" && -f "$merged/command.txt" ]] || fail "no merged folder found in: $(cat "${blocks[1]}")"

without_seconds() {
    sed 's/,[^,]*$//' "$1"
}
cmp -s sweep/table.csv "$merged/table.csv" || fail "the merged table.csv is not the sweep's"
[[ "$(without_seconds sweep/summary.csv)" == "$(without_seconds "$merged/summary.csv")" ]] ||
    fail "the merged summary.csv is not the sweep's"
cmp -s sweep/summary.svg "$merged/summary.svg" || fail "the merged summary.svg is not the sweep's"
grep -qx 'plot: yes' "$merged/command.txt" || fail "the merged command.txt does not record --plot"

# every run file of the sweep in exactly one shard, the same bytes
runs=0
for file in sweep/*-s*; do
    name=${file#sweep/}
    found=()
    mapfile -t found < <(find . -path ./sweep -prune -o -path "./$merged" -prune -o -type f -name "$name" -print)
    if ((${#found[@]} != 1)); then
        fail "$name is in ${#found[@]} shard folders, not one"
    elif ! cmp -s "$file" "${found[0]}"; then
        fail "$name differs in ${found[0]%/*}"
    fi
    runs=$((runs + 1))
done
# 2 files x 32 seeds, each a CSV, a picture and a chart
((runs == 192)) || fail "the sweep wrote $runs run files, not 192"

((failures == 0)) || exit 1
echo "PASSED: the README's shards, after its sweep, give the sweep's run files and summary"
