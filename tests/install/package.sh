#!/usr/bin/env bash
# Builds the Debian package from the build and inspects it: its name, its
# control fields, the dependencies dpkg-shlibdeps found, its files, and
# lintian's verdict. Skipped (77) where the Debian tools are missing.
#   package.sh BUILD-DIR VERSION [HARDENED]
# HARDENED is 1 when the build has the hardening flags, whose absence
# lintian then must not report.
set -uo pipefail
build=$1
version=$2
hardened=${3:-0}
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing; the package cannot be built or checked here"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
  exit 1
fi
deb=$work/genota_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
  fail "no $(basename "$deb"); cpack made: $(cd "$work" && ls ./*.deb 2>/dev/null)"
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == genota ]] || fail "Package is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version is $(field Version), not $version"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "Maintainer or Description is empty"
# the libraries the programs link, as dpkg-shlibdeps names them
depends=$(field Depends)
for library in libc6 libstdc++6 zlib1g libsdl2-2.0-0; do
  [[ $depends == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done
# the pictures are written by the programs' own PNG writer
[[ $depends != *libpng* ]] || fail "Depends names libpng, which no program links: $depends"

dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/genota9 ./usr/bin/genota-lab ./usr/share/man/man6/genota9.6.gz \
  ./usr/share/man/man1/genota-lab.1.gz ./usr/share/doc/genota/copyright ./usr/share/doc/genota/changelog.gz \
  ./usr/share/applications/genota.desktop ./usr/share/icons/hicolor/64x64/apps/genota.png \
  ./usr/share/icons/hicolor/scalable/apps/genota.svg ./usr/share/bash-completion/completions/genota-lab \
  ./usr/share/doc/genota/examples/default.gnt; do
  grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
# every file is root's, and nothing lies outside /usr
awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 } END { exit bad }' "$work/contents" >&2 ||
  failures=$((failures + 1))
awk '$6 !~ /^\.\/(usr\/.*)?$/ { print "FAIL: outside /usr: " $6; bad = 1 } END { exit bad }' "$work/contents" >&2 ||
  failures=$((failures + 1))

# the Python module, when built, is carried where Debian's interpreter finds it
if compgen -G "$build/python/genota*.so" >/dev/null; then
  dpkg-deb -x "$deb" "$work/root"
  found=$(/usr/bin/python3 -c "import site, sys; sys.path[:0] = site.getsitepackages(['$work/root/usr']); import genota; print(genota.__file__)" 2>&1)
  [[ $found == "$work/root/usr/lib/python3/dist-packages/"* ]] || fail "the package's Python module is not found: $found"
  [[ $depends == *python3-numpy* ]] || fail "Depends lacks the Python the module needs: $depends"
  # genota.sweep's DataFrame
  [[ $(field Recommends) == *python3-pandas* ]] || fail "Recommends lacks python3-pandas: $(field Recommends)"
fi

# installed and removed again by dpkg in a scratch root (whose database knows
# no other package, hence --force-depends): the programs run, and removing
# leaves nothing but dpkg's own records
root=$work/scratch-root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" && touch "$root/var/lib/dpkg/status"
dpkgIn() { dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless "$@" >>"$work/dpkg.log" 2>&1; }
if dpkgIn -i "$deb"; then
  [[ $("$root/usr/bin/genota-lab" --version) == "genota-lab $version" ]] || fail "the installed genota-lab does not run"
  [[ $("$root/usr/bin/genota9" --version) == "genota9 $version" ]] || fail "the installed genota9 does not run"
  dpkgIn -r genota || fail "dpkg -r genota failed: $(tail -3 "$work/dpkg.log")"
  left=$(cd "$root" && find . -mindepth 1 ! -path './var/lib/dpkg*' ! -path './var/lib' ! -path './var')
  [[ -z $left ]] || fail "removing the package leaves: $left"
else
  fail "dpkg -i failed: $(tail -3 "$work/dpkg.log")"
fi

# lintian's errors fail the test, and in a hardened build so does any
# hardening tag, pedantic and informational ones included; its warnings are
# shown
if ! lintian --fail-on error --display-info --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian reports errors"
fi
grep -E '^[EW]: ' "$work/lintian.log" >&2
if [[ $hardened == 1 ]] && grep -E '^[EWIP]: [^ ]+ hardening-' "$work/lintian.log" >&2; then
  fail "lintian finds the programs not hardened"
fi

exit $((failures > 0))
