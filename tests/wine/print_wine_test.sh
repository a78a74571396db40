#!/usr/bin/env bash
# Printing from the real Windows preview under Wine through a private CUPS
# server (tests/support/cups_server.sh): each case of e2e_print_test runs on
# its own, and what the queues made is read back here. The member sheet
# printed on the printer chosen in the dialog, pages 1-1 in 2 copies, comes
# out as two A4 portrait pages holding the preview's words, in a job named
# after the report and the member; a cancelled dialog spools nothing; 5 pt
# text on a landscape page (Ctrl+P, the default printer) is on the printed
# landscape page; a queue that refuses jobs spools nothing.
#   print_wine_test.sh E2E_PRINT_TEST.EXE WORK_FOLDER
set -euo pipefail
support=$(cd "$(dirname "$0")/../support" && pwd)
. "$support/cups_server.sh"
program=$1
cups_begin "$2/cups"
results="$2/results"
rm -rf "$results"
mkdir -p "$results"
export KAVRELIN_PRINT_RESULTS=$results

for queue in KavrelinDefault KavrelinPDF KavrelinRefusing; do cups_add_queue "$queue" 2>/dev/null; done
lpadmin -d KavrelinDefault
cupsreject KavrelinRefusing

fail() {
  echo "FAIL: $*" >&2
  echo "--- queues ---" >&2
  lpstat -W all -o >&2 || true
  cat "$cups_files/log/error_log" >&2 2>/dev/null || true
  exit 1
}
run_case() {
  wine "$program" --gtest_filter="WinePrintTest.$1" || fail "the case $1 failed"
}
job_count() { cups_job_files | wc -l; }
words() { tr -s '[:space:]' '\n' | sed '/^$/d' | LC_ALL=C sort; }
# The words of what a queue printed, which Wine's PostScript keeps as text.
printed_words() { pdftotext -enc UTF-8 "$1" - | words; }
# The sheet as it comes out: its size, and "landscape" when the page is
# turned (a landscape page on A4 comes out as A4 turned a quarter).
sheet_of() {
  local size rotation
  size=$(pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1x\2/p')
  rotation=$(pdfinfo "$1" | awk '/^Page rot:/ {print $3}')
  case "$size/$rotation" in
    595x842/0 | 595x842/180 | 842x595/90 | 842x595/270) echo "A4 portrait" ;;
    595x842/90 | 595x842/270 | 842x595/0 | 842x595/180) echo "A4 landscape" ;;
    *) echo "$size turned $rotation" ;;
  esac
}
# The one file a queue made for job N.
output_of_job() {
  local found
  found=$(cups_output_files | grep -- "-job_$1\.pdf$" || true)
  [ "$(grep -c . <<<"$found")" = 1 ] || fail "job $1 made no file, or several: $found"
  echo "$found"
}

run_case TheMemberSheetPrintsPageOneInTwoCopiesOnTheChosenPrinter
cups_wait_idle KavrelinPDF
[ "$(lpstat -W completed -o KavrelinDefault)" = "" ] || fail "the proposed printer printed too"
sheet=$(output_of_job 1)
grep -q "Bilgi_Formu_-_1001" <<<"$sheet" || fail "the job is not named after the report and member: $sheet"
[ "$(pdfinfo "$sheet" | awk '/^Pages:/ {print $2}')" = 2 ] || fail "not 1 page in 2 copies: $(pdfinfo "$sheet")"
[ "$(sheet_of "$sheet")" = "A4 portrait" ] || fail "not A4 portrait: $(sheet_of "$sheet")"
# Both copies hold the page's words.
diff <(printed_words "$sheet") <(cat "$results/sheet.txt" "$results/sheet.txt" | words) >&2 ||
  fail "the printed words differ from the preview's page, twice (< printed, > page)"

before=$(job_count)
run_case ACancelledDialogPrintsNothing
[ "$(job_count)" = "$before" ] || fail "a cancelled dialog spooled a job"

run_case SmallTextOnALandscapePagePrintsWithCtrlP
cups_wait_idle KavrelinDefault
small=$(output_of_job 2)
[ "$(sheet_of "$small")" = "A4 landscape" ] || fail "not A4 landscape: $(sheet_of "$small")"
diff <(printed_words "$small") <(words <"$results/small-landscape.txt") >&2 ||
  fail "the printed words differ from the landscape page (< printed, > page); 5 pt text lost?"

before=$(job_count)
run_case AQueueThatRefusesTheJobIsShownAndLoggedAndThePreviewStays
[ "$(job_count)" = "$before" ] || fail "the refusing queue spooled a job"
echo "printing from the Windows preview: OK"
