#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "romview/sheet.h"

namespace kit {

// Fills `row` (width colour numbers) with pixel row y, rows asked for in
// order; false stops the encoding (the caller keeps its own reason).
using RowSource = std::function<bool(std::uint32_t y, std::uint8_t* row)>;

// Encodes an indexed PNG of 4 bits per pixel whose 16 palette entries are
// `palette`, with colour 0 transparent when asked. False with `error` when
// this build has no PNG support, libpng fails, or a row cannot be made.
bool encodeIndexedPng(std::uint32_t width, std::uint32_t height, const SheetPalette& palette, bool transparent,
                      const RowSource& rows, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace kit
