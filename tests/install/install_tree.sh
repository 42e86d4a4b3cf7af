#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets: the
# programs, the examples and README, the desktop entry and its icons, the
# manual pages and the completion, and that the installed programs run.
#   install_tree.sh BUILD-DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
  exit 1
fi

for file in bin/genota9 bin/genota-lab \
  share/doc/genota/README.md share/doc/genota/copyright share/doc/genota/changelog.gz \
  share/doc/genota/examples/default.gnt share/doc/genota/examples/garden.gnt \
  share/applications/genota.desktop \
  share/icons/hicolor/scalable/apps/genota.svg share/icons/hicolor/64x64/apps/genota.png \
  share/man/man6/genota9.6.gz share/man/man1/genota-lab.1.gz \
  share/bash-completion/completions/genota-lab; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
for program in genota9 genota-lab; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
done
# nothing but the files of the package: no build leftovers, no hidden files
unexpected=$(cd "$prefix" && find . -name '.*' ! -name . -o -name '*.in' -o -name 'CMakeLists.txt')
[[ -z $unexpected ]] || fail "unexpected files installed: $unexpected"

# the installed programs, from the installed examples
[[ $("$prefix/bin/genota-lab" --version) == "genota-lab $version" ]] || fail "genota-lab --version is not $version"
[[ $("$prefix/bin/genota9" --version) == "genota9 $version" ]] || fail "genota9 --version is not $version"
if ! "$prefix/bin/genota-lab" run "$prefix/share/doc/genota/examples/garden.gnt" --turns 20 --out "$work/run" \
  2>"$work/run.log"; then
  cat "$work/run.log" >&2
  fail "the installed genota-lab cannot run an installed example"
fi
[[ -s $work/run/garden.csv ]] || fail "the installed genota-lab wrote no garden.csv"

# the browser edition, when built, is installed whole
if [[ -f $build/web/index.html ]]; then
  for file in "$build"/web/*; do
    cmp -s "$file" "$prefix/share/genota/web/$(basename "$file")" || fail "share/genota/web/$(basename "$file") is not the built one"
  done
fi

# every library the site carries with its licence is named in the copyright file
for licence in "$prefix"/share/genota/web/*-LICENSE.txt; do
  [[ -e $licence ]] || continue
  library=$(basename "$licence" -LICENSE.txt)
  grep -q "^Files: .*/$library\." "$prefix/share/doc/genota/copyright" ||
    fail "the copyright file has no Files: stanza for $library, whose licence the site carries"
done

# the Python module, when built, lies where Debian's interpreter looks under the prefix
if compgen -G "$build/python/genota*.so" >/dev/null; then
  found=$(/usr/bin/python3 -c "import site, sys; sys.path[:0] = site.getsitepackages(['$prefix']); import genota; print(genota.__file__)" 2>&1)
  [[ $found == "$prefix"/* ]] || fail "the installed Python module is not found under the prefix: $found"
fi

# the desktop entry opens the installed program with the installed icon
desktop=$prefix/share/applications/genota.desktop
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
  [[ -z $report ]] || fail "desktop-file-validate has remarks: $report"
else
  fail "desktop-file-validate is missing (desktop-file-utils)"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == genota9 && -x $prefix/bin/$(entry Exec) ]] || fail "Exec is not the installed genota9"
[[ $(entry Terminal) == false ]] || fail "the entry asks for a terminal; genota9 opens its own window"
[[ $(entry Icon) == genota ]] || fail "Icon is not the installed genota icon"

# the icons: a 64 x 64 PNG (the IHDR's width and height) and a well-formed SVG
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/64x64/apps/genota.png" | tr -d ' \n')
[[ $size == 0000004000000040 ]] || fail "the PNG icon is not 64 x 64 ($size)"
if command -v xmllint >/dev/null; then
  xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/genota.svg" || fail "the SVG icon is not well-formed"
fi

# the manual pages render without a warning, carry the version and their name
for page in man6/genota9.6.gz man1/genota-lab.1.gz; do
  name=$(basename "$page" | cut -d. -f1)
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 >"$work/page.txt")
  [[ -z $warnings ]] || fail "$page renders with warnings: $warnings"
  grep -q "^NAME" "$work/page.txt" || fail "$page has no NAME section"
  grep -q "^       $name - " "$work/page.txt" || fail "$page does not name $name"
  grep -q "genota $version" "$work/page.txt" || fail "$page does not carry version $version"
  ! zgrep -q "@[A-Z_]*@" "$prefix/share/man/$page" || fail "$page has an unreplaced placeholder"
done
# bash-completion finds the completion beside the installed program
loader=/usr/share/bash-completion/bash_completion
if [[ -f $loader ]]; then
  found=$(PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share" bash -c \
    'source "$1" 2>/dev/null; __load_completion genota-lab; complete -p genota-lab' loader "$loader" 2>&1)
  [[ $found == *"-F _genota_lab genota-lab"* ]] || fail "bash-completion does not load the completion: $found"
else
  echo "bash-completion is not installed: its loading of the completion is not checked"
fi

# genota9's options: the same in its --help and in its page's OPTIONS
helpOptions=$("$prefix/bin/genota9" --help | awk '/^ +--?[a-z]/ { print $1 }' | sort)
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man6/genota9.6.gz" 2>/dev/null >"$work/genota9.txt"
pageOptions=$(awk '/^OPTIONS/ { on = 1; next } /^[A-Z]/ { on = 0 } on && /^       --?[a-z]/ { print $1 }' "$work/genota9.txt" | sort)
[[ -n $helpOptions && $helpOptions == "$pageOptions" ]] ||
  fail "genota9 --help names options $(echo $helpOptions), its page $(echo $pageOptions)"

[[ $(zcat "$prefix/share/doc/genota/changelog.gz" | head -1) == "genota ($version) "* ]] ||
  fail "the changelog's first entry is not version $version"

exit $((failures > 0))
