#!/usr/bin/env bash
# scripts/lint must fail on a slip: each case below plants one in a
# temporary copy of the tracked tree (never in the tree itself) and checks
# that the named lint stage fails and names the file. The untouched copy
# must pass first, so a failure is the slip's and not the copy's.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_copy() {
  local copy=$1
  mkdir -p "$copy"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$copy"
  git -C "$copy" init -q
  git -C "$copy" add -A
}

# case | stage | file | line added at the end of the file | what the finding says
cases=(
  "include pointing up|layers|platform/sys/utf8.cpp|#include \"platform/report/report.h\"|platform/sys -> platform/report"
  "include sideways|layers|elledll/form1.cpp|#include \"adresSecDLL/adres_sec.h\"|elledll -> adresSecDLL"
  "engine reaching the data layer|layers|platform/report/report.cpp|#include \"platform/oracle/oracle_session.h\"|platform/report -> platform/oracle"
  "product using a test fixture|layers|dmmaindll/config.cpp|#include \"tests/support/sqlite_store.h\"|dmmaindll -> tests"
  "include by a relative path|layers|platform/ui/form.cpp|#include \"../render/page.h\"|must be named from the root"
  "ASCII case written out|layers|platform/render/page.cpp|char Lower(char c) { return c - 'A' + 'a'; }|use platform/sys/ascii_case.h"
  "misformatted line|format|platform/sys/utf8.cpp|int  kavrelin_lint_probe( ){return 1;}|platform/sys/utf8.cpp"
)

failures=0
clean="$work/clean"
make_copy "$clean"
if ! out=$("$clean/scripts/lint" format layers 2>&1); then
  echo "FAIL: the untouched copy does not pass lint"
  echo "$out"
  exit 1
fi
echo "ok: the untouched copy passes"

index=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name stage file line expected <<<"$entry"
  index=$((index + 1))
  copy="$work/case$index"
  make_copy "$copy"
  printf '%s\n' "$line" >>"$copy/$file"
  if out=$("$copy/scripts/lint" "$stage" 2>&1); then
    echo "FAIL: $name: scripts/lint $stage passed"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: $name: the finding does not say '$expected':"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
  rm -rf "$copy"
done

# A platform file named by the other suffix.
copy="$work/suffix"
make_copy "$copy"
cp "$copy/platform/sys/secret_posix.cpp" "$copy/platform/sys/secret_linux.cpp"
git -C "$copy" add platform/sys/secret_linux.cpp
if out=$("$copy/scripts/lint" layers 2>&1) || ! grep -qF "secret_linux.cpp" <<<"$out"; then
  echo "FAIL: a _linux file name: scripts/lint layers did not name it"
  failures=$((failures + 1))
else
  echo "ok: a _linux file name"
fi

[ "$failures" -eq 0 ]
