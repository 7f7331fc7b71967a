#!/usr/bin/env python3
"""The report page of the example game, opened in headless Chromium: no error
in the console; every frame's picture equal, pixel for pixel, to its part of
romview gfx's picture (with and without the palette variant); an animation
stepping and playing in its order; a tile of the sprite ROM's fill naming
its owner when pointed at. Where a frame is and which tiles it uses are read
here from the set's map, not from the page.

usage: page_test.py BIN_DIR [--screenshots DIR]   (DIR: the README's pictures of the page)
Exit 77 (skipped) where no Chromium is installed."""
import base64
import json
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import cdp  # noqa: E402

root = Path(__file__).resolve().parents[2]
bin_dir = Path(sys.argv[1]).resolve()
screenshots = Path(sys.argv[sys.argv.index("--screenshots") + 1]).resolve() if "--screenshots" in sys.argv else None
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)
    return condition


def run(*command, cwd):
    done = subprocess.run([str(c) for c in command], cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed ({done.returncode}):\n{done.stderr}")
    return done


# Where each frame or cell is in romview's picture of its asset, and its tiles.
def sprite_entry(words):
    first, second = words
    return {"tile": first | ((second >> 4) & 0xF) << 16, "palette": second >> 8}


def frames_of(asset, layer):
    out = []
    for unit in asset["frames" if layer == "sprite" else "cells"]:
        if layer == "sprite":
            lines = unit["strips"]
            width, height = 16 * len(lines), 16 * max((len(s) for s in lines), default=0)
            entries = [sprite_entry(w) for s in lines for w in s]
        else:
            lines = unit["words"]
            width, height = 8 * max((len(r) for r in lines), default=0), 8 * len(lines)
            entries = [{"tile": w & 0xFFF, "palette": w >> 12} for r in lines for w in r]
        out.append({"x": unit["x"], "y": unit["y"], "width": width, "height": height, "entries": entries})
    return out


def main():
    chromium = cdp.find_chromium()
    if chromium is None:
        print("skipped: no Chromium is installed (Debian: apt-get install chromium)")
        return 77
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        shutil.copytree(root / "examples" / "game", work / "game")
        game = work / "game"
        run(bin_dir / "gfxbuild", "game.toml", "--report", "build/report.html", cwd=game)
        gfx = json.loads((game / "build" / "gfx.json").read_text())
        assets = [(a, "sprite") for a in gfx["sprites"]] + [(a, "fix") for a in gfx.get("fixes", [])]
        variants = {p["number"]: [v["name"] for v in p["variants"]] for p in gfx["palettes"].get("named", [])}

        # romview's pictures, each asset alone, and with each palette variant it uses.
        references = {}
        for asset, layer in assets:
            frames = frames_of(asset, layer)
            used = {e["palette"] for f in frames for e in f["entries"]}
            for variant in [""] + [v for p in sorted(used) for v in variants.get(p, [])]:
                out = work / f"{asset['name']}-{variant or 'built'}.png"
                run(bin_dir / "romview", "gfx", "build/gfx.json", "--asset", asset["name"],
                    *(["--variant", variant] if variant else []), "-o", out, cwd=game)
                uri = "data:image/png;base64," + base64.b64encode(out.read_bytes()).decode()
                references[(asset["name"], variant)] = uri

        browser = cdp.Browser(chromium)
        try:
            for domain in ("Runtime", "Log", "Page"):
                browser.page(f"{domain}.enable")
            browser.page("Page.navigate", url=(game / "build" / "report.html").as_uri())
            opened = time.monotonic()
            check(browser.wait_for("document.body && document.body.dataset.ready === '1'"),
                  "the page draws everything (body[data-ready] is 1)")
            print(f"page ready in {time.monotonic() - opened:.2f} s")
            browser.evaluate(COMPARE)

            # Every frame, as built and with each variant.
            for (name, variant), uri in references.items():
                asset, layer = next((a, l) for a, l in assets if a["name"] == name)
                rects = [[f["x"], f["y"], f["width"], f["height"]] for f in frames_of(asset, layer)]
                if variant:
                    check(browser.evaluate(f"chooseVariant({json.dumps(name)}, {json.dumps(variant)})"),
                          f"{name}: the page offers variant {variant}")
                result = browser.evaluate(f"compareFrames({json.dumps(name)}, {json.dumps(uri)}, {json.dumps(rects)})")
                check(result["compared"] == len(rects), f"{name} ({variant or 'as built'}): "
                      f"{result['compared']} frame pictures on the page, {len(rects)} in the map")
                check(not result["differences"], f"{name} ({variant or 'as built'}): frames differ from romview's: "
                      f"{result['differences'][:3]}")
                if variant:
                    check(result["differsFrom"] > 0, f"{name}: variant {variant} changes no pixel")
                    browser.evaluate(f"chooseVariant({json.dumps(name)}, '')")

            # The hero's idle animation: stepped, then played.
            hero = next(a for a, l in assets if a["name"] == "hero")
            order = hero["data"]["idle_frames"]
            ticks = hero["data"]["idle_ticks"]
            stepped = browser.evaluate("stepAnimation('hero', 'idle', %d)" % (2 * len(order)))
            first = stepped.pop(0)["step"]
            check([s["frame"] for s in stepped] == [order[(first + i + 1) % len(order)] for i in range(2 * len(order))],
                  f"stepping the idle animation shows its frames in order: {[s['frame'] for s in stepped]}")
            check(all(s["same"] for s in stepped), "each step shows its frame's picture")
            samples = browser.evaluate("playAnimation('hero', 'idle', 2500, 15)", timeout=30)
            seen = [s["frame"] for s in samples]
            # Consecutive captures one step apart (a loaded machine may let a
            # capture come late and miss a step: the page counts its steps).
            changes = [(a["frame"], b["frame"]) for a, b in zip(samples, samples[1:]) if b["shows"] == a["shows"] + 1]
            check(len(changes) >= 3, f"the animation plays: {len(changes)} changes in 2.5 s")
            check(all(s["same"] for s in samples), "every capture shows the picture of the frame it names")
            check(len({s["picture"] for s in samples}) >= 2, "two captures at different times differ")
            steps = [i for i in range(len(order))]
            ok = True
            for a, b in changes:
                # The step after a frame is the next in the animation (frames may repeat, so by step).
                ok &= any(order[i] == a and order[(i + 1) % len(order)] == b for i in steps)
            check(ok, f"the frames follow the animation's order: {seen}")
            # At its real speed: the short steps last 7 video frames, about 118 ms, by the page's
            # own clock of when each step came.
            came = {}
            for s in samples:
                came.setdefault(s["shows"], s["shownAt"])
            short = [came[n + 1] - came[n] for n in sorted(came) if n + 1 in came]
            expected = 1000 * min(ticks) / 59.19
            check(short and min(short) > 0.6 * expected and sorted(short)[len(short) // 2] < 1.6 * max(ticks) * 1000 / 59.19,
                  f"steps last their ticks at 59.19 frames a second: {short} (shortest expected {expected:.0f} ms)")

            # Pointing at a tile of the sprite ROM's fill names its owner.
            rom = next(r for r in gfx["roms"] if r["kind"] in ("cartridge-sprite", "cd-sprite"))
            tile = next(e["tile"] for f in frames_of(hero, "sprite") for e in f["entries"] if e["tile"] != 0)
            owner = next(a["name"] for a, l in assets if l == "sprite"
                         and any(e["tile"] == tile for f in frames_of(a, l) for e in f["entries"]))
            place = browser.evaluate("tilePlace(0, %d)" % (tile - rom["first_tile"]))
            browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=place[0], y=place[1])
            tip = browser.evaluate("document.getElementById('tip').hidden ? '' : document.getElementById('tip').innerText")
            check(f"sprite '{owner}'" in tip and f"({tile})" in tip,
                  f"pointing at sprite tile {tile} names its owner sprite '{owner}': {tip!r}")
            # The ROM's last tile: its files are 2 x 1 MiB, 128 bytes a tile, the example's few tiles at the start.
            last = 2 * (game / rom["files"][0]).stat().st_size // 128 - 1
            free = browser.evaluate("tilePlace(0, %d)" % last)
            browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=free[0], y=free[1])
            tip = browser.evaluate("document.getElementById('tip').innerText")
            check("free" in tip, f"a tile beyond the highest used is free: {tip!r}")

            if screenshots:
                # The sprite ROM's fill with a tile of the hero pointed at, and the hero's frames and animations.
                browser.evaluate("document.getElementById('roms').scrollIntoView(); true")
                place = browser.evaluate("tilePlace(0, %d, false)" % (tile - rom["first_tile"]))
                browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=place[0], y=place[1])
                picture = browser.page("Page.captureScreenshot", format="png")["data"]
                (screenshots / "report-fill.png").write_bytes(base64.b64decode(picture))
                browser.page("Emulation.setDeviceMetricsOverride", width=1280, height=1060, deviceScaleFactor=1, mobile=False)
                browser.evaluate("playerOf('hero', 'idle').querySelector('button.play').click();"
                                 "document.getElementById('asset-0').scrollIntoView(); true")
                browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=1, y=1)
                time.sleep(0.3)
                picture = browser.page("Page.captureScreenshot", format="png")["data"]
                (screenshots / "report-assets.png").write_bytes(base64.b64decode(picture))
                print(f"screenshots in {screenshots}")

            errors = cdp.console_errors(browser.drain())
            check(not errors, f"no error in the console: {errors}")
            tile_animation(browser, work)
        finally:
            browser.close()
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all checks passed")
    return 0


def tile_animation(browser, work):
    """The golden case's level: the cells that show the first frame of a tile
    animation the game plays from its tables step through its frames on the
    page, in order, each as romview draws that frame's unit."""
    case = work / "report-case"
    shutil.copytree(root / "tests" / "gfxbuild" / "cases" / "report", case, ignore=shutil.ignore_patterns("expected"))
    run(bin_dir / "gfxbuild", "game.toml", cwd=case)
    gfx = json.loads((case / "out" / "gfx.json").read_text())
    water = next(a for a in gfx["sprites"] if a["name"] == "water")
    level = gfx["tilemaps"][0]
    words = water["data"]["tile5_frames"]
    frames = [(words[i], words[i + 1]) for i in range(0, len(words), 2)]
    # Each frame's unit of the water tileset (one tile each), and the cells showing frame 0, with their flips.
    units = [next(u for u in water["frames"] if sprite_entry(u["strips"][0][0])["tile"] == sprite_entry(f)["tile"])
             for f in frames]
    height = level["height"]
    cells = []
    for x in range(level["width"]):
        for y in range(height):
            first, second = level["words"][2 * (x * height + y)], level["words"][2 * (x * height + y) + 1]
            if first == frames[0][0] and second & ~3 == frames[0][1] & ~3:
                cells.append([x, y, (second ^ frames[0][1]) & 3])
    check(len(cells) >= 2, f"the level shows tile 5's first frame: {cells}")
    out = work / "water.png"
    run(bin_dir / "romview", "gfx", "out/gfx.json", "--asset", "water", "-o", out, cwd=case)
    uri = "data:image/png;base64," + base64.b64encode(out.read_bytes()).decode()
    browser.drain()
    browser.page("Page.navigate", url=(case / "out" / "report.html").as_uri())
    check(browser.wait_for("document.body && document.body.dataset.ready === '1'"), "the case's page draws everything")
    browser.evaluate(COMPARE)
    seen = browser.evaluate("watchCells('level', %s, %s, %s, 2500, 15)" % (
        json.dumps(uri), json.dumps([[u["x"], u["y"]] for u in units]), json.dumps(cells)), timeout=30)
    check(all(s >= 0 for s in seen), f"every capture of the animated cells shows a frame of the animation: {seen[:40]}")
    changes = [(a, b) for a, b in zip(seen, seen[1:]) if a != b]
    check(len(changes) >= 3 and all(b == (a + 1) % len(frames) for a, b in changes),
          f"the cells step through the animation's frames in order: {seen[:40]}")
    errors = cdp.console_errors(browser.drain())
    check(not errors, f"no error in the console of the case's page: {errors}")


# Helpers run inside the page: they read pixels of the page's canvases.
COMPARE = r"""
window.pixelsOf = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
window.same = (a, b) => {
  if (a.length !== b.length) return -2;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i + 3] !== b[i + 3]) return i / 4;
    if (a[i + 3] === 255 && (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2])) return i / 4;
  }
  return -1;
};
window.framesOf = (asset) => [...document.querySelectorAll('canvas.frame')].filter((c) => c.dataset.asset === asset);
window.compareFrames = async (asset, uri, rects) => {
  const image = new Image();
  image.src = uri;
  await image.decode();
  const reference = document.createElement('canvas');
  reference.width = image.width;
  reference.height = image.height;
  const g = reference.getContext('2d');
  g.drawImage(image, 0, 0);
  const differences = [];
  let compared = 0, differsFrom = 0;
  for (const canvas of framesOf(asset)) {
    const [x, y, w, h] = rects[Number(canvas.dataset.frame)];
    if (canvas.width !== w || canvas.height !== h) {
      differences.push({ frame: canvas.dataset.frame, size: [canvas.width, canvas.height], expected: [w, h] });
      continue;
    }
    const want = g.getImageData(x, y, w, h).data, got = pixelsOf(canvas);
    const at = same(got, want);
    if (at >= 0) differences.push({ frame: canvas.dataset.frame, pixel: [at % w, Math.floor(at / w)],
                                    got: [...got.slice(4 * at, 4 * at + 4)], want: [...want.slice(4 * at, 4 * at + 4)] });
    if (canvas.dataset.built && same(got, JSON.parse(canvas.dataset.built)) >= 0) ++differsFrom;
    canvas.dataset.built = canvas.dataset.built || JSON.stringify([...got]);
    ++compared;
  }
  return { compared, differences, differsFrom };
};
window.chooseVariant = (asset, variant) => {
  const box = [...document.querySelectorAll('.asset')].find((b) => b.dataset.asset === asset);
  const select = box && box.querySelector('select.variant');
  if (!select || ![...select.options].some((o) => o.value === variant)) return false;
  select.value = variant;
  select.dispatchEvent(new Event('change'));
  return true;
};
window.playerOf = (asset, animation) =>
  [...document.querySelectorAll('.player')].find((p) => p.dataset.asset === asset && p.dataset.animation === animation);
// Does the player's picture equal the frame's own picture on the page?
window.showsFrame = (player) => {
  const frame = framesOf(player.dataset.asset).find((c) => c.dataset.frame === player.dataset.frame);
  const canvas = player.querySelector('canvas');
  const got = pixelsOf(canvas), want = pixelsOf(frame);
  return canvas.width === frame.width && canvas.height === frame.height && same(got, want) < 0;
};
window.stepAnimation = (asset, animation, steps) => {
  const player = playerOf(asset, animation);
  player.querySelector('button.pause').click();
  const out = [{ step: Number(player.dataset.step) }];
  for (let i = 0; i < steps; ++i) {
    player.querySelector('button.step').click();
    out.push({ frame: Number(player.dataset.frame), same: showsFrame(player) });
  }
  return out;
};
window.playAnimation = async (asset, animation, length, every) => {
  const player = playerOf(asset, animation);
  player.querySelector('button.play').click();
  const out = [], start = performance.now();
  while (performance.now() - start < length) {
    await new Promise((done) => setTimeout(done, every));
    const pixels = pixelsOf(player.querySelector('canvas'));
    let hash = 0;
    for (let i = 0; i < pixels.length; i += 7) hash = (hash * 31 + pixels[i]) | 0;
    out.push({ time: performance.now() - start, frame: Number(player.dataset.frame), same: showsFrame(player), picture: hash,
               shows: Number(player.dataset.shows), shownAt: Number(player.dataset.shownAt) - start });
  }
  return out;
};
// Which frame the cells of a tile map show, again and again: each frame is
// the 16x16 part of romview's picture at `places[k]`, turned as each cell is.
window.watchCells = async (name, uri, places, cells, length, every) => {
  const image = new Image();
  image.src = uri;
  await image.decode();
  const wants = places.map(([x, y]) => [0, 1, 2, 3].map((flips) => {
    const c = document.createElement('canvas');
    c.width = c.height = 16;
    const g = c.getContext('2d');
    g.translate(flips & 1 ? 16 : 0, flips & 2 ? 16 : 0);
    g.scale(flips & 1 ? -1 : 1, flips & 2 ? -1 : 1);
    g.drawImage(image, x, y, 16, 16, 0, 0, 16, 16);
    return pixelsOf(c);
  }));
  const map = document.querySelector('canvas.map[data-map="' + name + '"]');
  const g = map.getContext('2d');
  const out = [], start = performance.now();
  while (performance.now() - start < length) {
    await new Promise((done) => setTimeout(done, every));
    const shown = cells.map(([x, y, flips]) => {
      const got = g.getImageData(16 * x, 16 * y, 16, 16).data;
      return wants.findIndex((w) => same(got, w[flips]) < 0);
    });
    out.push(shown.every((k) => k === shown[0]) ? shown[0] : -2);
  }
  return out;
};
// The centre of tile `index` of ROM `rom`'s fill picture, in the window.
window.tilePlace = (rom, index, scroll = true) => {
  const canvas = document.querySelector('canvas.fill-grid[data-rom="' + rom + '"]');
  if (scroll) canvas.scrollIntoView({ block: 'center' });
  const box = canvas.getBoundingClientRect();
  const columns = Number(canvas.dataset.columns), cell = Number(canvas.dataset.cell);
  return [box.left + (index % columns + 0.5) * cell, box.top + (Math.floor(index / columns) + 0.5) * cell];
};
true;
"""

if __name__ == "__main__":
    sys.exit(main())
