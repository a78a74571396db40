#!/bin/sh
# The designer in a real browser: Debian's chromium driven by playwright-core
# (npm ci from the committed lock file; no browser is downloaded). Starts
# "kavrelin designer" on a demo store and runs designer_test.mjs against it.
#   designer_browser_test.sh KAVRELIN FOLDER [wine]
# With "wine", KAVRELIN is kavrelin.exe, run under Wine on the same store
# through a Windows data source; the browser is the Linux chromium.
set -eu
kavrelin=$1
folder=$2
mode=${3:-native}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "designer_browser_test: $*" >&2; exit 1; }
command -v node >/dev/null || fail "node is missing (scripts/setup tests)"
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || fail "chromium is missing (scripts/setup tests installs Debian's)"

# playwright-core from the lock file, once per build tree.
modules="$folder/../designer-node"
if [ ! -f "$modules/node_modules/playwright-core/package.json" ] ||
   ! cmp -s "$here/package-lock.json" "$modules/package-lock.json"; then
  rm -rf "$modules" && mkdir -p "$modules"
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null) || fail "npm ci failed"
fi

rm -rf "$folder"
mkdir -p "$folder"
. "$here/../../support/store_data_source.sh"
tool=$kavrelin
runner=
if [ "$mode" = wine ]; then
  tool=$4  # the native command makes the store and checks what was saved
  [ -x "$tool" ] || fail "the native build's kavrelin is missing at $tool (build native first)"
  runner=wine
fi
store_data_source "$tool" "$folder" DesignerCheck
umask 077
printf 'ReportUserName=Rapor\n' > "$folder/settings"
umask 022
export KAVRELIN_SETTINGS="$folder/settings"

# Every designer this script starts is ended when it ends, however it ends.
designer_pids=
stop() { for pid in $designer_pids; do kill "$pid" 2>/dev/null || true; done; }
trap stop EXIT
trap 'exit 1' INT TERM
# Starts a designer (in this shell, not a subshell, so its pid is kept), with
# the variables of $designer_env, and sets $address to the address it
# prints; it serves until stopped.
designer_env=
start_designer() {
  out="$folder/designer-$1.out"
  shift
  # shellcheck disable=SC2086 # $designer_env is words: NAME=VALUE ...
  env $designer_env $runner "$kavrelin" designer "$@" >"$out" 2>"$out.err" &
  designer_pid=$!
  designer_pids="$designer_pids $designer_pid"
  for _ in $(seq 1 600); do
    grep -q 'http://127.0.0.1:' "$out" 2>/dev/null && break
    kill -0 "$designer_pid" 2>/dev/null || fail "the designer ended: $(cat "$out.err")"
    sleep 0.1
  done
  # (kavrelin.exe ends its lines with CR LF)
  address=$(sed -n 's/\r$//; s/^kavrelin designer: //p' "$out")
  [ -n "$address" ] || fail "no address printed: $(cat "$out.err")"
}
wine_env=
dsn=
if [ "$mode" = wine ]; then
  # kavrelin.exe reaches the same store through Wine's ODBC, which hands it
  # to the i386 unixODBC and SQLite driver with ini files of its own.
  mkdir -p "$folder/odbc-wine"
  printf '[SQLite3]\nDriver=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so\n' >"$folder/odbc-wine/odbcinst.ini"
  cp "$folder/odbc/odbc.ini" "$folder/odbc-wine/odbc.ini"
  wine_env="ODBCSYSINI=$folder/odbc-wine ODBCINI=$folder/odbc-wine/odbc.ini"
  dsn="--dsn DesignerCheck"
fi
# The file as the designer under test names it.
designer_file() { if [ "$mode" = wine ]; then winepath -w "$1"; else printf '%s' "$1"; fi; }
designer_env=$wine_env
# shellcheck disable=SC2086 # $dsn is words
start_designer list "$(designer_file "$folder/list.json")" $dsn --sql 3 --item 5 --member 1001
list_address=$address

# --open hands the address, token included, to the system's browser
# (xdg-open, here one that writes down what it was given; under Wine,
# ShellExecuteW reaches it through Wine's winebrowser).
mkdir -p "$folder/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s/opened"\n' "$folder" >"$folder/bin/xdg-open"
chmod +x "$folder/bin/xdg-open"
designer_env="$wine_env PATH=$folder/bin:$PATH"
# shellcheck disable=SC2086 # $dsn is words
start_designer open "$(designer_file "$folder/open.json")" $dsn --sql 3 --open
open_address=$address
designer_env=
for _ in $(seq 1 300); do [ -s "$folder/opened" ] && break; sleep 0.1; done
[ "$(cat "$folder/opened" 2>/dev/null)" = "$address" ] || fail "--open gave the browser '$(cat "$folder/opened" 2>/dev/null)', not $address"

export DESIGNER_ADDRESS="$list_address" DESIGNER_OPEN_ADDRESS="$open_address" DESIGNER_FOLDER="$folder" DESIGNER_TOOL="$tool" CHROMIUM="$chromium"
export DESIGNER_MODULES="$modules/node_modules"
status=0
node --test --test-concurrency=1 "$here/designer_test.mjs" || status=$?
stop
# Each designer has ended (a Wine one may take a moment to go).
for pid in $designer_pids; do
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "the designer $pid did not end when told to"; fi
done
exit $status
