#!/usr/bin/env bash
# The build scripts make warnings errors under CI=true and otherwise leave a
# build folder's setting as it is: scripts/test builds before it tests, and a
# folder set up for CI stays so when a person then runs it. cmake, ctest and
# the package check are stand-ins here that note how they were called.
#
#   warnings_setting_test.sh REPOSITORY
set -euo pipefail
repository=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repository/scripts" "$work/bin"
cp "$repository/scripts/build" "$repository/scripts/test" "$repository/scripts/sanitize" "$work/repository/scripts/"
printf '#!/bin/sh\n' >"$work/repository/scripts/install-deps"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

failures=0
# script, CI's value ('-' for none), what its configuring call must hold, and what it must not
while read -r script ci holds lacks; do
  : >"$work/calls"
  if [[ $ci == - ]]; then
    env -u CI PATH="$work/bin:$PATH" CXX=g++ bash "$work/repository/scripts/$script" >/dev/null
  else
    env CI="$ci" PATH="$work/bin:$PATH" CXX=g++ bash "$work/repository/scripts/$script" >/dev/null
  fi
  configure=$(grep -m 1 '^cmake -S' "$work/calls" || true)
  if [[ -z $configure ]] || { [[ $holds != - ]] && [[ $configure != *"$holds"* ]]; } \
     || [[ $configure == *"$lacks"* ]]; then
    echo "FAILED: $script with CI=$ci configured as: ${configure:-nothing}" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
build    -     -                   GENOTA_WERROR
build    false -                   GENOTA_WERROR
build    true  -DGENOTA_WERROR=ON  GENOTA_WERROR=OFF
test     -     -                   GENOTA_WERROR
test     true  -DGENOTA_WERROR=ON  GENOTA_WERROR=OFF
sanitize -     -                   GENOTA_WERROR
sanitize true  -DGENOTA_WERROR=ON  GENOTA_WERROR=OFF
CASES
[[ $failures -eq 0 ]] && echo "warnings setting: every case passed"
exit $((failures > 0))
