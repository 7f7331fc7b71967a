#!/usr/bin/env bash
# usage: man_pages_test.sh MAN_DIR TOOL...: each tool's page renders with no warning.
set -u
dir=$1
shift
failed=0
for tool in "$@"; do
  page="$dir/$tool.1"
  if [ ! -f "$page" ]; then
    echo "no man page for $tool"
    failed=1
    continue
  fi
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    failed=1
  fi
done
exit $failed
