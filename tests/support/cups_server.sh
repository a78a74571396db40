# Sourced (bash) by the printing tests: a private CUPS server with a queue
# that writes PDF files (cups-pdf), on a loopback port and in folders of the
# test's own, so that two runs at once do not meet and no system queue or
# file changes. cups-pdf reads only /etc/cups/cups-pdf.conf, so the server
# runs in a mount namespace of its own where a private copy is bound over
# that file. A test that cannot have what this needs (root for the mount,
# the packages) is skipped with its reason (exit 77, ctest's SKIP).
#   . tests/support/cups_server.sh
#   cups_begin FOLDER           fresh folder, the server started, CUPS_SERVER
#                               exported; the server stopped at exit
#   cups_add_queue NAME         a PDF queue that makes real copies
#   cups_wait_idle QUEUE [N]    until QUEUE has no job pending or printing (N tenths
#                               of a second, default 300)
#   cups_output_files           the PDF files the queues wrote, one per line
#   cups_job_files              the files lp handed to the server, one per line
#   cups_skip REASON            "SKIP: REASON", exit 77

cups_skip() {
  echo "SKIP: $*"
  exit 77
}

cups_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

cups_begin() {
  cups_root=$1
  [ "$(id -u)" -eq 0 ] || cups_skip "a private CUPS server needs root (its mount namespace, cups-pdf)"
  local program
  for program in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lp /usr/bin/lpstat \
    /usr/lib/cups/backend/cups-pdf /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    [ -e "$program" ] || cups_skip "$program is missing (scripts/setup tests installs cups and printer-driver-cups-pdf)"
  done
  unshare -m --propagation private true 2>/dev/null ||
    cups_skip "no mount namespace can be made here (unshare -m)"
  rm -rf "$cups_root"
  # cups-pdf writes as an unprivileged user: every folder above its output
  # must be open to it, so the output lives under a folder of /tmp.
  cups_files=$(mktemp -d /tmp/kavrelin-cups.XXXXXX)
  chmod 755 "$cups_files"
  mkdir -p "$cups_root"
  mkdir -p "$cups_files"/{etc/ppd,spool/tmp,cache,state,log,out,pdf-spool}
  chmod 1777 "$cups_files/out" "$cups_files/pdf-spool"
  chown root:lp "$cups_files/spool" "$cups_files/spool/tmp" "$cups_files/cache" "$cups_files/state"
  chmod 0770 "$cups_files/spool" "$cups_files/cache"
  chmod 1770 "$cups_files/spool/tmp"
  chmod 0755 "$cups_files/state"
  cups_port=$(cups_free_port)
  cat >"$cups_files/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$cups_port
LogLevel info
MaxLogSize 0
PreserveJobFiles Yes
PreserveJobHistory Yes
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow 127.0.0.1
  </Limit>
</Policy>
EOF
  cat >"$cups_files/etc/cups-files.conf" <<EOF
ServerRoot $cups_files/etc
RequestRoot $cups_files/spool
TempDir $cups_files/spool/tmp
CacheDir $cups_files/cache
StateDir $cups_files/state
AccessLog $cups_files/log/access_log
ErrorLog $cups_files/log/error_log
PageLog $cups_files/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
Printcap $cups_files/printcap
EOF
  cat >"$cups_files/cups-pdf.conf" <<EOF
Out $cups_files/out
AnonDirName $cups_files/out
Spool $cups_files/pdf-spool
Log $cups_files/log
LogType 3
Label 1
UserUMask 0022
EOF
  # No other cupsd.conf is read: the server's own socket and files only.
  unshare -m --propagation private sh -c \
    'mount --bind "$1/cups-pdf.conf" /etc/cups/cups-pdf.conf && exec /usr/sbin/cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' \
    cupsd "$cups_files" >"$cups_files/log/cupsd.out" 2>&1 &
  cups_pid=$!
  trap 'cups_end' EXIT
  export CUPS_SERVER="127.0.0.1:$cups_port"
  local _
  for _ in $(seq 100); do
    lpstat -r 2>/dev/null | grep -q "is running" && return 0
    kill -0 "$cups_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$cups_files/log/cupsd.out" "$cups_files/log/error_log" >&2 2>/dev/null || true
  echo "FAIL: the private CUPS server did not start" >&2
  exit 1
}

cups_end() {
  [ -n "${cups_pid:-}" ] && kill "$cups_pid" 2>/dev/null && wait "$cups_pid" 2>/dev/null
  # What the server wrote is kept beside the test for a reader; the /tmp
  # folder goes.
  if [ -n "${cups_files:-}" ] && [ -d "$cups_files" ]; then
    cp -r "$cups_files/log" "$cups_files/out" "$cups_files/spool" "$cups_root/" 2>/dev/null || true
    rm -rf "$cups_files"
  fi
  cups_pid=""
}

cups_add_queue() {
  # The stock description leaves copies to the printer; with manual copies
  # the filters make them, so they show in the output.
  sed 's/^\*cupsManualCopies:.*/*cupsManualCopies: True/' \
    /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$cups_files/$1.ppd"
  grep -q '^\*cupsManualCopies' "$cups_files/$1.ppd" ||
    echo '*cupsManualCopies: True' >>"$cups_files/$1.ppd"
  lpadmin -p "$1" -E -v cups-pdf:/ -P "$cups_files/$1.ppd"
}

cups_wait_idle() {
  local _
  for _ in $(seq "${2:-300}"); do
    [ -z "$(lpstat -o "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  echo "FAIL: jobs still pending on $1: $(lpstat -o "$1")" >&2
  cat "$cups_files/log/error_log" >&2 2>/dev/null || true
  exit 1
}

cups_output_files() { find "$cups_files/out" -name '*.pdf' | sort -V; }

cups_job_files() { find "$cups_files/spool" -maxdepth 1 -name 'd*' | sort; }
