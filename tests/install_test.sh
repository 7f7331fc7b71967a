#!/usr/bin/env bash
# usage: install_test.sh BUILD_DIR TOOL...: an install to a fresh prefix holds
# every tool, runnable, and its man page.
set -eu
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for tool in "$@"; do
  [ -x "$prefix/bin/$tool" ] || { echo "missing $prefix/bin/$tool"; exit 1; }
  [ -f "$prefix/share/man/man1/$tool.1" ] || { echo "missing man page of $tool"; exit 1; }
done
"$prefix/bin/pcxcrom" | grep -q "Command syntax is: pcxcrom" || { echo "installed pcxcrom does not run"; exit 1; }
