out/c1.rom out/c2.rom out/s1.rom out/palettes.bin out/gfx.h out/gfx.json: game.toml many.pcx frames.pcx text.pcx maker.pcx
