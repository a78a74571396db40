#!/usr/bin/env bash
# THIRD-PARTY-NOTICES.txt names every library the linker put into the
# shipped binaries and every library whose headers their code compiled in
# (scripts/notices check over the link maps and ninja's header deps), and
# the check does fail when the notices lack one: against copies of the
# notices without the GCC runtime's section (a linked library) and without
# nlohmann/json's (a header-only one) it must refuse.
#   notices_test.sh PYTHON ROOT BUILD_DIR MAP...
set -euo pipefail
python=$1 root=$2 build=$3
shift 3
notices="$root/THIRD-PARTY-NOTICES.txt"
"$python" "$root/scripts/notices" check "$notices" "$@" --headers "$build"
echo "ok: every linked and compiled-in library is named"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for component in "GCC runtime libraries" "nlohmann/json"; do
  grep -vF "$component" "$notices" >"$work/notices.txt"
  if out=$("$python" "$root/scripts/notices" check "$work/notices.txt" "$@" --headers "$build"); then
    echo "FAIL: notices without $component passed"
    exit 1
  fi
  grep -qF "do not name $component" <<<"$out" || { echo "FAIL: $out"; exit 1; }
  echo "ok: notices without $component are refused"
done
