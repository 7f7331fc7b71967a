#!/usr/bin/env bash
# The whole-process benchmark: each tool on large inputs against copying the
# same bytes, median of several runs, and the peak memory of the dump and
# pack tools for a small and a large input.
# usage: run.sh BENCH_BIN_DIR TOOL_BIN_DIR   (BENCH_RUNS sets the runs, 7)
set -euo pipefail
bench=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
runs=${BENCH_RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bench/kit_bench_inputs" .

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { "$bench/kit_measure" "$@" | awk '{ print $1 }'; }
peak() { "$bench/kit_measure" "$@" | awk '{ print $2 }'; }

# compare LABEL STDIN-FILE "TOOL COMMAND" "BASELINE COMMAND" BASELINE-NAME TARGET
compare() {
  local label=$1 input=$2 tool=$3 base=$4 baseName=$5 target=$6
  local toolTimes=() baseTimes=()
  for _ in $(seq "$runs"); do
    toolTimes+=("$(seconds "$input" sh -c "$tool")")
    baseTimes+=("$(seconds /dev/null sh -c "$base")")
  done
  local t b
  t=$(printf '%s\n' "${toolTimes[@]}" | median)
  b=$(printf '%s\n' "${baseTimes[@]}" | median)
  awk -v l="$label" -v t="$t" -v b="$b" -v n="$baseName" -v g="$target" \
    'BEGIN { printf "| %-34s | %8.1f ms | %-5s %8.1f ms | %5.2f | %s |\n", l, t * 1000, n, b * 1000, t / b, g }'
}

printf 'pair1.rom\npair2.rom\n' >cromdump.in
printf 'decoded.bin\np1.rom\np2.rom\n' >crompack.in
printf 'fix.rom\nplanar.out\n' >sromdump.in
printf 'planar.bin\nfix.out\n' >srompack.in
"$bin/pcxcrom" 0 sheet256.pcx c1.rom c2.rom >/dev/null

echo "Whole tools, median of $runs runs, against copying the same bytes in the same run:"
echo
echo "| tool and input                     | tool        | baseline          | ratio | target |"
echo "|------------------------------------|-------------|-------------------|-------|--------|"
compare "cromdump, 2 x 16 MiB pair" cromdump.in "$bin/cromdump" "cat pair1.rom pair2.rom >cat.out" cat "at most 1.5"
compare "crompack, 32 MiB decoded file" crompack.in "$bin/crompack" "cat decoded.bin >cat.out" cat "at most 1.5"
compare "sromdump, 128 KiB fix ROM" sromdump.in "$bin/sromdump" "cat fix.rom >cat.out" cat "-"
compare "srompack, 128 KiB planar file" srompack.in "$bin/srompack" "cat planar.bin >cat.out" cat "-"
compare "pcxcrom, 4096x1024, 256 colours" /dev/null "$bin/pcxcrom 0 sheet256.pcx c1.rom c2.rom" \
  "cp c1.rom c1.copy && cp c2.rom c2.copy" cp "at most 3"
compare "pcxcrom, 4096x1024, 16 colours" /dev/null "$bin/pcxcrom 0 sheet16.pcx c1.rom c2.rom" \
  "cp c1.rom c1.copy && cp c2.rom c2.copy" cp "at most 3"
"$bin/pcxsrom" -24576 font256.pcx s1.rom >/dev/null
compare "pcxsrom, 256x320 at Offset 0" /dev/null "$bin/pcxsrom 0 font256.pcx s1.rom" "cp s1.rom s1.copy" cp "-"

echo
echo "Peak resident memory of the dump and pack tools (KiB):"
echo
echo "| tool     | 1 MiB input | 64 MiB input | difference |"
echo "|----------|-------------|--------------|------------|"
for tool in cromdump crompack sromdump srompack; do
  line=""
  for tag in 1m 64m; do
    case $tool in
      cromdump) printf 'half%sa.rom\nhalf%sb.rom\n' "$tag" "$tag" >mem.in ;;
      crompack) printf 'whole%s.bin\nm1.rom\nm2.rom\n' "$tag" >mem.in ;;
      *) printf 'whole%s.bin\nmem.out\n' "$tag" >mem.in ;;
    esac
    line="$line $(peak mem.in "$bin/$tool")"
  done
  awk -v t="$tool" -v l="$line" 'BEGIN { split(l, k, " "); printf "| %-8s | %11d | %12d | %10d |\n", t, k[1], k[2], k[2] - k[1] }'
done
