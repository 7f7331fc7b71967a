#!/usr/bin/env bash
# usage: layering_test.sh SOURCE_DIR: every #include of the kit's own code
# points downwards. The layers, from the bottom: formats and platform (which
# include nothing of the kit), common, picture and tilemap (side by side),
# convert and prompting (side by side), gfxset (the graphics set's stages), then the tools. A layer
# includes only layers below it; a tool includes layers and its own folder,
# never another tool's.
set -u
cd "$1"
rank() {
  case $1 in
    formats | platform | machine) echo 0 ;;
    common) echo 1 ;;
    picture | tilemap) echo 2 ;;
    convert | prompting) echo 3 ;;
    gfxset) echo 4 ;;
    tools) echo 5 ;;
    *) echo "" ;;
  esac
}
failed=0
while IFS= read -r file; do
  from=${file%%/*}
  fromRank=$(rank "$from")
  [ -n "$fromRank" ] || continue
  while IFS= read -r included; do
    to=${included%%/*}
    toRank=$(rank "$to")
    [ -n "$toRank" ] || continue
    if [ "$from" = tools ]; then
      ownTool=$(echo "$file" | cut -d/ -f2)
      if [ "$to" = tools ] && [ "$(echo "$included" | cut -d/ -f2)" != "$ownTool" ]; then
        echo "$file includes another tool's folder: $included"
        failed=1
      fi
      continue
    fi
    if [ "$from" != "$to" ] && [ "$toRank" -ge "$fromRank" ]; then
      echo "$file ($from) includes $included, which is not below it"
      failed=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find formats platform machine common picture tilemap convert prompting gfxset tools -name '*.h' -o -name '*.cpp' | sort)
[ "$failed" -eq 0 ] && echo "every include points downwards"
exit "$failed"
