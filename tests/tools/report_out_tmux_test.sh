#!/usr/bin/env bash
# kavrelin report at a real terminal (a detached tmux session): the dialogs
# and the preview are shown in the terminal, and --out is written all the
# same. Each dialog and the preview are closed with Esc.
#   report_out_tmux_test.sh KAVRELIN LIBRARY WORK_FOLDER
set -euo pipefail
kavrelin=$1
library=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export LC_ALL=C.UTF-8 LANG=C.UTF-8
socket="$work/tmux.sock"
tm() { tmux -S "$socket" "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p >&2 || true
  exit 1
}

"$kavrelin" store init "$work/store" >/dev/null
cat >odbcinst.ini <<INI
[SQLite3]
Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so
INI
cat >odbc.ini <<INI
[KavrelinTmux]
Driver=SQLite3
Database=$work/store/rapor.db
StepAPI=1
INI
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"ServerName"="KavrelinTmux"\r\n' >registry.reg

tm new-session -d -x 120 -y 40 "TERM=screen-256color ODBCSYSINI='$work' ODBCINI='$work/odbc.ini' \
KAVRELIN_REGISTRY='$work/registry.reg' KAVRELIN_SETTINGS=/nonexistent ASAN_OPTIONS=detect_leaks=0 \
'$kavrelin' report --member 1001 --sql 1 --item 1 --out '$work/sheet.txt' --library '$library'; \
echo \"exit \$?\" >result.txt; sleep 30"

# Each window is closed once it is on the screen, and the next is awaited.
shown=0
for _ in $(seq 200); do
  grep -q '^exit' result.txt 2>/dev/null && break
  screen=$(tm capture-pane -p)
  key=""
  if grep -q "Print Preview" <<<"$screen"; then
    shown=1
    key=q
  elif grep -q "─" <<<"$screen"; then
    key=Escape
  fi
  if [ -n "$key" ]; then
    tm send-keys "$key"
    for _ in $(seq 50); do
      [ "$(tm capture-pane -p)" != "$screen" ] && break
      sleep 0.1
    done
  else
    sleep 0.1
  fi
done
[ "$(cat result.txt 2>/dev/null)" = "exit 0" ] || fail "the report command ended with: $(cat result.txt 2>/dev/null)"
[ "$shown" = 1 ] || fail "the preview was never shown in the terminal"
grep -q "Yetkililer" sheet.txt || fail "--out was not written: $(cat sheet.txt 2>/dev/null)"
echo "report --out at a terminal: OK"
