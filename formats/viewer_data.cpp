/*
 * Lays out the viewer's data as one run of 16-bit words whose blocks refer to each other by
 * absolute address. A block can only hold addresses that are already known, so the leaves go
 * first: write lists before tracks, tracks and view before their page, pages before the page
 * table, the header after everything. One Blocks object is passed through all of it, and its
 * length so far decides the next address. Words turn into bytes only at the end.
 */
#include "formats/viewer_data.h"

namespace kit {

namespace {

// Words placed one block after another from a base address; a block is
// placed whole once what it points to has been placed.
class Blocks {
 public:
  explicit Blocks(std::uint32_t base) : base_(base) {}

  // The address is taken before the append: with base 0x1000 and three words placed, the next
  // block lies at 0x1006. Blocks are only ever appended, so an address once returned stays right.
  std::uint32_t place(const std::vector<std::uint16_t>& block) {
    const std::uint32_t at = base_ + static_cast<std::uint32_t>(2 * words_.size());
    words_.insert(words_.end(), block.begin(), block.end());
    return at;
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(2 * words_.size());
    for (const std::uint16_t w : words_) {
      out.push_back(static_cast<std::uint8_t>(w >> 8));
      out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return out;
  }

 private:
  std::uint32_t base_;
  std::vector<std::uint16_t> words_;
};

void address(std::vector<std::uint16_t>& block, std::uint32_t at) {
  block.push_back(static_cast<std::uint16_t>(at >> 16));
  block.push_back(static_cast<std::uint16_t>(at & 0xFFFF));
}

// (count, address, modulo, words)..., 0.
void appendWrites(std::vector<std::uint16_t>& block, const WriteList& writes) {
  for (const VramWrite& w : writes) {
    // An empty write is dropped, because its count of 0 would read as the end of the list.
    if (w.words.empty()) continue;
    block.push_back(static_cast<std::uint16_t>(w.words.size()));
    block.push_back(w.address);
    block.push_back(w.modulo);
    block.insert(block.end(), w.words.begin(), w.words.end());
  }
  block.push_back(0);
}

// An empty list still becomes a block, the single word 0, so the address returned always leads to
// a terminated list.
std::uint32_t placeWrites(Blocks& blocks, const WriteList& writes) {
  std::vector<std::uint16_t> block;
  appendWrites(block, writes);
  return blocks.place(block);
}

std::uint32_t placePage(Blocks& blocks, const ViewerPageData& page) {
  const std::uint32_t setup = placeWrites(blocks, page.setup);
  std::vector<std::uint32_t> tracks;
  for (const std::vector<TrackStep>& steps : page.tracks) {
    std::vector<std::uint32_t> lists;
    // All the step lists are placed before the track block, which then takes three words a step:
    // the frames and the list's address.
    for (const TrackStep& step : steps) lists.push_back(placeWrites(blocks, step.writes));
    std::vector<std::uint16_t> track{static_cast<std::uint16_t>(steps.size())};
    for (std::size_t s = 0; s < steps.size(); ++s) {
      track.push_back(steps[s].frames);
      address(track, lists[s]);
    }
    tracks.push_back(blocks.place(track));
  }
  // Stays 0 for a page without a view, and the page block carries that 0 where the address would
  // be.
  std::uint32_t view = 0;
  if (page.view) {
    const ViewerView& v = *page.view;
    const std::uint32_t words = blocks.place(v.words);
    std::vector<std::uint16_t> block{static_cast<std::uint16_t>(v.fix ? 1 : 0), v.mapWidth, v.mapHeight, v.across,
                                     v.down, v.first, v.row, 0};
    address(block, words);
    view = blocks.place(block);
  }
  // Six fixed words, then two for each track, so track t's address starts at word 6 + 2t.
  std::vector<std::uint16_t> block;
  address(block, setup);
  block.push_back(page.autoAnimated ? 1 : 0);
  block.push_back(static_cast<std::uint16_t>(tracks.size()));
  address(block, view);
  for (const std::uint32_t t : tracks) address(block, t);
  return blocks.place(block);
}

}  // namespace

std::vector<std::uint8_t> viewerDataBytes(const ViewerData& data, std::uint32_t base, std::uint32_t& header) {
  Blocks blocks(base);
  const std::uint32_t palettes = blocks.place({data.palettes.begin(), data.palettes.end()});
  std::vector<std::uint32_t> variants;
  for (const ViewerVariant& v : data.variants) {
    std::vector<std::uint16_t> block;
    for (const auto& [number, words] : v.palettes) {
      block.push_back(number);
      block.insert(block.end(), words.begin(), words.end());
    }
    // 0xFFFF ends the palette entries, so it can't serve as a palette number. The label's writes
    // follow directly in the same block.
    block.push_back(0xFFFF);
    appendWrites(block, v.label);
    variants.push_back(blocks.place(block));
  }
  std::vector<std::uint16_t> variantList{static_cast<std::uint16_t>(variants.size())};
  for (const std::uint32_t v : variants) address(variantList, v);
  const std::uint32_t variantTable = blocks.place(variantList);
  std::vector<std::uint32_t> pages;
  for (const ViewerPageData& page : data.pages) pages.push_back(placePage(blocks, page));
  std::vector<std::uint16_t> pageList{static_cast<std::uint16_t>(pages.size())};
  for (const std::uint32_t p : pages) address(pageList, p);
  const std::uint32_t pageTable = blocks.place(pageList);
  std::vector<std::uint16_t> head{0x4B56, 1};  // "KV", version 1
  address(head, palettes);
  address(head, variantTable);
  address(head, pageTable);
  head.push_back(data.emptyFixWord);
  head.push_back(data.autoAnimationSpeed);
  // The header is ten words long and placed last, so it starts 20 bytes before the end of the
  // returned data.
  header = blocks.place(head);
  return blocks.bytes();
}

}  // namespace kit
