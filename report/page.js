"use strict";
// The page of a graphics set: everything is drawn here from the set's data
// and the pictures gfxbuild drew from its ROMs; nothing is fetched.
const set = JSON.parse(document.getElementById("set").textContent);
const when = JSON.parse(document.getElementById("when").textContent);

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

const hex = (n, digits) => "0x" + n.toString(16).toUpperCase().padStart(digits || 1, "0");
const plural = (n, word) => n + " " + word + (n === 1 ? "" : "s");

function picture(uri) {
  const image = new Image();
  image.src = uri;
  return image.decode().then(() => image);
}

// A palette's colours as red, green and blue, by palette number.
const paletteRgb = new Map();
function coloursOf(number) {
  if (!paletteRgb.has(number)) {
    const palette = set.palettes.find((p) => p.number === number);
    paletteRgb.set(number, palette ? palette.colours.map((c) => [1, 3, 5].map((k) => parseInt(c.slice(k, k + 2), 16))) : []);
  }
  return paletteRgb.get(number);
}

// An asset drawn with a palette swap, from its picture of palette and colour
// numbers (red the palette's low byte, green the colour, blue the high
// byte): `swap` names the palette each swapped number is drawn with.
function swapped(numbers, swap) {
  const canvas = el("canvas", { width: numbers.width, height: numbers.height });
  const g = canvas.getContext("2d");
  g.drawImage(numbers, 0, 0);
  const image = g.getImageData(0, 0, numbers.width, numbers.height);
  const a = image.data;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i + 3] !== 255) continue;
    const number = a[i] | (a[i + 2] << 8);
    const drawnWith = swap[number] !== undefined ? swap[number] : number;
    const rgb = coloursOf(drawnWith)[a[i + 1]] || [0, 0, 0];
    a[i] = rgb[0];
    a[i + 1] = rgb[1];
    a[i + 2] = rgb[2];
  }
  g.putImageData(image, 0, 0);
  return canvas;
}

// Each owner's colour on the fill pictures.
function ownerColour(index) {
  const owner = set.owners[index];
  if (owner.kind === "free") return "#24262c";
  if (owner.kind === "system") return "#f0f0f0";
  if (owner.kind === "startup") return "#d4af37";
  if (owner.kind === "reserved") return "#6d7480";
  if (owner.kind === "tilemap") return "hsl(" + (70 + (index * 137.508) % 300).toFixed(1) + ", 45%, 38%)";
  // Hues away from the startup animation's gold.
  return "hsl(" + (70 + (index * 137.508) % 300).toFixed(1) + ", 70%, 58%)";
}

// Which frames use each tile of a layer, and where the first of them shows
// it in its asset's picture; made when first asked.
const usersOf = {};
function tileIndex(layer) {
  if (!usersOf[layer]) {
    const index = new Map();
    const sprite = layer === "sprite", side = sprite ? 16 : 8;
    set.assets.forEach((asset, a) => {
      if (asset.layer !== layer) return;
      asset.units.forEach((unit, u) => {
        const name = asset.name + " " + (sprite ? "frame" : "cell") + " " + u;
        unit.lines.forEach((line, l) => line.forEach(([number, , flips, auto], i) => {
          const first = auto ? number - (number % auto) : number;
          for (let k = 0; k < (auto || 1); ++k) {
            let entry = index.get(first + k);
            if (!entry) {
              const [x, y] = auto && unit.phases ? unit.phases[k] : [unit.x, unit.y];
              entry = { users: [], asset: a, x: x + (sprite ? l : i) * side, y: y + (sprite ? i : l) * side, flips };
              index.set(first + k, entry);
            }
            if (entry.users[entry.users.length - 1] !== name) entry.users.push(name);
          }
        }));
      });
    });
    usersOf[layer] = index;
  }
  return usersOf[layer];
}

// Each asset's picture as built, once decoded.
const builtPictures = [];

// Tile `tile` of a layer drawn large: from the first frame that shows it
// (turned back where the frame shows it flipped), or from the page's
// pictures of the tiles no frame shows.
function largeTile(layer, tile, atlases) {
  const side = layer === "sprite" ? 16 : 8, scale = layer === "sprite" ? 8 : 12;
  const canvas = el("canvas", { width: side * scale, height: side * scale });
  const g = canvas.getContext("2d");
  g.imageSmoothingEnabled = false;
  const shown = tileIndex(layer).get(tile);
  if (shown && builtPictures[shown.asset]) {
    g.translate(shown.flips & 1 ? side * scale : 0, shown.flips & 2 ? side * scale : 0);
    g.scale(shown.flips & 1 ? -1 : 1, shown.flips & 2 ? -1 : 1);
    g.drawImage(builtPictures[shown.asset], shown.x, shown.y, side, side, 0, 0, side * scale, side * scale);
    return canvas;
  }
  const atlas = atlases[layer];
  const at = atlas ? atlas.place.get(tile) : undefined;
  if (at === undefined) return null;
  g.drawImage(atlas.image, (at % atlas.across) * side, Math.floor(at / atlas.across) * side, side, side,
              0, 0, side * scale, side * scale);
  return canvas;
}

// The summary: the build's own lines, when, and every note.
function summary() {
  document.getElementById("title").textContent = set.title;
  document.getElementById("counts").textContent = set.summary.join("\n");
  document.getElementById("time").textContent =
    "Built " + when.stamp + " in " + when.milliseconds + " ms.";
  const notes = document.getElementById("notes");
  if (set.notes.length === 0) notes.append(el("li", { class: "dim", text: "No notes." }));
  for (const note of set.notes) {
    const item = el("li", { class: note.kind });
    item.append(note.kind === "warning" ? "warning: " : "note: ");
    if (note.link) item.append(el("a", { href: "#" + note.link, text: note.text }));
    else item.append(note.text);
    notes.append(item);
  }
}

// The tooltip over a fill picture.
const tip = document.getElementById("tip");
function showTip(event, lines, drawTile) {
  tip.replaceChildren(...lines.map((line) => el("div", { text: line })));
  if (drawTile) tip.append(drawTile);
  tip.hidden = false;
  const x = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 4);
  const y = Math.min(event.clientY + 14, window.innerHeight - tip.offsetHeight - 4);
  tip.style.left = Math.max(0, x) + "px";
  tip.style.top = Math.max(0, y) + "px";
}
function hideTip() {
  tip.hidden = true;
}

// Each ROM as a grid of its tiles, coloured by owner.
async function roms() {
  const section = document.getElementById("roms");
  const atlases = {};
  for (const [layer, atlas] of Object.entries(set.atlases)) {
    atlases[layer] = { ...atlas, image: await picture(atlas.uri), place: new Map(atlas.tiles.map((t, i) => [t, i])) };
  }
  if (set.roms.length === 0) section.append(el("p", { class: "dim", text: "No ROM written." }));
  set.roms.forEach((rom, r) => {
    const owners = new Uint32Array(rom.capacity);
    let at = 0;
    const counts = new Map();
    for (const [owner, count] of rom.owners) {
      owners.fill(owner, at, at + count);
      at += count;
      counts.set(owner, (counts.get(owner) || 0) + count);
    }
    let columns = 32;
    while (columns * columns < rom.capacity && columns < 1024) columns *= 2;
    const cell = Math.max(1, Math.floor(512 / columns));
    const rows = Math.ceil(rom.capacity / columns);
    const canvas = el("canvas", { width: columns * cell, height: rows * cell, class: "fill-grid", "data-rom": r,
                                  "data-columns": columns, "data-cell": cell });
    const g = canvas.getContext("2d");
    for (let t = 0; t < rom.capacity;) {
      const owner = owners[t];
      let n = 1;
      while (t + n < rom.capacity && owners[t + n] === owner && (t + n) % columns !== 0) ++n;
      g.fillStyle = ownerColour(owner);
      g.fillRect((t % columns) * cell, Math.floor(t / columns) * cell, n * cell, cell);
      t += n;
    }
    canvas.addEventListener("mousemove", (event) => {
      const box = canvas.getBoundingClientRect();
      const column = Math.floor((event.clientX - box.left) / cell), row = Math.floor((event.clientY - box.top) / cell);
      const index = row * columns + column;
      if (column < 0 || column >= columns || index < 0 || index >= rom.capacity) return hideTip();
      const tile = rom.first + index;
      const owner = set.owners[owners[index]];
      const shown = owner.kind === "free" ? undefined : tileIndex(rom.layer).get(tile);
      const users = shown ? shown.users : [];
      const lines = ["tile " + hex(tile) + " (" + tile + ")", owner.name];
      if (users.length) lines.push("used by " + users.slice(0, 6).join(", ") + (users.length > 6 ? ", and " + (users.length - 6) + " more" : ""));
      const large = owner.kind === "free" ? null : largeTile(rom.layer, tile, atlases);
      tip.dataset.owner = owner.name;
      tip.dataset.tile = tile;
      showTip(event, lines, large);
    });
    canvas.addEventListener("mouseleave", hideTip);
    const legend = el("ul", { class: "legend" });
    const order = [...counts.keys()].sort((a, b) => (a === 0) - (b === 0) || a - b);
    for (const owner of order) {
      const share = (100 * counts.get(owner) / rom.capacity).toFixed(1);
      legend.append(el("li", {}, el("span", { class: "swatch", style: "background:" + ownerColour(owner) }),
                       set.owners[owner].name + ": " + plural(counts.get(owner), "tile") + " (" + share + "%)"));
    }
    // The set's own tiles, and those kept for the system or the game.
    let art = 0;
    for (const [owner, count] of counts) {
      if (set.owners[owner].kind === "asset" || set.owners[owner].kind === "tilemap") art += count;
    }
    const full = (100 * rom.used / rom.capacity).toFixed(1);
    section.append(el("h3", { text: rom.what + ": " + rom.files.join(", ") }),
                   el("p", { class: "dim", text: "tiles " + rom.first + " to " + (rom.first + rom.capacity - 1) + ": " +
                             plural(art, "tile") + " of the set's, " + (rom.used - art) + " kept for the system or the game; " +
                             full + "% of " + rom.capacity + " taken. Point at a tile to see it." }),
                   el("div", { class: "fill" }, canvas, legend));
  });
}

function palettes() {
  const section = document.getElementById("palettes");
  const table = el("table", {}, el("tr", {}, el("th", { text: "#" }), el("th", { text: "name" }), el("th", { text: "colours" }),
                                   el("th", { text: "used by" }), el("th", { text: "fill" })));
  for (const p of set.palettes) {
    const colours = el("div", { class: "colours" });
    p.colours.forEach((colour, c) => {
      const swatch = el("span", { title: c + ": " + hex(p.words[c], 4) + (c === 0 ? " (transparent)" : "") });
      if (c === 0) swatch.className = "transparent";
      else swatch.style.background = colour;
      colours.append(swatch);
    });
    const words = el("div", { class: "words", text: p.words.map((w) => w.toString(16).toUpperCase().padStart(4, "0")).join(" ") });
    const fill = p.name ? "" : p.coloursUsed + " of 15 colours";
    table.append(el("tr", { id: "palette-" + p.number }, el("td", { text: p.number }), el("td", { text: p.name || "" }),
                    el("td", {}, colours, words), el("td", { text: p.users.join(", ") || "-" }),
                    el("td", { class: "dim", text: fill })));
  }
  section.append(table);
}

// An animation player: its steps' pictures at their durations, with play,
// pause and step.
function player(asset, animation, sheet) {
  const width = Math.max(...animation.steps.map((s) => asset.units[s.frame].width));
  const height = Math.max(...animation.steps.map((s) => asset.units[s.frame].height));
  const canvas = el("canvas", { width, height, class: "animation" });
  canvas.style.width = 2 * width + "px";
  const g = canvas.getContext("2d");
  let step = 0, timer = null, current = sheet;
  const label = el("span", { class: "dim" });
  const box = el("figure", { class: "player", "data-asset": asset.name, "data-animation": animation.name });
  const show = () => {
    const s = animation.steps[step];
    const unit = asset.units[s.frame];
    const [x, y] = unit.phases ? unit.phases[s.phase] : [unit.x, unit.y];
    g.clearRect(0, 0, width, height);
    g.drawImage(current.image, x, y, unit.width, unit.height, 0, 0, unit.width, unit.height);
    box.dataset.step = step;
    box.dataset.frame = s.frame;
    box.dataset.phase = s.phase;
    // How many steps it has shown, and when the last came, by the page's clock.
    box.dataset.shows = Number(box.dataset.shows || 0) + 1;
    box.dataset.shownAt = performance.now();
    label.textContent = " step " + (step + 1) + "/" + animation.steps.length + ": frame " + s.frame +
                        (animation.auto ? " phase " + s.phase : "") + ", " + plural(s.ticks, "tick");
  };
  const schedule = () => {
    timer = setTimeout(() => {
      step = (step + 1) % animation.steps.length;
      show();
      schedule();
    }, 1000 * animation.steps[step].ticks / set.frameRate);
  };
  const play = () => { if (!timer) schedule(); box.dataset.playing = "1"; };
  const pause = () => { clearTimeout(timer); timer = null; box.dataset.playing = "0"; };
  box.append(canvas, el("figcaption", {}, el("b", { text: animation.name }), label, el("br"),
                        el("button", { class: "play", onclick: play, text: "play" }), " ",
                        el("button", { class: "pause", onclick: pause, text: "pause" }), " ",
                        el("button", { class: "step", onclick: () => { pause(); step = (step + 1) % animation.steps.length; show(); }, text: "step" })));
  box.repaint = (sheetNow) => { current = sheetNow; show(); };
  show();
  play();
  return box;
}

async function assets() {
  const section = document.getElementById("assets");
  if (set.assets.length === 0) section.append(el("p", { class: "dim", text: "No asset." }));
  for (const [i, asset] of set.assets.entries()) {
    const sheets = {};
    for (const [variant, uri] of Object.entries(asset.sheets)) sheets[variant] = { image: await picture(uri) };
    if (asset.numbers) {
      const numbers = await picture(asset.numbers);
      for (const [variant, swap] of Object.entries(asset.swaps)) sheets[variant] = { image: swapped(numbers, swap) };
    }
    const box = el("div", { class: "asset", id: "asset-" + i, "data-asset": asset.name });
    const unitWord = asset.layer === "sprite" ? "frame" : "cell";
    box.append(el("h3", { text: asset.layer + " '" + asset.name + "' " }),
               el("p", { class: "dim", text: asset.picture + ": " + plural(asset.units.length, unitWord) }));
    // Too large for the page: the summary's warning says what draws it.
    if (!sheets[""]) {
      box.append(el("p", { class: "warning", text: "too large to draw here (see the summary)" }));
      section.append(box);
      continue;
    }
    builtPictures[i] = sheets[""].image;
    const frames = el("div", { class: "frames" });
    const canvases = [];
    asset.units.forEach((unit, u) => {
      const canvas = el("canvas", { width: unit.width, height: unit.height, class: "frame", "data-asset": asset.name, "data-frame": u });
      const scale = unit.width <= 64 && unit.height <= 64 ? 2 : 1;
      canvas.style.width = scale * unit.width + "px";
      canvases.push(canvas);
      let text = unitWord + " " + u + ": ";
      if (unit.strips !== undefined) text += plural(unit.strips, "strip") + ", ";
      text += plural(unit.tiles, "tile") + ", " + unit.shared + " shared, " + unit.mirrored + " mirrored";
      if (unit.blank !== undefined) text += ", " + unit.blank + " blank";
      // Many small cells (a tileset) keep their numbers only, the rest on pointing.
      const many = asset.units.length > 48 && unit.width <= 32;
      const caption = el("figcaption", { text: many ? String(u) : text });
      if (unit.warning) caption.append(el("div", { class: "warning", text: unit.warning }));
      frames.append(el("figure", { title: text }, canvas, caption));
    });
    const players = el("div", { class: "players" });
    const boxes = asset.animations.map((animation) => player(asset, animation, sheets[""]));
    players.append(...boxes);
    const paint = (variant) => {
      const sheet = sheets[variant];
      asset.units.forEach((unit, u) => {
        const g = canvases[u].getContext("2d");
        g.clearRect(0, 0, unit.width, unit.height);
        g.drawImage(sheet.image, unit.x, unit.y, unit.width, unit.height, 0, 0, unit.width, unit.height);
      });
      for (const b of boxes) b.repaint(sheet);
      box.dataset.variant = variant;
    };
    const variants = Object.keys(sheets);
    if (variants.length > 1) {
      const choose = el("select", { class: "variant", onchange: (event) => paint(event.target.value) });
      for (const v of variants) choose.append(el("option", { value: v, text: v === "" ? "palette as built" : "variant " + v }));
      box.append(el("label", {}, "palette: ", choose));
    }
    box.append(frames);
    if (boxes.length) box.append(el("h3", { text: "animations" }), players);
    paint("");
    section.append(box);
  }
}

// Each tile map drawn whole: its auto-animated cells stepping at the
// hardware's speed, the cells of a tile animation the game plays from its
// tables stepping at theirs, its objects outlined.
async function tileMaps() {
  const section = document.getElementById("maps");
  if (set.tileMaps.length === 0) section.append(el("p", { class: "dim", text: "No tile map." }));
  for (const [i, map] of set.tileMaps.entries()) {
    const images = [];
    for (const uri of map.pictures) images.push(await picture(uri));
    if (images.length === 0) {
      section.append(el("div", { class: "asset", id: "map-" + i, "data-map": map.name },
                        el("h3", { text: "tilemap '" + map.name + "' " }),
                        el("p", { class: "warning", text: "too large to draw here (see the summary)" })));
      continue;
    }
    const side = map.side, width = map.width * side, height = map.height * side;
    const canvas = el("canvas", { class: "map", width, height, "data-map": map.name });
    const g = canvas.getContext("2d");
    g.imageSmoothingEnabled = false;
    let phase = 0;
    const steps = map.tileAnimations.map(() => 0);
    const paint = () => {
      g.clearRect(0, 0, width, height);
      g.drawImage(images[phase], 0, 0);
      map.tileAnimations.forEach((t, a) => {
        const asset = set.assets[t.asset];
        if (!builtPictures[t.asset]) return;
        const unit = asset.units[asset.animations[t.animation].steps[steps[a]].frame];
        for (const [x, y, flips] of t.cells) {
          g.save();
          g.clearRect(x * side, y * side, side, side);
          g.translate(x * side + (flips & 1 ? side : 0), y * side + (flips & 2 ? side : 0));
          g.scale(flips & 1 ? -1 : 1, flips & 2 ? -1 : 1);
          g.drawImage(builtPictures[t.asset], unit.x, unit.y, side, side, 0, 0, side, side);
          g.restore();
        }
      });
    };
    const view = el("div", { class: "mapview" }, canvas);
    for (const o of map.objects) {
      const box = el("div", { class: "object" }, el("span", { text: o.name || o.type || "object" }));
      view.append(box);
      box.dataset.place = [o.x, o.y, o.width, o.height].join(",");
    }
    const zoom = (z) => {
      canvas.style.width = width * z + "px";
      canvas.style.height = height * z + "px";
      for (const box of view.querySelectorAll(".object")) {
        const [x, y, w, h] = box.dataset.place.split(",").map(Number);
        Object.assign(box.style, { left: x * z + "px", top: y * z + "px", width: Math.max(1, w * z) + "px", height: Math.max(1, h * z) + "px" });
      }
    };
    const animated = [];
    if (images.length > 1) animated.push("auto-animated cells in " + images.length + " phases");
    for (const t of map.tileAnimations) {
      animated.push(plural(t.cells.length, "cell") + " of " + set.assets[t.asset].name + "'s " + set.assets[t.asset].animations[t.animation].name);
    }
    const box = el("div", { class: "asset", id: "map-" + i, "data-map": map.name });
    box.append(el("h3", { text: "tilemap '" + map.name + "' " }),
               el("p", { class: "dim", text: map.file + ": " + map.width + " x " + map.height + " cells of " + side + " x " + side +
                         " (" + (map.layer === "sprite" ? "sprite strips" : "the fix layer") + ")" +
                         (animated.length ? ", " + animated.join(", ") + " animating" : "") +
                         (map.objects.length ? ", " + plural(map.objects.length, "object") : "") }),
               el("label", {}, "zoom ", el("button", { onclick: () => zoom(1), text: "1x" }), " ", el("button", { onclick: () => zoom(2), text: "2x" })));
    if (map.warning) box.append(el("p", { class: "warning", text: map.warning }));
    box.append(el("div", { class: "scroller" }, view));
    zoom(1);
    paint();
    if (images.length > 1) {
      setInterval(() => {
        phase = (phase + 1) % images.length;
        paint();
      }, 1000 * set.autoTicks / set.frameRate);
    }
    map.tileAnimations.forEach((t, a) => {
      const animation = set.assets[t.asset].animations[t.animation];
      const next = () => setTimeout(() => {
        steps[a] = (steps[a] + 1) % animation.steps.length;
        paint();
        next();
      }, 1000 * animation.steps[steps[a]].ticks / set.frameRate);
      next();
    });
    section.append(box);
  }
}

function budget() {
  const hw = set.hardware;
  const section = document.getElementById("budget");
  const bar = (n, most) => el("span", { class: "bar" + (n > most ? " over" : "") }, el("i", { style: "width:" + Math.min(100, 100 * n / most) + "%" }));
  const table = el("table", {}, el("tr", {}, el("th", { text: "what" }), el("th", { text: "takes" }), el("th", { text: "of the hardware's" })));
  for (const b of set.budget) {
    const name = el("td", {}, el("a", { href: "#" + b.link, text: b.name }));
    if (b.sprites !== undefined) {
      table.append(el("tr", {}, name, el("td", { text: plural(b.sprites, "sprite") + ", " + b.perLine + " on a line" }),
                      el("td", {}, bar(b.sprites, hw.sprites), " of " + hw.sprites + " ", bar(b.perLine, hw.perLine), " of " + hw.perLine + " on a line")));
    } else {
      const [across, down] = b.cells;
      table.append(el("tr", {}, name, el("td", { text: across + " x " + down + " fix cells" }),
                      el("td", {}, bar(across, hw.fixAcross), " of " + hw.fixAcross + " across ", bar(down, hw.fixDown), " of " + hw.fixDown + " down")));
    }
  }
  section.append(el("p", { class: "dim", text: "Sprites: one a 16-pixel column of a frame or a map, 32 tiles tall at most. Each sprite frame is counted as shown alone." }), table);
}

summary();
palettes();
budget();
Promise.all([roms(), assets().then(tileMaps)]).then(
  () => { document.body.dataset.ready = "1"; },
  (error) => { document.body.dataset.ready = "failed"; console.error(error); });
