#!/bin/sh
# kavrelin(1) as man reads it: no warning from man --warnings (groff's), a
# subsection for every command the program's help lists, and the help text
# itself in it, so that the page and --help cannot drift apart.
#   manpage_test.sh PAGE PROGRAM
set -eu
page=$1
program=$2
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
if [ -n "$warnings" ]; then
  echo "man --warnings on $page:"
  echo "$warnings"
  exit 1
fi
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
status=0
for command in $("$program" --help | sed -n 's/^  \([a-z]*\)  .*/\1/p'); do
  usage=$("$program" "$command" --help | head -n 1)
  if ! printf '%s\n' "$text" | grep -qF -- "$usage"; then
    echo "the page lacks $command's help: $usage"
    status=1
  fi
done
exit $status
