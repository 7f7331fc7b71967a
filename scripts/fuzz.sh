#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time: usage: fuzz.sh BIN_DIR SECONDS
# Each target starts from its seeds in fuzz/corpus/<name>/ and keeps what it
# finds in BIN_DIR/../corpus/<name>/. A crash stops the run with its input
# saved as BIN_DIR/../crash-*.
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(dirname "$bin")
for name in pcx png aseprite palette tiled map fixtiles sprites gfxset neo; do
  corpus="$work/corpus/$name"
  mkdir -p "$corpus"
  # The descriptions of the golden cases seed the description reader.
  if [ "$name" = gfxset ]; then
    for case in "$root"/tests/gfxbuild/cases/*/; do cp "$case/game.toml" "$corpus/golden-$(basename "$case").toml"; done
  fi
  # The editor's own files seed the Aseprite reader.
  if [ "$name" = aseprite ]; then cp "$root"/tests/fixtures/aseprite/*.aseprite "$corpus/"; fi
  # GIMP's own palette seeds the palette reader, read as a .gpl (its first byte picks the name).
  # The editor's own maps seed the Tiled reader.
  if [ "$name" = tiled ]; then
    cp "$root"/tests/fixtures/tiled/*.tm? "$root"/tests/fixtures/tiled/source/tiles*.ts? \
      "$root"/tests/fixtures/tiled-examples/*.tm* "$root"/tests/fixtures/tiled-examples/*.tsx "$corpus/"
  fi
  if [ "$name" = palette ]; then { printf '\0'; cat "$root"/tests/fixtures/palettes/hero_gimp.gpl; } >"$corpus/hero_gimp"; fi
  seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  echo "== fuzz_$name for ${seconds}s"
  "$bin/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/crash-$name-" \
    "$corpus" $seeds 2>"$work/fuzz_$name.log" || { tail -40 "$work/fuzz_$name.log"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/fuzz_$name.log"
done
