#!/usr/bin/env bash
# THIRD-PARTY-NOTICES.txt names every library the linker put into the
# shipped binaries (scripts/notices check over their link maps), and the
# check does fail when the notices lack one: the same maps against a copy
# of the notices without the GCC runtime's section must be refused.
#   notices_test.sh PYTHON ROOT MAP...
set -euo pipefail
python=$1 root=$2
shift 2
"$python" "$root/scripts/notices" check "$root/THIRD-PARTY-NOTICES.txt" "$@"
echo "ok: every linked library is named"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -v "GCC runtime libraries" "$root/THIRD-PARTY-NOTICES.txt" >"$work/notices.txt"
if out=$("$python" "$root/scripts/notices" check "$work/notices.txt" "$@"); then
  echo "FAIL: notices without the GCC runtime passed"
  exit 1
fi
grep -q "does not name GCC runtime libraries" <<<"$out" || { echo "FAIL: $out"; exit 1; }
echo "ok: a library the notices do not name is refused"
