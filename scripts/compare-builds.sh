#!/usr/bin/env bash
# Runs every tool of two builds on the same inputs and compares what they
# leave: standard output, exit status and every file written. For moving code
# with confidence: usage: compare-builds.sh OLD_BIN_DIR NEW_BIN_DIR
set -euo pipefail
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inputs: the examples, random ROM images of awkward lengths, and files
# that are no picture at all.
mkdir "$work/in"
find "$root/examples" -maxdepth 1 -type f -exec cp {} "$work/in/" \;
cp -r "$root/examples/game" "$work/in/game"
rm -rf "$work/in/game/build"
head -c 100000 /dev/urandom >"$work/in/rand.rom"
head -c 65600 /dev/urandom >"$work/in/rand2.rom"
head -c 131072 /dev/urandom >"$work/in/fix.rom"
head -c 300 /dev/urandom >"$work/in/junk.pcx"
head -c 3145728 /dev/urandom >"$work/in/big1.rom"
head -c 3145792 /dev/urandom >"$work/in/big2.rom"
printf 'PAL' >"$work/in/short.pal"

# Each case: the tool, its arguments, and its standard input.
cases=(
  "pcxcrom|0 country_tiles.pcx c1.rom c2.rom pal.bin|"
  "pcxcrom|15360 country_tiles.pcx c1.rom c2.rom|"
  "pcxcrom|64 unscii8_font.pcx c1.rom c2.rom ''|"
  "pcxcrom|words country_tiles.pcx c1.rom c2.rom|"
  "pcxcrom|0 junk.pcx c1.rom c2.rom|"
  "pcxcrom|0 country_tiles.pcx|"
  "pcxcrom|1048512 country_tiles.pcx c1.rom c2.rom|"
  "pcxcrom|2097152 country_tiles.pcx big1.rom big2.rom pal.bin|"
  "pcxcrom|64 country_tiles.pcx rand.rom big2.rom|"
  "pcxsrom|0 unscii8_font.pcx s1.rom font.pal|"
  "pcxsrom|-24576 unscii8_font.pcx fix.rom|"
  "pcxsrom|40000 unscii8_font.pcx s1.rom|"
  "pcxsrom|0 country_tiles.pcx s1.rom ''|"
  "lvlconv|256 level.map level.bin|"
  "lvlconv|-1 level.map level.bin|"
  "lvlconv|0 rand.rom level.bin|"
  "sromdump||fix.rom\nplanar.bin\n"
  "sromdump||rand2.rom\nplanar.bin\n"
  "srompack||fix.rom\npacked.rom\n"
  "srompack||none\npacked.rom\n"
  "cromdump||rand.rom\nrand2.rom\n"
  "cromdump||rand2.rom\nrand.rom\n"
  "crompack||rand.rom\np1.rom\np2.rom\n"
  "crompack||rand.rom\np1.rom\n"
  "cromdump||big1.rom\nbig2.rom\n"
  "cromdump||big2.rom\nbig1.rom\n"
  "crompack||big2.rom\np1.rom\np2.rom\n"
  "romview|sprite rand.rom rand2.rom -o sheet.png|"
  "romview|fix fix.rom --first 10 --count 100 --columns 7 -o fix.png|"
  "romview|planar fix.rom --transparent -o planar.png|"
  "romview|decoded rand.rom --palette short.pal -o d.png|"
  "gfxbuild|game/game.toml --depfile game/game.d --viewer game/view|"
  "gfxbuild|game/game.toml --dry-run|"
)

run() {  # run BIN_DIR DIR TOOL ARGS INPUT
  local bin=$1 dir=$2 tool=$3 args=$4 input=$5
  rm -rf "$dir"
  cp -r "$work/in" "$dir"
  local status=0
  (cd "$dir" && printf "$input" | eval "\"$bin/$tool\" $args" >"$dir.out" 2>"$dir.err") || status=$?
  echo "exit $status" >>"$dir.out"
  # The one line that changes from run to run.
  sed -i '/^time: [0-9]* ms$/d' "$dir.out"
}

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r tool args input <<<"$entry"
  run "$old" "$work/a" "$tool" "$args" "$input"
  run "$new" "$work/b" "$tool" "$args" "$input"
  # A report page (the example game writes one) tells when it was built, and
  # its template is the browser test's: pages are left out here.
  if ! cmp -s "$work/a.out" "$work/b.out" || ! diff -r -x '*.html' "$work/a" "$work/b" >/dev/null; then
    echo "differs: $tool $args"
    diff "$work/a.out" "$work/b.out" || true
    diff -r -x '*.html' "$work/a" "$work/b" | cut -c1-200 | head -20 || true
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "all ${#cases[@]} cases give the same output and files"
exit "$failed"
