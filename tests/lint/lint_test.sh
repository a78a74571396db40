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

# docs/architecture.md and the tree disagree: each case changes one side in
# a copy (a function run in it) and the layer check must name what no
# longer holds.
drop_render_arrow() {
  python3 - <<'PY'
import re
path = "docs/architecture.md"
text = open(path).read()
text = re.sub(r"^(\| `platform/render` \|.*\| )`platform/sys` \|$", r"\1nothing of ours |", text,
              flags=re.M)
open(path, "w").write(text)
PY
}
rename_where_function() { sed -i 's/^void WritePdf(/void WritePdfFile(/' platform/render/pdf_file.cpp; }
move_named_file() { git mv tools/host/render_batch.h tools/host/batch_plan.h; }
add_unnamed_folder() { mkdir tools/extra && git mv tools/commands.cpp tools/extra/commands.cpp; }
remove_named_folder() { git rm -rqf tools/designer; }
# case | function | what the finding says
disagreements=(
  "a layer loses an arrow in the document|drop_render_arrow|platform/render -> platform/sys is not allowed"
  "a function of the where-it-happens table is renamed|rename_where_function|\`WritePdf\` is not in \`platform/render/pdf_file.cpp\`"
  "a file the document names is moved|move_named_file|names \`tools/host/render_batch.h\`, which is not in the tree"
  "a folder the document does not name|add_unnamed_folder|folder 'tools/extra' is not in the layer table"
  "the document names a folder that is gone|remove_named_folder|the layer table names 'tools/designer', which holds no file"
)
for entry in "${disagreements[@]}"; do
  IFS='|' read -r name change expected <<<"$entry"
  index=$((index + 1))
  copy="$work/case$index"
  make_copy "$copy"
  (cd "$copy" && "$change")
  if out=$("$copy/scripts/lint" layers 2>&1); then
    echo "FAIL: $name: scripts/lint layers passed"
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

[ "$failures" -eq 0 ]
