#!/usr/bin/env bash
# kavrelin template preview at a real terminal (a detached tmux session): the
# pages are shown in the terminal preview, which q closes, and the command
# ends with 0. Member 1003's list starts with a member without partners, so
# the first row's capital is empty: the later amounts keep their format.
#   template_preview_tmux_test.sh KAVRELIN WORK_FOLDER
set -euo pipefail
support=$(cd "$(dirname "$0")/../support" && pwd)
. "$support/tmux.sh"
. "$support/store_data_source.sh"
kavrelin=$1
tmux_begin "$2"
work=$tmux_work
tmux_logs=preview.err

store_data_source "$kavrelin" "$work" KavrelinPreviewTmux
"$kavrelin" template export "$work/store" 5 "$work/liste.json" >/dev/null

tmux_start 120 40 "KAVRELIN_SETTINGS=/nonexistent ASAN_OPTIONS=detect_leaks=0 \
'$kavrelin' template preview '$work/liste.json' --member 1003 --item 5 2>preview.err; \
echo \"exit \$?\" >result.txt"

wait_for "Anadolu Makine" 200
screen | grep "Anadolu Makine" | grep -q "2\.000\.000,00" ||
  fail "the amount of a column whose first value is empty lost its format"
keys q
wait_for_line result.txt exit 50
[ "$(cat result.txt)" = "exit 0" ] ||
  fail "template preview ended with: $(cat result.txt)"
echo "template preview at a terminal: OK"
