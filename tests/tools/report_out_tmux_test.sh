#!/usr/bin/env bash
# kavrelin report at a real terminal (a detached tmux session): the dialogs
# and the preview are shown in the terminal, and --out is written all the
# same. Each dialog and the preview are closed with Esc.
#   report_out_tmux_test.sh KAVRELIN LIBRARY WORK_FOLDER
set -euo pipefail
support=$(cd "$(dirname "$0")/../support" && pwd)
. "$support/tmux.sh"
. "$support/store_data_source.sh"
kavrelin=$1
library=$2
tmux_begin "$3"
work=$tmux_work

store_data_source "$kavrelin" "$work" KavrelinTmux
tmux_start 120 40 "KAVRELIN_SETTINGS=/nonexistent ASAN_OPTIONS=detect_leaks=0 \
'$kavrelin' report --member 1001 --sql 1 --item 1 --out '$work/sheet.txt' --library '$library'; \
echo \"exit \$?\" >result.txt"

# Each window is closed once it is on the screen, and the next is awaited.
shown=0
for _ in $(seq 200); do
  grep -q '^exit' result.txt 2>/dev/null && break
  now=$(screen)
  key=""
  if grep -q "Print Preview" <<<"$now"; then
    shown=1
    key=q
  elif grep -q "─" <<<"$now"; then
    key=Escape
  fi
  if [ -n "$key" ]; then
    tm send-keys "$key"
    wait_for_change "$now"
  else
    sleep 0.1
  fi
done
[ "$(cat result.txt 2>/dev/null)" = "exit 0" ] || fail "the report command ended with: $(cat result.txt 2>/dev/null)"
[ "$shown" = 1 ] || fail "the preview was never shown in the terminal"
grep -q "Yetkililer" sheet.txt || fail "--out was not written: $(cat sheet.txt 2>/dev/null)"
echo "report --out at a terminal: OK"
