#!/usr/bin/env bash
# genota-lab --help, the manual page and the bash completion name the same
# commands and, command by command, the same options: each of them is checked
# against the help both ways.
#   help_agrees.sh GENOTA-LAB MANUAL-PAGE-SOURCE COMPLETION-SCRIPT
set -uo pipefail
lab=$1
manual=$2
completion=$3
failures=0

# Two sorted word lists must be equal; the differences are told both ways.
agree() {
  local what=$1 help=$2 other=$3 name=$4
  local missing extra
  missing=$(comm -23 <(tr ' ' '\n' <<<"$help" | sed '/^$/d' | sort -u) <(tr ' ' '\n' <<<"$other" | sed '/^$/d' | sort -u))
  extra=$(comm -13 <(tr ' ' '\n' <<<"$help" | sed '/^$/d' | sort -u) <(tr ' ' '\n' <<<"$other" | sed '/^$/d' | sort -u))
  if [[ -n $missing ]]; then
    echo "FAIL: $what: in --help but not in $name: $(echo $missing)" >&2
    failures=$((failures + 1))
  fi
  if [[ -n $extra ]]; then
    echo "FAIL: $what: in $name but not in --help: $(echo $extra)" >&2
    failures=$((failures + 1))
  fi
}

# From the help: the first word of every indented line that starts with a dash
# (CLI11 writes "-j,--jobs INT"), and the command names under "Subcommands:".
helpOptions() {
  "$lab" "$@" --help | awk '/^[ \t]+-/ { n = split($1, names, ","); for (i = 1; i <= n; ++i) print names[i] }'
}
helpCommands() {
  "$lab" --help | awk 'tolower($0) ~ /^subcommands:/ { on = 1; next } on && /^[ \t]+[^ \t]/ { print $1; next } on && /^$/ { on = 0 }'
}

# From the page's source: dashes unescaped and fonts dropped; the commands are
# the .SS headings of COMMANDS, the options the .TP tags of a command's
# section (the OPTIONS section holds the options every command takes).
plainManual() {
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' "$manual"
}
manualCommands() {
  plainManual | awk '/^\.SH/ { on = ($2 == "COMMANDS") } on && /^\.SS/ { gsub(/"/, "", $2); print $2 }'
}
manualOptions() { # SECTION: a command, or "" for the OPTIONS section
  plainManual | awk -v want="$1" '
    /^\.SH/ { gsub(/"/, ""); section = ($2 == "OPTIONS") ? "" : "-"; command = "-"; next }
    /^\.SS/ { gsub(/"/, "", $2); command = $2; next }
    /^\.TP/ { tag = 1; next }
    tag {
      tag = 0
      if ((want == "" && section == "" ) || (want != "" && command == want)) {
        line = " " $0
        while (match(line, /[ "]--?[A-Za-z][A-Za-z0-9-]*/)) {
          print substr(line, RSTART + 1, RLENGTH - 1)
          line = substr(line, RSTART + RLENGTH)
        }
      }
    }'
}

# From the completion: what it offers after a dash, and for the first word.
completionOffers() { # WORDS... (the last is completed)
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _genota_lab; printf "%s\n" "${COMPREPLY[@]}"' \
    completion "$completion" genota-lab "$@"
}

commands=$(helpCommands)
[[ -n $commands ]] || { echo "FAIL: no commands found in genota-lab --help" >&2; exit 1; }
agree "commands" "$(echo $commands)" "$(echo $(manualCommands))" "the manual page"
agree "commands" "$(echo $commands)" "$(echo $(completionOffers ''))" "the completion"
agree "options of genota-lab" "$(echo $(helpOptions))" "$(echo $(manualOptions ''))" "the manual page"
agree "options of genota-lab" "$(echo $(helpOptions))" "$(echo $(completionOffers -))" "the completion"
for command in $commands; do
  options=$(helpOptions "$command")
  # -h and --help are told once for every command in OPTIONS
  agree "options of $command" "$(echo $options | tr ' ' '\n' | grep -vx -e -h -e --help)" \
    "$(echo $(manualOptions "$command"))" "the manual page"
  agree "options of $command" "$(echo $options)" "$(echo $(completionOffers "$command" -))" "the completion"
done
exit $((failures > 0))
