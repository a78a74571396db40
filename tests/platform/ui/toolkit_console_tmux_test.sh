#!/usr/bin/env bash
# Drives the console toolkit once end to end in a detached tmux session:
# typing and line editing, Tab, Enter in an edit, a message box, Esc as the
# close box, list selection with Space and whole list items, and the
# preview's columns, paging, search with next and previous, and PDF saving.
#   toolkit_console_tmux_test.sh PROGRAM WORK_FOLDER
set -euo pipefail
. "$(cd "$(dirname "$0")/../../support" && pwd)/tmux.sh"
program=$1
tmux_begin "$2"

tmux_start 100 30 "'$program' result.txt"

wait_for "Elle Girilen Alanlar"
wait_for "Unvanı"
keys -l "zmirX"
keys Home                 # the caret keys edit in place
keys -l "İ"
keys End
keys BSpace               # -> İzmir
keys Tab
keys -l "yanlış"
keys C-u                  # clears the edit
keys -l "Şubeler"
keys Left
keys Left
keys Left
keys DC
keys DC
keys DC                   # -> Şube
keys Enter                # Enter in an edit is "Tamam": its error is shown
wait_for "Not logged on"
keys Enter                # the message box waits for a key
wait_for "< Tamam >"
keys Escape               # the close box

wait_for "Adres Seç"
wait_for "40 Göztepe Mahallesi Bağdat Caddesi  No 12 Kat 3  Depo"  # shown whole
keys Tab                  # chk_all -> the list
keys Space                # item 0
keys Down
keys Down
keys Space                # item 2
keys Tab                  # -> Tamam
keys Enter

wait_for "Print Preview"
wait_for "Birinci sayfa"
wait_for "Işıl Çağlayan                 İzmir şubesi"  # the columns are kept
keys NPage
wait_for "İkinci sayfa"
keys "/"
wait_for "Find: <FindText>"
keys -l "ŞUBE"            # typing replaces the proposed text
wait_for "Find: ŞUBE"
keys Enter
wait_for "Match 1 of 2, Page 1 of 2"
keys "n"                  # the next match, on the next line
wait_for "Match 2 of 2, Page 1 of 2"
keys "n"                  # wraps around
wait_for "Match 1 of 2, Page 1 of 2"
keys "N"                  # and back
wait_for "Match 2 of 2, Page 1 of 2"
keys "s"
wait_for "Save PDF as: uye-formu.pdf"
keys Enter
wait_for "Saved uye-formu.pdf"
keys "q"

wait_for_line result.txt 'done$'
expected=$'form1 Cancel\nedit1 İzmir\nedit3 Şube\nadres Ok\nclause  and adres.adresno in (7,15 )\r\n\ndone'
actual=$(cat result.txt 2>/dev/null || true)
[ "$actual" = "$expected" ] || fail "result was: $actual"
head -c 5 uye-formu.pdf | grep -q '%PDF-' || fail "no PDF saved"
echo "console toolkit: OK"
