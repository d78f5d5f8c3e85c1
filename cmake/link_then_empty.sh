#!/bin/sh
# Runs a link command, then leaves an empty file in place of the program it
# wrote (QVL_BENCH_LINK_ONLY): the program was built to check that it links,
# and its newer time keeps it linked until what it is made from changes.
"$@" || exit $?
out=
take=0
for arg in "$@"; do
  if [ "$take" = 1 ]; then out=$arg; take=0; fi
  [ "$arg" = "-o" ] && take=1
done
[ -n "$out" ] && : > "$out"
exit 0
