#!/usr/bin/env bash
# kavrelin template preview at a real terminal (a detached tmux session): the
# pages are shown in the terminal preview, which q closes, and the command
# ends with 0.
#   template_preview_tmux_test.sh KAVRELIN WORK_FOLDER
set -euo pipefail
kavrelin=$1
work=$2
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
[KavrelinPreviewTmux]
Driver=SQLite3
Database=$work/store/rapor.db
StepAPI=1
INI
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"ServerName"="KavrelinPreviewTmux"\r\n' >registry.reg
"$kavrelin" template export "$work/store" 5 "$work/liste.json" >/dev/null

tm new-session -d -x 120 -y 40 "TERM=screen-256color ODBCSYSINI='$work' ODBCINI='$work/odbc.ini' \
KAVRELIN_REGISTRY='$work/registry.reg' KAVRELIN_SETTINGS=/nonexistent ASAN_OPTIONS=detect_leaks=0 \
'$kavrelin' template preview '$work/liste.json' --member 1001 --item 5 2>preview.err; \
echo \"exit \$?\" >result.txt; sleep 30"

shown=0
for _ in $(seq 200); do
  grep -q '^exit' result.txt 2>/dev/null && break
  if tm capture-pane -p | grep -q "Karadeniz Tekstil"; then
    shown=1
    tm send-keys q
    for _ in $(seq 50); do
      grep -q '^exit' result.txt 2>/dev/null && break
      sleep 0.1
    done
  else
    sleep 0.1
  fi
done
[ "$shown" = 1 ] || fail "the pages were never shown in the terminal: $(cat preview.err 2>/dev/null)"
[ "$(cat result.txt 2>/dev/null)" = "exit 0" ] ||
  fail "template preview ended with: $(cat result.txt 2>/dev/null); $(cat preview.err 2>/dev/null)"
echo "template preview at a terminal: OK"
