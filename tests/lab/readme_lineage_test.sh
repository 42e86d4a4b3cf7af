#!/usr/bin/env bash
# The README's worked example of lines of descent, run as a reader runs it:
# its command block under "Lines of descent", whole (the garden's 20,000
# generations take a fraction of a second). The pictures it shows must be
# the ones the command draws, and what it says of the files must be what
# they hold, the common ancestors worked out here from the phylogeny alone.
#
# usage: readme_lineage_test.sh GENOTA_LAB README REPOSITORY_DIR
set -u

lab=$1
readme=$2
repository=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

awk -v file="$work/block.sh" '
    /^### / { inside = ($0 == "### Lines of descent") }
    /^## / { inside = 0 }
    inside && /^```sh$/ { copying = 1; blocks++; next }
    /^```$/ { copying = 0; next }
    copying && blocks == 1 { print > file }
' "$readme"
[[ -s "$work/block.sh" ]] || {
    echo "FAIL: the README's Lines of descent section has no command block"
    exit 1
}
sed -i "s|build/src/lab/genota-lab|$lab|g" "$work/block.sh"

mkdir "$work/reader"
ln -s "$repository/examples" "$work/reader/examples"
cd "$work/reader" || exit 1
if ! bash -eu "$work/block.sh" >"$work/said" 2>&1; then
    echo "FAIL: the README's command fails: $(cat "$work/said")"
    cat "$work/block.sh"
    exit 1
fi
out=$(sed -n 's/.*--out \([^ ]*\).*/\1/p' "$work/block.sh" | tail -n 1)
[[ -n "$out" && -d "$out" ]] || {
    echo "FAIL: no folder found for: $(cat "$work/block.sh")"
    exit 1
}

# the pictures the README shows are the command's, byte for byte
for picture in muller genes; do
    shown=$(grep -o "docs/experiments/[^)]*-$picture\.svg" "$readme" | head -n 1)
    if [[ -z "$shown" ]]; then
        fail "the README shows no $picture picture"
    elif ! cmp -s "$out/garden-$picture.svg" "$repository/$shown"; then
        fail "$shown is not what the command draws; copy $out/garden-$picture.svg there again"
    fi
done

# the README's text on one line, so that a phrase may wrap
said=$(tr '\n' ' ' <"$readme" | tr -s ' ')
says() {
    [[ "$said" == *"$1"* ]] || fail "the README does not say \"$1\"; the files say so"
}
with_commas() {
    printf '%s' "$1" | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta'
}

last=$(tail -n 1 "$out/garden-lineage.csv")
says "The last row of \`$out/garden-lineage.csv\` is \`$last\`"
organisms=$(($(wc -l <"$out/garden-phylogeny.csv") - 1))
says "holds $(with_commas "$organisms") organisms"

# each surviving line's living and their last common ancestor: the deepest
# organism that all the line's living descend from
awk -F, '
    NR > 1 {
        id = $1; up = $2; gsub(/[][]/, "", up)
        origin[id] = $3
        if (up == "NONE") { founder[id] = id; depth[id] = 0 }
        else { founder[id] = founder[up]; depth[id] = depth[up] + 1; parent[id] = up }
        if ($4 == "") living[id] = 1
    }
    END {
        for (bug in living) {
            line = founder[bug]; count[line]++
            for (node = bug; node != ""; node = parent[node]) below[node]++
        }
        for (node in below) {
            line = founder[node]
            if (below[node] == count[line] && (!(line in ancestor) || depth[node] > depth[ancestor[line]]))
                ancestor[line] = node
        }
        for (line in count)
            print count[line], line, ancestor[line], depth[ancestor[line]], origin[ancestor[line]]
    }
' "$out/garden-phylogeny.csv" | sort -rn >"$work/lines"
(($(wc -l <"$work/lines") == $(cut -d, -f2 <<<"$last"))) || fail "the phylogeny has $(wc -l <"$work/lines") lines, the lineage row another number"
read -r count line ancestor splits origin < <(sed -n 1p "$work/lines")
says "$count descend from founder $line, and their last common ancestor is organism $ancestor"
says "born at generation $(with_commas "$origin")"
((splits == 4)) && says "four splits below it"
read -r count line _ _ origin < <(sed -n 2p "$work/lines")
says "the other $count descend from founder $line, and theirs was born at generation $(with_commas "$origin")"

((failures == 0)) || exit 1
echo "PASSED: the README's lines of descent are what its command writes"
