#!/usr/bin/env bash
# usage: layering_test.sh SOURCE_DIR: every #include of the kit's own code
# points downwards, and no file includes itself again through others. The
# rooms, from the bottom: formats, platform and machine (which include
# nothing of the kit), common, picture and tilemap (side by side), then
# smalltools (what the small tools share) and map (the set's vocabulary and
# its map) side by side, set (the build's stages), cartridge, then viewer
# and report side by side, then the tools. A room includes only rooms below
# it; a tool includes rooms and its own folder, never another tool's. So the
# build's stages can never include a cartridge, the viewer or the page.
set -u
cd "$1"
rank() {
  case $1 in
    formats | platform | machine) echo 0 ;;
    common) echo 1 ;;
    picture | tilemap) echo 2 ;;
    smalltools | map) echo 3 ;;
    set) echo 4 ;;
    cartridge) echo 5 ;;
    viewer | report) echo 6 ;;
    tools) echo 7 ;;
    *) echo "" ;;
  esac
}
rooms="formats platform machine common picture tilemap smalltools map set cartridge viewer report tools"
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
done < <(find $rooms -name '*.h' -o -name '*.cpp' | sort)
# Every folder of code at the top is a room of the list.
for folder in */; do
  folder=${folder%/}
  case $folder in tests | fuzz | bench | build* | demo-out | docs | examples | man | scripts | cmake) continue ;; esac
  if [ -n "$(find "$folder" -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.h' | head -n 1)" ] && [ -z "$(rank "$folder")" ]; then
    echo "$folder holds code but is no room of the layering"
    failed=1
  fi
done
# No include circle, inside a room or across: the headers' includes form no loop.
if command -v python3 >/dev/null; then
  python3 - $rooms <<'PY' || failed=1
import os, re, sys
graph = {}
for room in sys.argv[1:]:
    for folder, _, names in os.walk(room):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    graph[path] = [m for m in re.findall(r'^\s*#\s*include\s*"([^"]+)"', f.read(), re.M)]
state = {}
def visit(node, trail):
    state[node] = 1
    for nxt in graph.get(node, []):
        if nxt not in graph:
            continue
        if state.get(nxt) == 1:
            print("an include circle: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
            sys.exit(1)
        if nxt not in state:
            visit(nxt, trail + [nxt])
    state[node] = 2
for node in sorted(graph):
    if node not in state:
        visit(node, [node])
PY
fi
[ "$failed" -eq 0 ] && echo "every include points downwards, and none comes round again"
exit "$failed"
