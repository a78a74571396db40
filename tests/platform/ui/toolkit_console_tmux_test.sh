#!/usr/bin/env bash
# Drives the console toolkit once end to end in a detached tmux session:
# typing and line editing, Tab, Enter in an edit, a message box, Esc as the
# close box, list selection with Space and whole list items, and the
# preview's columns, paging, search with next and previous, and PDF saving.
#   toolkit_console_tmux_test.sh PROGRAM WORK_FOLDER
set -euo pipefail
program=$1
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

# Waits until the screen shows the text.
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

keys() { tm send-keys "$@"; sleep 0.15; }

tm new-session -d -x 100 -y 30 "TERM=screen-256color '$program' result.txt; sleep 30"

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

for _ in $(seq 100); do
  grep -q '^done$' result.txt 2>/dev/null && break
  sleep 0.1
done
expected=$'form1 Cancel\nedit1 İzmir\nedit3 Şube\nadres Ok\nclause  and adres.adresno in (7,15 )\r\n\ndone'
actual=$(cat result.txt 2>/dev/null || true)
[ "$actual" = "$expected" ] || fail "result was: $actual"
head -c 5 uye-formu.pdf | grep -q '%PDF-' || fail "no PDF saved"
echo "console toolkit: OK"
