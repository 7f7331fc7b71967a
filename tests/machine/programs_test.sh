#!/usr/bin/env bash
# usage: programs_test.sh SOURCE_DIR WORK_DIR: the 68000 programs committed
# in machine/prebuilt/ are what their sources build, byte for byte, with
# Debian's m68k tools (gcc-m68k-linux-gnu, binutils-m68k-linux-gnu); skipped
# (status 77) where they are not installed.
set -u
source=$1
work=$2
if ! command -v m68k-linux-gnu-gcc >/dev/null || ! command -v m68k-linux-gnu-objcopy >/dev/null; then
  echo "the m68k tools are not installed (Debian: gcc-m68k-linux-gnu binutils-m68k-linux-gnu): not rebuilt"
  exit 77
fi
rm -rf "$work"
make -s -C "$source/machine" OUT="$work" all || exit 1
failed=0
for program in viewer sysrom; do
  if cmp "$source/machine/prebuilt/$program.bin" "$work/$program.bin"; then
    echo "$program.bin: the same bytes as its sources build"
  else
    echo "$program.bin differs from what its sources build: run make -C machine prebuilt"
    failed=1
  fi
done
exit "$failed"
