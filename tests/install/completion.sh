#!/usr/bin/env bash
# What the bash completion of genota-lab offers, case by case, in a folder
# holding a settings file, another file and a subfolder.
#   completion.sh COMPLETION-SCRIPT
set -uo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch default.gnt notes.txt garden-g100.state && mkdir sweep
failures=0

# words typed (the last one is being completed) | what is offered, sorted
cases=(
  "genota-lab ''|inspect merge resume run write-settings"
  "genota-lab r|resume run"
  "genota-lab resume --s|--set"
  "genota-lab resume --h|--help --history"
  "genota-lab resume ''|garden-g100.state sweep"
  "genota-lab inspect g|garden-g100.state"
  "genota-lab resume garden-g100.state --set gard|garden= gardenxsz= gardenysz="
  "genota-lab resume garden-g100.state --set s|sizerndtype="
  "genota-lab --v|--version"
  "genota-lab run ''|default.gnt sweep"
  "genota-lab run d|default.gnt"
  "genota-lab run default.gnt --p|--plan --plot --png-every"
  "genota-lab run default.gnt --vary ba|bactenergy="
  "genota-lab run default.gnt --vary se|"
  "genota-lab run default.gnt --outcome ge|gene0 gene1 gene2 gene3 gene4 gene5"
  "genota-lab run default.gnt --out ''|sweep"
  "genota-lab run default.gnt --lineage ''|all extant"
  "genota-lab run default.gnt --l|--lineage"
  "genota-lab run default.gnt --out = ''|sweep"
  "genota-lab run default.gnt --out =|sweep"
  "genota-lab run default.gnt --turns ''|"
  "genota-lab run default.gnt -j ''|"
  "genota-lab merge ''|sweep"
  "genota-lab merge sweep --|--force --help --out --plot"
  "genota-lab write-settings ''|default.gnt sweep"
  "genota-lab write-settings new.gnt gard|garden= gardenxsz= gardenysz="
  "genota-lab write-settings new.gnt seed=3 n|newenergy= newenergytype= noofbugs="
  "genota-lab write-settings new.gnt seed=|"
)
for entry in "${cases[@]}"; do
  words=${entry%%|*}
  want=${entry#*|}
  got=$(bash -c 'source "$1"; shift; eval "COMP_WORDS=($*)"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1));
                 _genota_lab; printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$words" | sed '/^$/d' | sort | tr '\n' ' ')
  if [[ ${got% } != "$want" ]]; then
    echo "FAIL: $words: offered \"${got% }\", wanted \"$want\"" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
