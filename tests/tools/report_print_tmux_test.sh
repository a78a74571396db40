#!/usr/bin/env bash
# Printing from the terminal preview of kavrelin report (a detached tmux
# session) through a private CUPS server with PDF queues: the member sheet
# printed as an operator does it (the queue proposed, pages 1-1, 2 copies)
# comes out of the queue with its pages and copies, what lp handed the
# server holds the words of the preview's page, and the queue's answer is on
# the status line and in the log with the screen intact; a stopped queue is
# named as such, in the log too, and the preview stays usable. Then
# kavrelin report --print, with no preview: the copies asked for, and a
# queue that does not exist named with lp's answer and exit code 4.
#   report_print_tmux_test.sh KAVRELIN LIBRARY WORK_FOLDER
set -euo pipefail
support=$(cd "$(dirname "$0")/../support" && pwd)
. "$support/cups_server.sh"
. "$support/tmux.sh"
. "$support/store_data_source.sh"
kavrelin=$1
library=$2
cups_begin "$3/cups"
tmux_begin "$3/tmux"
work=$tmux_work
trap 'tm kill-server >/dev/null 2>&1 || true; cups_end' EXIT
tmux_logs="$work/kavrelin.log"

cups_add_queue KavrelinPDF
cups_add_queue KavrelinStopped
lpadmin -d KavrelinPDF
cupsdisable KavrelinStopped

store_data_source "$kavrelin" "$work" KavrelinPrintTmux
export KAVRELIN_SETTINGS="$work/settings"
"$kavrelin" config --log-file "$work/kavrelin.log" >/dev/null
# The page text of the same report, to compare with what was printed.
echo '{}' >answers.json
"$kavrelin" report --member 1001 --sql 1 --item 1 --answers answers.json --out "$work/page.txt" \
  --library "$library" 2>/dev/null

tmux_start 120 40 "ASAN_OPTIONS=detect_leaks=0 CUPS_SERVER=$CUPS_SERVER \
'$kavrelin' report --member 1001 --sql 1 --item 1 --library '$library'; \
echo \"exit \$?\" >result.txt"
wait_for "Print Preview" 200

keys p
wait_for "Print to printer (empty: the default): KavrelinPDF"
keys Enter
wait_for "Pages (e.g. 1-2,4; empty: all 1):"
keys -l "1-1"
keys Enter
wait_for "Copies: 1"
keys -l "2"
keys Enter
wait_for "Sent to KavrelinPDF: request id is KavrelinPDF-"
# The answer is on the status line only: the title is still the first line,
# and no other line holds it.
[ "$(screen | head -1 | grep -c "Print Preview")" = 1 ] || fail "the screen scrolled"
[ "$(screen | grep -c "request id")" = 1 ] || fail "lp wrote over the screen"
wait_for_line "$work/kavrelin.log" ".*print of \"Üye Bilgi Formu - 1001\": Sent to KavrelinPDF: request id is KavrelinPDF-" 50

keys p
wait_for "Print to printer"
keys C-u
keys -l "KavrelinStopped"
keys Enter
keys Enter
keys Enter
wait_for "the printer KavrelinStopped is stopped"
wait_for_line "$work/kavrelin.log" ".*Sent to KavrelinStopped: .*the printer KavrelinStopped is stopped" 50
keys "/"                  # still usable
wait_for "Find:"
keys Escape
keys q
wait_for_line result.txt exit 100
[ "$(cat result.txt)" = "exit 0" ] || fail "kavrelin report ended with: $(cat result.txt)"

cups_wait_idle KavrelinPDF
mapfile -t outputs < <(cups_output_files)
[ "${#outputs[@]}" = 1 ] || fail "expected one printed file, found: ${outputs[*]}"
pages=$(pdfinfo "${outputs[0]}" | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || fail "expected 1 page in 2 copies, the queue made $pages page(s)"
words() { tr -s '[:space:]' '\n' | sed '/^$/d' | LC_ALL=C sort; }
job=$(cups_job_files | head -1)
diff <(pdftotext -enc UTF-8 "$job" - | words) <(words <"$work/page.txt") >&2 ||
  fail "what lp handed the server differs from the preview's page (< printed, > page)"

# kavrelin report --print: no preview, the queue's answer on stderr.
"$kavrelin" report --member 1001 --sql 1 --item 1 --print --printer KavrelinPDF --copies 3 \
  --library "$library" >print.out 2>print.err || fail "report --print failed: $(cat print.err)"
grep -q "^kavrelin report: member 1001, item 1: sent to KavrelinPDF: request id is KavrelinPDF-" print.err ||
  fail "report --print said: $(cat print.err)"
cups_wait_idle KavrelinPDF
mapfile -t outputs < <(cups_output_files)
[ "${#outputs[@]}" = 2 ] || fail "expected a second printed file, found: ${outputs[*]}"
pages=$(pdfinfo "${outputs[1]}" | awk '/^Pages:/ {print $2}')
[ "$pages" = 3 ] || fail "expected 1 page in 3 copies, the queue made $pages page(s)"
status=0
"$kavrelin" report --member 1001 --sql 1 --item 1 --print --printer KavrelinMissing \
  --library "$library" >print.out 2>print.err || status=$?
[ "$status" = 4 ] || fail "a missing queue ended with $status: $(cat print.err)"
grep -q "not printed on KavrelinMissing: lp: " print.err || fail "report --print said: $(cat print.err)"
echo "printing from the terminal preview and report --print: OK"
