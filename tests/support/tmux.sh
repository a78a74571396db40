# Sourced (bash) by the tests that drive a program at a real terminal: a
# detached tmux session on a socket of the test's own, in a fresh work
# folder, and waits that fail with the screen shown.
#   . tests/support/tmux.sh
#   tmux_begin WORK_FOLDER        fresh folder, cd there, UTF-8, server killed at exit
#   tmux_start COLUMNS ROWS CMD   CMD in a terminal of that size (TERM=screen-256color);
#                                 the pane stays for 30 s after CMD ends, to be read
#   tm ARGS...                    tmux on the test's socket
#   screen                        the text on the screen now
#   fail MESSAGE                  "FAIL: MESSAGE", the screen and the files named in
#                                 $tmux_logs (the program's stderr, say), exit 1
#   wait_for TEXT [TENTHS]        until the screen shows TEXT (default 10 s), else fail
#   wait_for_change BEFORE        until the screen differs from BEFORE (at most 5 s)
#   wait_for_line FILE LINE [TENTHS]  until FILE has a line starting with LINE, else fail
#   keys KEYS...                  tmux send-keys, then a moment for the screen

tmux_begin() {
  tmux_work=$1
  rm -rf "$tmux_work"
  mkdir -p "$tmux_work"
  cd "$tmux_work"
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
  tmux_socket="$tmux_work/tmux.sock"
  trap 'tm kill-server >/dev/null 2>&1 || true' EXIT
}

tm() { tmux -S "$tmux_socket" "$@"; }

tmux_start() {
  tm new-session -d -x "$1" -y "$2" "TERM=screen-256color $3; sleep 30"
}

screen() { tm capture-pane -p; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  local log
  for log in ${tmux_logs:-}; do
    [ -f "$log" ] && { echo "--- $log ---" >&2; cat "$log" >&2; }
  done
  exit 1
}

wait_for() {
  local _
  for _ in $(seq "${2:-100}"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

wait_for_change() {
  local _
  for _ in $(seq 50); do
    [ "$(screen)" != "$1" ] && return 0
    sleep 0.1
  done
}

wait_for_line() {
  local _
  for _ in $(seq "${3:-100}"); do
    grep -q "^$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$1 never had a line '$2': $(cat "$1" 2>/dev/null)"
}

keys() {
  tm send-keys "$@"
  sleep 0.15
}
