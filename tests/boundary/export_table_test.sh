#!/usr/bin/env bash
# Reads Kavrelin.dll as a linker or loader sees it, through binutils'
# objdump: the export table holds exactly the nine names with the ordinals
# 1 to 9, none a forwarder, and the library imports only DLLs that every
# Windows system has, so the C++ runtime and the thread library must be
# linked in.
#   export_table_test.sh KAVRELIN_DLL OBJDUMP
set -uo pipefail
dll=$1
objdump=$2
headers=$("$objdump" -p "$dll") || { echo "FAIL: $objdump cannot read $dll"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The table of names as the binary interface fixes it: ordinal name.
expected="1 DllUnregisterServer
2 DllRegisterServer
3 DllCanUnloadNow
4 DllGetClassObject
5 Hazirla
6 Kapat
7 raporla
8 Connectrpr
9 Topla"

# The export directory's fields, each on a line of its own.
exports=$(sed -n '/^The Export Tables/,/^Table Addresses/p' <<<"$headers")
grep -q '^Name[[:space:]].* Kavrelin\.dll$' <<<"$exports" || fail "the export table does not name Kavrelin.dll"
grep -q '^Ordinal Base[[:space:]]*1$' <<<"$exports" || fail "the ordinal base is not 1"
grep -q 'Export Address Table[[:space:]]*0*9$' <<<"$exports" || fail "the export address table does not hold 9 functions"
# objdump lists each name with its index from the ordinal base.
named=$(sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] \([A-Za-z_][A-Za-z0-9_]*\)$/\1 \2/p' \
  <<<"$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers")" |
  while read -r index name; do echo "$((index + 1)) $name"; done | sort -n)
if [ "$named" != "$expected" ]; then
  fail "the named exports differ from the nine (ordinal name):"
  diff <(echo "$expected") <(echo "$named") | sed 's/^/  /'
fi
addresses=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$headers" | grep -c 'Export RVA')
[ "$addresses" = 9 ] || fail "$addresses of the 9 functions have an address of their own (a gap or a forwarder)"
if grep -q 'Forwarder RVA' <<<"$headers"; then fail "an export is a forwarder"; fi

system="kernel32.dll msvcrt.dll user32.dll gdi32.dll advapi32.dll odbc32.dll comdlg32.dll crypt32.dll
comctl32.dll shell32.dll ole32.dll oleaut32.dll winspool.drv shlwapi.dll uxtheme.dll gdiplus.dll"
imported=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$imported" ] || fail "no imported DLL read"
for library in $imported; do
  lower=${library,,}
  grep -qw -- "$lower" <<<"$system" || fail "$library is not a system DLL"
done

[ "$failures" -eq 0 ] && echo "ok: nine exports, ordinals 1 to 9, system imports only ($(echo $imported))"
[ "$failures" -eq 0 ]
