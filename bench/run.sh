#!/usr/bin/env bash
# The whole-process benchmark: each tool on large inputs against copying the
# same bytes, alternating tool and baseline run by run, with the median and
# the spread (fastest to slowest) of each, and the peak memory of the tool.
# Every timed run writes new files: the outputs are removed before each run,
# outside the timing, since truncating a cached file costs about as much as
# writing it.
# usage: run.sh BENCH_BIN_DIR TOOL_BIN_DIR   (BENCH_RUNS sets the runs, 15)
set -euo pipefail
bench=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_RUNS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bench/kit_bench_inputs" .
head -c 67108864 /dev/urandom >big1.rom
head -c 67108864 /dev/urandom >big2.rom

# Sorted numbers in, "median min max" out.
stats() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }

# compare LABEL STDIN-FILE OUTPUTS "TOOL COMMAND" "BASELINE COMMAND" BASELINE-NAME TARGET ["SETUP COMMAND"]
# SETUP runs before each run of the tool, outside the timing.
compare() {
  local label=$1 input=$2 outputs=$3 tool=$4 base=$5 baseName=$6 target=$7 setup=${8:-true}
  local toolTimes=() baseTimes=() peaks=()
  for _ in $(seq "$runs"); do
    rm -f $outputs cat.out c1.copy c2.copy s1.copy
    sh -c "$setup"
    read -r t m < <("$bench/kit_measure" "$input" sh -c "$tool")
    toolTimes+=("$t")
    peaks+=("$m")
    rm -f $outputs cat.out c1.copy c2.copy s1.copy
    read -r b _ < <("$bench/kit_measure" /dev/null sh -c "$base")
    baseTimes+=("$b")
  done
  read -r tm tlo thi < <(printf '%s\n' "${toolTimes[@]}" | stats)
  read -r bm blo bhi < <(printf '%s\n' "${baseTimes[@]}" | stats)
  read -r pm _ _ < <(printf '%s\n' "${peaks[@]}" | stats)
  awk -v l="$label" -v tm="$tm" -v tlo="$tlo" -v thi="$thi" -v bm="$bm" -v blo="$blo" -v bhi="$bhi" -v n="$baseName" \
    -v pm="$pm" -v g="$target" \
    'BEGIN { printf "| %-32s | %7.1f ms (%5.1f-%6.1f) | %-4s %6.1f ms (%5.1f-%5.1f) | %5.2f | %6.1f MiB | %s |\n",
             l, tm * 1000, tlo * 1000, thi * 1000, n, bm * 1000, blo * 1000, bhi * 1000, tm / bm, pm / 1024, g }'
}

printf 'pair1.rom\npair2.rom\n' >cromdump.in
printf 'decoded.bin\np1.rom\np2.rom\n' >crompack.in
printf 'fix.rom\nplanar.out\n' >sromdump.in
printf 'planar.bin\nfix.out\n' >srompack.in
"$bin/pcxcrom" 0 sheet256.pcx c1.rom c2.rom >/dev/null 2>&1
"$bin/pcxsrom" -24576 font256.pcx s1.rom >/dev/null 2>&1
# The most a Neo Geo CD's sprite memory holds: 32768 tiles, 2 x 2 MiB as a pair.
head -c 2097152 pair1.rom >cd1.rom
head -c 2097152 pair2.rom >cd2.rom
"$bin/cdsprite" to-cd --split cd1.rom cd2.rom CD.SPR >/dev/null

echo "Whole tools, $runs runs each, alternating with a baseline that copies the same bytes into new files:"
echo "median (fastest-slowest), and the tool's median peak resident memory."
echo
echo "| tool and input                   | tool                         | baseline                     | ratio | memory     | target |"
echo "|----------------------------------|------------------------------|------------------------------|-------|------------|--------|"
compare "cromdump, 2 x 16 MiB pair" cromdump.in out.bin "$bin/cromdump" "cat pair1.rom pair2.rom >cat.out" cat "at most 1.5"
compare "crompack, 32 MiB decoded file" crompack.in "p1.rom p2.rom" "$bin/crompack" "cat decoded.bin >cat.out" cat "at most 1.5"
compare "cdsprite to-cd, 2 x 2 MiB pair" /dev/null "GAME0.SPR GAME1.SPR GAME2.SPR GAME3.SPR" \
  "$bin/cdsprite to-cd --split cd1.rom cd2.rom GAME.SPR >/dev/null" "cat cd1.rom cd2.rom >cat.out" cat "as cromdump"
compare "cdsprite to-cartridge, 4 x 1 MiB" /dev/null "p1.rom p2.rom" \
  "$bin/cdsprite to-cartridge CD0.SPR CD1.SPR CD2.SPR CD3.SPR p1.rom p2.rom >/dev/null" \
  "cat CD0.SPR CD1.SPR CD2.SPR CD3.SPR >cat.out" cat "as crompack"
compare "sromdump, 128 KiB fix ROM" sromdump.in planar.out "$bin/sromdump" "cat fix.rom >cat.out" cat "-"
compare "srompack, 128 KiB planar file" srompack.in fix.out "$bin/srompack" "cat planar.bin >cat.out" cat "-"
compare "pcxcrom, 4096x1024, 256 colours" /dev/null "n1.rom n2.rom" "$bin/pcxcrom 0 sheet256.pcx n1.rom n2.rom 2>/dev/null" \
  "cp c1.rom c1.copy && cp c2.rom c2.copy" cp "at most 2"
compare "pcxcrom, 4096x1024, 16 colours" /dev/null "n1.rom n2.rom" "$bin/pcxcrom 0 sheet16.pcx n1.rom n2.rom 2>/dev/null" \
  "cp c1.rom c1.copy && cp c2.rom c2.copy" cp "at most 2"
compare "pcxcrom, appending to 2 x 16 MiB" /dev/null "a1.rom a2.rom" \
  "$bin/pcxcrom 15728640 sheet256.pcx a1.rom a2.rom 2>/dev/null" "cp pair1.rom c1.copy && cp pair2.rom c2.copy" cp "-" \
  "cp pair1.rom a1.rom && cp pair2.rom a2.rom"
compare "pcxsrom, 256x320 at Offset 0" /dev/null "n1.rom" "$bin/pcxsrom 0 font256.pcx n1.rom 2>/dev/null" \
  "cp s1.rom s1.copy" cp "-"
compare "romview, 2 x 16 MiB pair" /dev/null sheet.png "$bin/romview sprite pair1.rom pair2.rom -o sheet.png" \
  "cat pair1.rom pair2.rom >cat.out" cat "at most 0.3 s"
compare "romview, 2 x 64 MiB pair" /dev/null sheet.png "$bin/romview sprite big1.rom big2.rom -o sheet.png" \
  "cat big1.rom big2.rom >cat.out" cat "memory as for 16 MiB"
compare "gfxbuild, 2000 frames of 64x64" /dev/null "g/c1.rom g/c2.rom g/pal.bin g/gfx.h g/gfx.json" \
  "$bin/gfxbuild frames2000.toml >/dev/null" "cat frames2000.pcx >cat.out" cat "-"
compare "gfxbuild, 4096 distinct tiles" /dev/null "g/c1.rom g/c2.rom g/pal.bin g/gfx.h g/gfx.json" \
  "$bin/gfxbuild tiles4096.toml >/dev/null" "cat tiles4096.pcx >cat.out" cat "well under 0.1 s"
compare "gfxbuild, 4096 colour tiles" /dev/null "g/c1.rom g/c2.rom g/pal.bin g/gfx.h g/gfx.json" \
  "$bin/gfxbuild colour4096.toml >/dev/null" "$bench/kit_decode_pictures colour4096.png" read "2x read, ~50 ms"
compare "gfxbuild, 16384 colour tiles" /dev/null "g/c1.rom g/c2.rom g/pal.bin g/gfx.h g/gfx.json" \
  "$bin/gfxbuild colour16384.toml >/dev/null" "$bench/kit_decode_pictures colour16384.png" read "2x read"
for count in 1000 10000 20000; do
  compare "gfxbuild, $count assets of 16x16" /dev/null "g/c1.rom g/c2.rom g/pal.bin g/gfx.h g/gfx.json" \
    "$bin/gfxbuild assets$count.toml >/dev/null 2>&1" "cat assets$count/*.pcx >cat.out" cat "linear in the count"
done
# The set as a page to look at: what writing it adds to the build, and how
# long the page takes to open in a browser.
compare "gfxbuild, 16384 tiles, with page" /dev/null "g/c1.rom g/c2.rom g/pal.bin g/gfx.h g/gfx.json g/report.html" \
  "$bin/gfxbuild colour16384.toml --report g/report.html >/dev/null" "$bin/gfxbuild colour16384.toml >/dev/null" \
  build "page opens in ~1 s"
"$bin/gfxbuild" colour16384.toml --report g/report.html >/dev/null
echo "(the page of 16384 tiles: $(wc -c <g/report.html) bytes)"
python3 "$here/page_open.py" g/report.html 5 || true
compare "gfxbuild, refusing 16384 tiles" /dev/null "g/c1.rom" \
  "$bin/gfxbuild crowded16384.toml >/dev/null 2>&1 || true" "$bench/kit_decode_pictures crowded16384.png" read "-"

echo
echo "Peak resident memory (KiB) for a small and a large input:"
echo
echo "| tool     | small input | large input | difference |"
echo "|----------|-------------|-------------|------------|"
for tool in cromdump crompack sromdump srompack; do
  line=""
  for tag in 1m 64m; do
    case $tool in
      cromdump) printf 'half%sa.rom\nhalf%sb.rom\n' "$tag" "$tag" >mem.in ;;
      crompack) printf 'whole%s.bin\nm1.rom\nm2.rom\n' "$tag" >mem.in ;;
      *) printf 'whole%s.bin\nmem.out\n' "$tag" >mem.in ;;
    esac
    line="$line $("$bench/kit_measure" mem.in "$bin/$tool" | awk '{ print $2 }')"
  done
  awk -v t="$tool" -v l="$line" 'BEGIN { split(l, k, " "); printf "| %-8s | %11d | %11d | %10d |\n", t, k[1], k[2], k[2] - k[1] }'
done
# cdsprite joining CD files of 1 and 64 MiB into a pair.
line=""
for tag in 1m 64m; do line="$line $("$bench/kit_measure" /dev/null "$bin/cdsprite" to-cartridge "whole$tag.bin" m1.rom m2.rom | awk '{ print $2 }')"; done
awk -v l="$line" 'BEGIN { split(l, k, " "); printf "| %-8s | %11d | %11d | %10d |\n", "cdsprite", k[1], k[2], k[2] - k[1] }'
# pcxcrom on a picture 4 and 16 times as tall: its memory must not grow with
# the picture's height.
line=""
for tag in 256 1024; do line="$line $("$bench/kit_measure" /dev/null "$bin/pcxcrom" 0 "tall$tag.pcx" t1.rom t2.rom 2>/dev/null | awk '{ print $2 }')"; done
awk -v l="$line" 'BEGIN { split(l, k, " "); printf "| %-8s | %11d | %11d | %10d |\n", "pcxcrom", k[1], k[2], k[2] - k[1] }'
echo "(pcxcrom: a 1024x256 and a 1024x1024 picture of 256 colours, both at offset 0)"
